// Private folders checked with lstat, so a link planted in their place is refused.
#include "platform/services/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

bool Refuse(std::string* problem, const std::string& text) {
  if (problem != nullptr) *problem = text;
  return false;
}

}  // namespace

std::string NotPrivateReason(const std::string& path, const struct stat& info) {
  if (info.st_uid != ::geteuid()) return path + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return path + " is open to other users (mode " + mode + ")";
  }
  return "";
}

bool IsPrivateFolder(const std::string& path, std::string* problem) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return Refuse(problem, path + ": " + std::strerror(errno));
  if (S_ISLNK(info.st_mode)) return Refuse(problem, path + " is a link, not a folder");
  if (!S_ISDIR(info.st_mode)) return Refuse(problem, path + " is not a folder");
  if (const std::string reason = NotPrivateReason(path, info); !reason.empty()) return Refuse(problem, reason);
  return true;
}

bool MakePrivateFolder(const std::string& path, std::string* problem) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return Refuse(problem, path + " cannot be made: " + std::strerror(errno));
  }
  return IsPrivateFolder(path, problem);
}

}  // namespace platform
