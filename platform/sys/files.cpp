// Files and directories of the device, on the host below the device root.
#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/device_files.h"
#include "platform/sys/device_root.h"
#include "platform/sys/kernel_object.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

struct FileObject : KernelObject {
  int fd = -1;
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};

struct FindObject : KernelObject {
  std::vector<WIN32_FIND_DATAW> entries;
  std::size_t next = 0;
};

std::shared_ptr<FileObject> File(HANDLE handle) {
  auto file = LookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

DWORD AttributesOf(const struct stat& info, const std::string& name) {
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME ToFileTime(const struct timespec& t) {
  FILETIME f = UnixSecondsToFileTime(t.tv_sec);
  return U64ToFileTime(FileTimeToU64(f) + static_cast<ULONGLONG>(t.tv_nsec / 100));
}

bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // Glob with * and ?, without regard to case; "*.*" also matches names without a dot.
  if (pattern == u"*.*") return true;
  std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || ToLower16(pattern[p]) == ToLower16(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, void*, DWORD disposition, DWORD flags, HANDLE) {
  int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  Creation creation = Creation::kNever;
  switch (disposition) {
    case CREATE_NEW: creation = Creation::kOnlyNew; break;
    case CREATE_ALWAYS: creation = Creation::kIfMissing; mode |= O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: creation = Creation::kIfMissing; break;
    case TRUNCATE_EXISTING:
      if (!(access & GENERIC_WRITE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      mode |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (flags & FILE_FLAG_WRITE_THROUGH) mode |= O_DSYNC;
  const auto entry = LocateDevicePath(path);
  if (!entry) return INVALID_HANDLE_VALUE;
  bool created = false;
  Descriptor fd = OpenEntryFile(*entry, mode, creation,
                                (flags & FILE_ATTRIBUTE_READONLY) ? 0400 : kPrivateFileMode, &created);
  if (!fd) {
    if (disposition == CREATE_NEW && GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  // A file written again (one left by an older version, say) becomes private too.
  struct stat info {};
  if (!created && (access & GENERIC_WRITE) && fstat(*fd, &info) == 0 && (info.st_mode & 077)) {
    fchmod(*fd, info.st_mode & 0700);
  }
  auto file = std::make_shared<FileObject>();
  file->fd = fd.Release();
  HANDLE handle = RegisterHandle(file);
  if (!handle) return INVALID_HANDLE_VALUE;
  // As on the device: opening with CREATE_ALWAYS or OPEN_ALWAYS tells whether the file was there.
  bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  SetLastError(reportsExisting && !created ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void*) {
  auto file = File(handle);
  if (read) *read = 0;
  if (!file) return FALSE;
  DWORD total = 0;
  while (total < toRead) {
    ssize_t got = ::read(file->fd, static_cast<char*>(buffer) + total, toRead - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // What failed on the disk is no question of permission.
      SetLastError(errno == EIO ? ERROR_READ_FAULT : ErrorFromErrno(errno));
      return FALSE;
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*) {
  auto file = File(handle);
  if (written) *written = 0;
  if (!file) return FALSE;
  DWORD total = 0;
  while (total < toWrite) {
    ssize_t put = ::write(file->fd, static_cast<const char*>(buffer) + total, toWrite - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (written) *written = total;
      SetLastError(put < 0 ? ErrorFromErrno(errno) : ERROR_WRITE_FAULT);
      return FALSE;
    }
    total += static_cast<DWORD>(put);
  }
  if (written) *written = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  auto file = File(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  std::int64_t offset = distanceHigh ? (static_cast<std::int64_t>(*distanceHigh) << 32) |
                                           static_cast<std::uint32_t>(distance)
                                     : distance;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  off_t result = lseek(file->fd, offset, whence);
  if (result < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a negative position
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(result >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(result);
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  auto file = File(handle);
  if (!file) return INVALID_FILE_SIZE;
  struct stat info;
  if (fstat(file->fd, &info) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(info.st_size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(info.st_size);
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = File(handle);
  if (!file) return FALSE;
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd, position) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = File(handle);
  if (!file) return FALSE;
  if (fsync(file->fd) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto file = File(handle);
  if (!file) return FALSE;
  struct stat info;
  if (fstat(file->fd, &info) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  if (creation) *creation = ToFileTime(info.st_ctim);
  if (access) *access = ToFileTime(info.st_atim);
  if (write) *write = ToFileTime(info.st_mtim);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  const auto entry = LocateDevicePath(path);
  struct stat info {};
  if (!entry || !StatEntry(*entry, info)) return FALSE;
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlinkat(*entry->folder, entry->name.c_str(), 0) != 0) return FailOn(*entry, errno);
  return TRUE;
}

namespace {

enum class LinkSource { kRefused, kMoved };

BOOL MoveEntry(LPCWSTR from, LPCWSTR to, LinkSource link) {
  const auto source = LocateDevicePath(from);
  struct stat info {};
  if (!source) return FALSE;
  if (link == LinkSource::kMoved) {
    if (fstatat(*source->folder, source->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return FailOn(*source, errno);
  } else if (!StatEntry(*source, info)) {
    return FALSE;
  }
  const auto target = LocateDevicePath(to);
  if (!target || target->RefuseLink()) return FALSE;
  // Never replaces: the kernel refuses atomically when the target exists.
  if (renameat2(*source->folder, source->name.c_str(), *target->folder, target->name.c_str(), RENAME_NOREPLACE) == 0) {
    return TRUE;
  }
  const int error = errno;
  // Across file systems a file is copied; a link is not, since copying reads through it.
  if (error == EXDEV && !S_ISDIR(info.st_mode)) {
    if (!CopyFileW(from, to, TRUE)) return FALSE;
    if (unlinkat(*source->folder, source->name.c_str(), 0) != 0) return FailOn(*source, errno);
    return TRUE;
  }
  return FailOn(*target, error);
}

}  // namespace

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveEntry(from, to, LinkSource::kRefused); }

BOOL MoveEntryW(LPCWSTR from, LPCWSTR to) { return MoveEntry(from, to, LinkSource::kMoved); }

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  const auto source = LocateDevicePath(from);
  if (!source) return FALSE;
  Descriptor in = OpenEntryFile(*source, O_RDONLY, Creation::kNever);
  if (!in) return FALSE;
  const auto target = LocateDevicePath(to);
  if (!target) return FALSE;
  Descriptor out = OpenEntryFile(*target, O_WRONLY | (failIfExists ? 0 : O_TRUNC),
                                 failIfExists ? Creation::kOnlyNew : Creation::kIfMissing);
  if (!out) {
    if (GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  bool ok = CopyBytes(*in, *out);
  const int error = errno;
  if (close(out.Release()) != 0) ok = false;
  if (!ok) {
    unlinkat(*target->folder, target->name.c_str(), 0);  // no half-copied file is left behind
    SetLastError(ErrorFromErrno(error));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
  const auto entry = LocateDevicePath(path);
  return entry && MakeEntryFolder(*entry);
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  const auto entry = LocateDevicePath(path);
  struct stat info {};
  if (!entry || !StatEntry(*entry, info)) return FALSE;
  if (unlinkat(*entry->folder, entry->name.c_str(), AT_REMOVEDIR) != 0) return FailOn(*entry, errno);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  const auto entry = LocateDevicePath(path);
  struct stat info {};
  if (!entry || !StatEntry(*entry, info)) return INVALID_FILE_ATTRIBUTES;
  return AttributesOf(info, entry->name);
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  const auto entry = LocateDevicePath(path);
  struct stat info {};
  if (!entry || !StatEntry(*entry, info)) return FALSE;
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (fchmodat(*entry->folder, entry->name.c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) return FailOn(*entry, errno);
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string full(pattern);
  auto cut = full.find_last_of(u"\\/");
  std::u16string folder = cut == std::u16string::npos ? u"\\" : full.substr(0, cut + 1);
  std::u16string mask = cut == std::u16string::npos ? full : full.substr(cut + 1);
  const auto entry = LocateDevicePath(folder.c_str());
  if (!entry) return INVALID_HANDLE_VALUE;
  Descriptor listing = OpenEntryFolder(*entry);
  DIR* dir = listing ? fdopendir(*listing) : nullptr;
  if (!dir) return INVALID_HANDLE_VALUE;
  listing.Release();
  auto find = std::make_shared<FindObject>();
  while (dirent* found = readdir(dir)) {
    std::string name = found->d_name;
    if (name == "." || name == "..") continue;
    WideString wide = ToWide(name);
    if (wide.size() >= MAX_PATH || !Matches(mask, wide)) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A link is neither file nor folder of the device: nothing lists it, so nothing takes it.
    if (S_ISLNK(info.st_mode)) {
      ReportLinkRefused(entry->hostPath + "/" + name);
      continue;
    }
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = AttributesOf(info, name);
    data.ftCreationTime = ToFileTime(info.st_ctim);
    data.ftLastAccessTime = ToFileTime(info.st_atim);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(info.st_size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info.st_size);
    std::copy(wide.begin(), wide.end(), data.cFileName);
    data.cFileName[wide.size()] = 0;
    find->entries.push_back(data);
  }
  closedir(dir);
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[find->next++];
  HANDLE handle = RegisterHandle(find);
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  auto find = LookupHandleAs<FindObject>(handle);
  if (!find || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!LookupHandleAs<FindObject>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(handle);
}

namespace {
constexpr char16_t kModulePath[] = u"\\Program Files\\Marlix\\marlix.exe";
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  constexpr DWORD length = sizeof(kModulePath) / sizeof(char16_t) - 1;
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The program's folder exists on the device: the update writes beside it.
  CreateDirectoryW(u"\\Program Files", nullptr);
  CreateDirectoryW(u"\\Program Files\\Marlix", nullptr);
  DWORD copied = length < size ? length : size - 1;
  std::copy(kModulePath, kModulePath + copied, buffer);
  buffer[copied] = 0;
  SetLastError(copied < length ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
  return copied;
}

HMODULE GetModuleHandleW(LPCWSTR) {
  // Never a table handle: its generation bits are 0.
  return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10000));
}
