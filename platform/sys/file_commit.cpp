#include "platform/sys/file_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/device_root.h"

namespace {

DWORD ErrorOf(int error) {
  switch (error) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EWOULDBLOCK: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_ACCESS_DENIED;
  }
}

bool MapPath(LPCWSTR path, std::string& host) {
  if (path == nullptr || *path == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  auto mapped = platform::DeviceToHostPath(path);
  if (!mapped) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  host = *mapped;
  return true;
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
// name is not one that CommitFileContents makes. Earlier versions named
// their temporary files with a "." and the six characters alone; those
// count too when the six hold a capital or a digit, as the random ones
// nearly always do, so that a user's "Cookies.lst.backup" stays.
std::string_view CommittedName(std::string_view name) {
  if (name.size() <= kTempRandom + 1 || !IsTempRandom(name.substr(name.size() - kTempRandom))) return {};
  std::string_view before = name.substr(0, name.size() - kTempRandom);
  if (before.ends_with(kTempMarker)) return before.substr(0, before.size() - kTempMarker.size());
  if (!before.ends_with('.')) return {};
  std::string_view random = name.substr(name.size() - kTempRandom);
  if (random.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string_view::npos) return {};
  return before.substr(0, before.size() - 1);
}

// Removes the file unless a live commit holds its lock.
void RemoveIfStale(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
  close(fd);
}

void RemoveStaleIn(const std::string& folder, const std::function<bool(std::string_view)>& committed) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    std::string_view target = CommittedName(entry->d_name);
    if (!target.empty() && committed(target)) stale.push_back(folder + "/" + entry->d_name);
  }
  closedir(dir);
  for (const std::string& path : stale) RemoveIfStale(path);
}

}  // namespace

BOOL CommitFileContents(LPCWSTR path, const void* data, DWORD size) {
  std::string host;
  if (!MapPath(path, host)) return FALSE;
  std::string temp = host + std::string(kTempMarker) + "XXXXXX";
  // mkostemp creates the file for its owner only and keeps it out of any
  // program started meanwhile.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorOf(errno));
    return FALSE;
  }
  // Held until the file is closed, and let go by the system if this process dies.
  bool ok = flock(fd, LOCK_EX) == 0;
  ok = ok && (size == 0 || WriteAll(fd, data, size)) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), host.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    SetLastError(ErrorOf(error));
    return FALSE;
  }
  // The rename itself must reach the disk too.
  std::string folder = host.substr(0, host.rfind('/'));
  int dir = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return TRUE;
}

void RemoveStaleCommitFiles(LPCWSTR path) {
  std::string host;
  if (!MapPath(path, host)) return;
  const std::size_t slash = host.rfind('/');
  const std::string name = host.substr(slash + 1);
  RemoveStaleIn(host.substr(0, slash), [&name](std::string_view target) { return target == name; });
}

void RemoveStaleCommitFiles(LPCWSTR directory, bool (*committed)(std::string_view name)) {
  std::string host;
  if (!MapPath(directory, host)) return;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  RemoveStaleIn(host, committed);
}

bool ExclusiveFileLock::TryAcquire(LPCWSTR path) {
  Release();
  std::string host;
  if (!MapPath(path, host)) return false;
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, platform::kPrivateFileMode);
  if (fd < 0) {
    SetLastError(ErrorOf(errno));
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    SetLastError(ErrorOf(error));
    return false;
  }
  fd_ = fd;
  return true;
}

void ExclusiveFileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}
