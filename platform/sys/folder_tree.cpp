// Removing a folder with everything below it. Only folders are gone into,
// each opened from the one above it without following a link; every other
// entry, a link above all, is unlinked as it is.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/sys/device_files.h"
#include "platform/sys/device_root.h"
#include "platform/sys/files.h"

namespace platform {
namespace {

// Deeper than any folder the device can name (a path of MAX_PATH
// characters holds at most half as many folders): a tree planted deeper is
// not gone into, and stays.
constexpr int kMaxDepth = static_cast<int>(MAX_PATH / 2);

std::vector<std::string> EntryNames(int folder) {
  std::vector<std::string> names;
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (dir == nullptr) {
    if (listing >= 0) close(listing);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// A read-only folder gives up none of its entries: it is made writable.
bool MakeWritable(int folder) {
  struct stat info {};
  if (fstat(folder, &info) != 0) return false;
  return (info.st_mode & S_IWUSR) != 0 || fchmod(folder, (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Removes the entry of the folder; errno tells why when it could not.
bool RemoveEntry(int folder, const std::string& name, int depth) {
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
  if (depth < kMaxDepth) {
    const Descriptor inner(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner && MakeWritable(*inner)) {
      for (const std::string& inside : EntryNames(*inner)) RemoveEntry(*inner, inside, depth + 1);
    }
  }
  return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

}  // namespace
}  // namespace platform

using namespace platform;

BOOL RemoveFolderTree(LPCWSTR path) {
  const auto entry = LocateDevicePath(path);
  if (!entry) return FALSE;
  // The device root is no folder of a program's to clear.
  if (entry->name == ".") {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat info {};
  if (fstatat(*entry->folder, entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return FailOn(*entry, errno);
  if (!S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) return FailOn(*entry, ENOTDIR);
  if (!RemoveEntry(*entry->folder, entry->name, 0)) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
