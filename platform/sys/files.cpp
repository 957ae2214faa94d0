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

#include "platform/sys/device_root.h"
#include "platform/sys/kernel_object.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

constexpr DWORD ERROR_DISK_FULL_ = 112;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE_ = 206;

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

bool ParentExists(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  struct stat info;
  return stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

DWORD ErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT: return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL_;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE_;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Maps a device path; sets the last error when it cannot be mapped.
bool HostPath(LPCWSTR path, std::string& out) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  auto mapped = DeviceToHostPath(path);
  if (!mapped) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  out = *mapped;
  return true;
}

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
  std::string host;
  if (!HostPath(path, host)) return INVALID_HANDLE_VALUE;
  int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  struct stat info;
  bool existed = stat(host.c_str(), &info) == 0;
  if (existed && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  switch (disposition) {
    case CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: mode |= O_CREAT; break;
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
  int fd = open(host.c_str(), mode | O_CLOEXEC, (flags & FILE_ATTRIBUTE_READONLY) ? 0400 : kPrivateFileMode);
  if (fd < 0) {
    DWORD error = ErrorFromErrno(errno, host);
    SetLastError(disposition == CREATE_NEW && error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
    return INVALID_HANDLE_VALUE;
  }
  // A file written again (one left by an older version, say) becomes private too.
  if (existed && (access & GENERIC_WRITE) && (info.st_mode & 077)) fchmod(fd, info.st_mode & 0700);
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  HANDLE handle = RegisterHandle(file);
  if (!handle) return INVALID_HANDLE_VALUE;
  // As on the device: opening with CREATE_ALWAYS or OPEN_ALWAYS tells whether the file was there.
  bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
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
      SetLastError(ErrorFromErrno(errno, {}));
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
      SetLastError(put < 0 ? ErrorFromErrno(errno, {}) : ERROR_WRITE_FAULT);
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
    SetLastError(ErrorFromErrno(errno, {}));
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
    SetLastError(ErrorFromErrno(errno, {}));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = File(handle);
  if (!file) return FALSE;
  if (fsync(file->fd) != 0) {
    SetLastError(ErrorFromErrno(errno, {}));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto file = File(handle);
  if (!file) return FALSE;
  struct stat info;
  if (fstat(file->fd, &info) != 0) {
    SetLastError(ErrorFromErrno(errno, {}));
    return FALSE;
  }
  if (creation) *creation = ToFileTime(info.st_ctim);
  if (access) *access = ToFileTime(info.st_atim);
  if (write) *write = ToFileTime(info.st_mtim);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string host;
  if (!HostPath(path, host)) return FALSE;
  struct stat info;
  if (stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(host.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
  std::string source, target;
  if (!HostPath(from, source) || !HostPath(to, target)) return FALSE;
  struct stat info;
  if (stat(source.c_str(), &info) != 0) {
    SetLastError(ErrorFromErrno(errno, source));
    return FALSE;
  }
  // Never replaces: the kernel refuses atomically when the target exists.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  int error = errno;
  if (error == EXDEV && !S_ISDIR(info.st_mode)) {
    if (!CopyFileW(from, to, TRUE)) return FALSE;
    if (unlink(source.c_str()) != 0) {
      SetLastError(ErrorFromErrno(errno, source));
      return FALSE;
    }
    return TRUE;
  }
  SetLastError(error == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(error, target));
  return FALSE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  std::string source, target;
  if (!HostPath(from, source) || !HostPath(to, target)) return FALSE;
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastError(ErrorFromErrno(errno, source));
    return FALSE;
  }
  int out = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), kPrivateFileMode);
  if (out < 0) {
    int error = errno;
    close(in);
    SetLastError(error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error, target));
    return FALSE;
  }
  bool ok = CopyBytes(in, out);
  int error = errno;
  close(in);
  if (close(out) != 0) ok = false;
  if (!ok) {
    unlink(target.c_str());  // no half-copied file is left behind
    SetLastError(ErrorFromErrno(error, target));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
  std::string host;
  if (!HostPath(path, host)) return FALSE;
  if (mkdir(host.c_str(), kPrivateFolderMode) != 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string host;
  if (!HostPath(path, host)) return FALSE;
  if (rmdir(host.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  std::string host;
  if (!HostPath(path, host)) return INVALID_FILE_ATTRIBUTES;
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(info, host.substr(host.rfind('/') + 1));
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  std::string host;
  if (!HostPath(path, host)) return FALSE;
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return FALSE;
  }
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) {
    SetLastError(ErrorFromErrno(errno, host));
    return FALSE;
  }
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
  std::string host;
  if (!HostPath(folder.c_str(), host)) return INVALID_HANDLE_VALUE;
  DIR* dir = opendir(host.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, host));
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    WideString wide = ToWide(name);
    if (wide.size() >= MAX_PATH || !Matches(mask, wide)) continue;
    struct stat info;
    if (stat((host + "/" + name).c_str(), &info) != 0) continue;
    WIN32_FIND_DATAW found{};
    found.dwFileAttributes = AttributesOf(info, name);
    found.ftCreationTime = ToFileTime(info.st_ctim);
    found.ftLastAccessTime = ToFileTime(info.st_atim);
    found.ftLastWriteTime = ToFileTime(info.st_mtim);
    found.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(info.st_size) >> 32);
    found.nFileSizeLow = static_cast<DWORD>(info.st_size);
    std::copy(wide.begin(), wide.end(), found.cFileName);
    found.cFileName[wide.size()] = 0;
    find->entries.push_back(found);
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
  if (auto folder = DeviceToHostPath(u"\\Program Files\\Marlix")) {
    mkdir((*folder).substr(0, (*folder).rfind('/')).c_str(), kPrivateFolderMode);
    mkdir(folder->c_str(), kPrivateFolderMode);
  }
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
