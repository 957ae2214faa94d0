#include "platform/sys/file_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/device_files.h"
#include "platform/sys/device_root.h"
#include "platform/sys/save_guard.h"
#include "platform/sys/wide_string.h"

namespace {

DWORD ErrorOf(int error) {
  switch (error) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_ACCESS_DENIED;
  }
}

bool WriteAll(int fd, const void* data, DWORD size) {
  const char* bytes = static_cast<const char*>(data);
  DWORD done = 0;
  while (done < size) {
    ssize_t put = write(fd, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<DWORD>(put);
  }
  return true;
}

constexpr std::string_view kTempMarker = ".tmp.";
constexpr std::size_t kTempRandom = 6;

bool IsTempRandom(std::string_view text) {
  if (text.size() != kTempRandom) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The name of the file a temporary file was written for, or "" when the
// name is not one that CommitFileContents makes. Any other name beside a
// store (a copy the user keeps, "Cookies.lst.bak001") is the user's.
std::string_view CommittedName(std::string_view name) {
  if (name.size() <= kTempRandom + kTempMarker.size() || !IsTempRandom(name.substr(name.size() - kTempRandom))) {
    return {};
  }
  const std::string_view before = name.substr(0, name.size() - kTempRandom);
  if (!before.ends_with(kTempMarker)) return {};
  return before.substr(0, before.size() - kTempMarker.size());
}

// Removes the file unless a live commit holds its lock.
void RemoveIfStale(int folder, const std::string& name) {
  platform::Descriptor file(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file) return;
  struct stat info {};
  if (fstat(*file, &info) == 0 && S_ISREG(info.st_mode) && flock(*file, LOCK_EX | LOCK_NB) == 0) {
    unlinkat(folder, name.c_str(), 0);
  }
}

// The folder is one the walk from the root opened, never through a link.
void RemoveStaleIn(const platform::DeviceEntry& folderEntry, const std::function<bool(std::string_view)>& committed) {
  platform::Descriptor listing = platform::OpenEntryFolder(folderEntry);
  DIR* dir = listing ? fdopendir(*listing) : nullptr;
  if (dir == nullptr) return;
  listing.Release();
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    std::string_view target = CommittedName(entry->d_name);
    if (!target.empty() && committed(target)) stale.push_back(entry->d_name);
  }
  for (const std::string& name : stale) RemoveIfStale(dirfd(dir), name);
  closedir(dir);
}

// Six letters and digits that no other commit is likely to pick.
std::string TempRandom() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mutex lock;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard guard(lock);
  std::string text(kTempRandom, 'a');
  for (char& c : text) c = kLetters[random() % (sizeof kLetters - 1)];
  return text;
}

// The host path of a device path, for a message.
std::string ShownPath(std::u16string_view devicePath) {
  const auto where = platform::DeviceToHostPath(std::u16string(devicePath));
  return where ? *where : platform::ToUtf8(devicePath);
}

// Why a file could not be read, in the words the system's own tools use.
std::string ReadErrorText(DWORD error, int reason) {
  if (error == ERROR_HANDLE_EOF) return "it grew shorter while it was read";
  return reason != 0 ? std::strerror(reason) : "error " + std::to_string(error);
}

constexpr int kTempAttempts = 100;

// How often a lock held elsewhere is tried again: far shorter than a save
// takes to hold it, so that a program saving again and again lets a waiting
// one in between its saves.
constexpr std::chrono::milliseconds kLockPoll{1};

enum class Written { kDone, kFailed, kTakenAway };

// One try of a commit: the temporary file written, flushed and renamed
// over the target. kTakenAway when the file went before its rename: the
// clean-up of another program that started on the device took it in the
// moment between its making and its lock.
Written WriteAndRename(const platform::DeviceEntry& target, const void* data, DWORD size) {
  // Created for its owner only, and kept out of any program started meanwhile.
  platform::Descriptor file;
  std::optional<platform::DeviceEntry> temp;
  for (int attempt = 0; attempt < kTempAttempts && !file; ++attempt) {
    temp = target.Beside(target.name + std::string(kTempMarker) + TempRandom());
    file = platform::OpenEntryFile(*temp, O_WRONLY, platform::Creation::kOnlyNew);
    if (!file && GetLastError() != ERROR_ALREADY_EXISTS) return Written::kFailed;
  }
  if (!file) return Written::kFailed;
  // Held until the file is closed, and let go by the system if this process dies.
  bool ok = flock(*file, LOCK_EX) == 0;
  ok = ok && (size == 0 || WriteAll(*file, data, size)) && fsync(*file) == 0;
  int error = errno;
  if (close(file.Release()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && renameat(*temp->folder, temp->name.c_str(), *target.folder, target.name.c_str()) != 0) {
    if (errno == ENOENT) return Written::kTakenAway;
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlinkat(*temp->folder, temp->name.c_str(), 0);
    SetLastError(ErrorOf(error));
    errno = error;
    return Written::kFailed;
  }
  return Written::kDone;
}

}  // namespace

BOOL CommitFileContents(LPCWSTR path, const void* data, DWORD size, LinkInPlace link) {
  const auto target = platform::LocateDevicePath(path);
  if (!target) return FALSE;
  // Renaming over a link would not follow it, but a store's link is where its file was expected.
  if (link == LinkInPlace::kRefused && target->RefuseLink()) return FALSE;
  // An end forced on the program waits for the file to be in place, and
  // leaves no temporary file that a later start would have to clear.
  const platform::SaveGuard saving;
  Written written = Written::kTakenAway;
  for (int attempt = 0; attempt < kTempAttempts && written == Written::kTakenAway; ++attempt) {
    written = WriteAndRename(*target, data, size);
  }
  if (written != Written::kDone) {
    if (written == Written::kTakenAway) {
      SetLastError(ERROR_WRITE_FAULT);
      errno = ENOENT;
    }
    return FALSE;
  }
  // The rename itself must reach the disk too.
  platform::Descriptor folder(openat(*target->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) fsync(*folder);
  return TRUE;
}

void RemoveStaleCommitFiles(LPCWSTR path) {
  const auto target = platform::LocateDevicePath(path);
  if (!target) return;
  const std::string name = target->name;
  RemoveStaleIn(target->Beside("."), [&name](std::string_view committed) { return committed == name; });
}

void RemoveStaleCommitFiles(LPCWSTR directory, bool (*committed)(std::string_view name)) {
  const auto folder = platform::LocateDevicePath(directory);
  if (folder) RemoveStaleIn(*folder, committed);
}

bool ExclusiveFileLock::Acquire(LPCWSTR path, DWORD waitMs) {
  Release();
  const auto entry = platform::LocateDevicePath(path);
  if (!entry) return false;
  platform::Descriptor file = platform::OpenEntryFile(*entry, O_WRONLY, platform::Creation::kIfMissing);
  if (!file) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (flock(*file, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      SetLastError(error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorOf(error));
      errno = error;
      return false;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
  fd_ = file.Release();
  return true;
}

void ExclusiveFileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

bool StoreLock::Acquire(LPCWSTR storePath) {
  refusal_.clear();
  const std::u16string lockPath = StoreLockPath(storePath);
  if (lock_.Acquire(lockPath.c_str(), kStoreLockWaitMs)) return true;
  const int error = errno;
  const bool busy = GetLastError() == ERROR_SHARING_VIOLATION;
  const std::string shown = ShownPath(lockPath);
  if (busy) {
    refusal_ = "another program has held " + shown + " for " + std::to_string(kStoreLockWaitMs / 1000) + " s";
  } else {
    refusal_ = shown + " cannot be opened (" + std::strerror(error) + ")";
  }
  return false;
}

void ReportUnreadableStore(LPCWSTR storePath, DWORD error, int reason, const char* consequence) {
  const auto entry = platform::LocateDevicePath(storePath);
  if (entry && entry->IsLink()) return;
  ReportUnsavedStore(consequence, ShownPath(storePath) + " cannot be read (" + ReadErrorText(error, reason) + ")");
}

void ReportUnsavedStore(const std::string& consequence, const std::string& why) {
  std::fprintf(stderr, "%s: %s, as %s\n", program_invocation_short_name, consequence.c_str(), why.c_str());
}

void ReportUnwritableStore(LPCWSTR storePath, int error, const char* consequence) {
  ReportUnsavedStore(consequence, ShownPath(storePath) + " cannot be written (" + std::strerror(error) + ")");
}

std::u16string StoreLockPath(std::u16string_view storePath) {
  const std::size_t name = storePath.find_last_of(u"\\/") + 1;
  const std::size_t dot = storePath.rfind(u'.');
  const std::size_t end = dot != std::u16string_view::npos && dot > name ? dot : storePath.size();
  return std::u16string(storePath.substr(0, end)) + u".lock";
}
