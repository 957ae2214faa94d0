#include "platform/sys/file_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

}  // namespace

BOOL CommitFileContents(LPCWSTR path, const void* data, DWORD size, DWORD flags) {
  std::string host;
  if (!MapPath(path, host)) return FALSE;
  std::string temp = host + ".XXXXXX";
  // mkostemp creates the file for its owner only (others get read access only
  // when asked) and keeps it out of any program started meanwhile.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorOf(errno));
    return FALSE;
  }
  bool ok = (flags & kCommitOwnerOnly) != 0 || fchmod(fd, 0644) == 0;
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

bool ExclusiveFileLock::TryAcquire(LPCWSTR path) {
  Release();
  std::string host;
  if (!MapPath(path, host)) return false;
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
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
