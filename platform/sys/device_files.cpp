#include "platform/sys/device_files.h"

#include <errno.h>
#include <fcntl.h>

namespace platform {
namespace {

constexpr DWORD ERROR_DISK_FULL_ = 112;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE_ = 206;

// Never a link, and never waiting on a pipe without a writer or reader.
constexpr int kEntryOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

}  // namespace

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ELOOP: return ERROR_ACCESS_DENIED;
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

bool FailOn(const DeviceEntry& entry, int error) {
  if (!entry.RefuseLink()) SetLastError(ErrorFromErrno(error));
  // Looking for a link may have met errors of its own.
  errno = error;
  return false;
}

bool StatEntry(const DeviceEntry& entry, struct stat& info) {
  if (fstatat(*entry.folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return FailOn(entry, errno);
  return !S_ISLNK(info.st_mode) || !entry.RefuseLink();
}

Descriptor OpenEntryFile(const DeviceEntry& entry, int flags, Creation creation, mode_t mode, bool* created) {
  if (created != nullptr) *created = false;
  Descriptor file;
  if (creation != Creation::kNever) {
    file = Descriptor(openat(*entry.folder, entry.name.c_str(), flags | kEntryOpenFlags | O_CREAT | O_EXCL, mode));
    if (file) {
      // The umask takes from the mode given to the system; the file gets it whole.
      if (fchmod(*file, mode) != 0) {
        FailOn(entry, errno);
        return Descriptor();
      }
      if (created != nullptr) *created = true;
    } else if (errno != EEXIST || creation == Creation::kOnlyNew) {
      FailOn(entry, errno);
      return Descriptor();
    }
  }
  if (!file) file = Descriptor(openat(*entry.folder, entry.name.c_str(), flags | kEntryOpenFlags));
  if (!file) {
    FailOn(entry, errno);
    return Descriptor();
  }
  struct stat info {};
  const bool stated = fstat(*file, &info) == 0;
  if (!stated || !S_ISREG(info.st_mode)) {
    // A folder, a pipe or a device opens for the host; the reason is ours.
    if (stated) errno = S_ISDIR(info.st_mode) ? EISDIR : EPERM;
    SetLastError(ERROR_ACCESS_DENIED);
    return Descriptor();
  }
  const int status = fcntl(*file, F_GETFL);
  if (status < 0 || fcntl(*file, F_SETFL, status & ~O_NONBLOCK) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return Descriptor();
  }
  return file;
}

Descriptor OpenDeviceFile(std::u16string_view devicePath, int flags, Creation creation, mode_t mode) {
  const auto entry = LocateDevicePath(devicePath);
  return entry ? OpenEntryFile(*entry, flags, creation, mode) : Descriptor();
}

Descriptor OpenEntryFolder(const DeviceEntry& entry) {
  Descriptor folder(openat(*entry.folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const int error = errno;
  if (!folder && !entry.RefuseLink()) {
    SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
  }
  return folder;
}

bool MakeEntryFolder(const DeviceEntry& entry) {
  if (mkdirat(*entry.folder, entry.name.c_str(), kPrivateFolderMode) != 0) return FailOn(entry, errno);
  // The umask takes from the mode given to the system; the folder, opened
  // as the folder just made and never through a link, gets it whole.
  const Descriptor made(openat(*entry.folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!made || fchmod(*made, kPrivateFolderMode) != 0) return FailOn(entry, errno);
  return true;
}

}  // namespace platform
