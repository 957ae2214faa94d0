// Private folders checked with lstat, so a link planted in their place is refused.
#include "platform/services/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

}  // namespace platform
