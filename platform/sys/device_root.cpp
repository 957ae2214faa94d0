// The device's file system lives below one host folder.
#include "platform/sys/device_root.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

namespace platform {
namespace {

std::mutex g_rootLock;
std::string g_root;

std::string DefaultRoot() {
  if (const char* env = std::getenv("MARLIX_ROOT"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/marlix";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/marlix";
}

void MakeDirectories(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      partial = path.substr(0, i);
      mkdir(partial.c_str(), kPrivateFolderMode);
    }
  }
}

// The parts of a device path below the root; nothing when it would leave
// the root or holds a NUL.
std::optional<std::vector<std::string>> DeviceParts(std::u16string_view devicePath) {
  std::vector<std::string> parts;
  std::string current;
  const std::string utf8 = ToUtf8(std::u16string(devicePath));
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    const char c = i < utf8.size() ? utf8[i] : '\\';
    if (c == '\\' || c == '/') {
      if (current == "..") {
        if (parts.empty()) return std::nullopt;
        parts.pop_back();
      } else if (!current.empty() && current != ".") {
        parts.push_back(current);
      }
      current.clear();
    } else if (c == '\0') {
      return std::nullopt;
    } else {
      current += c;
    }
  }
  return parts;
}

bool IsLinkIn(int folder, const std::string& name) {
  struct stat info {};
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The entry of the folder whose name equals `name` without regard to case.
std::string HostName(int folder, const std::string& name) {
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return name;
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (dir == nullptr) {
    if (listing >= 0) close(listing);
    return name;
  }
  std::string found = name;
  const WideString wanted = ToWide(name);
  while (dirent* entry = readdir(dir)) {
    if (EqualsNoCase16(ToWide(entry->d_name), wanted)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Opens the folders of parts[0, end) one after the other from the root,
// none of them a link. `reached` tells how many were opened; `folder` is
// the last one (the root when none), `host` its host path.
struct Walk {
  Descriptor folder;
  std::string host;
  std::size_t reached = 0;
  // The part that could not be opened as a folder: its host name, and why.
  std::string stopped;
  int error = 0;
  bool link = false;
};

Walk WalkDown(const std::vector<std::string>& parts, std::size_t end) {
  Walk walk;
  walk.host = DeviceRoot();
  walk.folder = Descriptor(open(walk.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!walk.folder) {
    walk.error = errno;
    return walk;
  }
  for (; walk.reached < end; ++walk.reached) {
    const std::string name = HostName(*walk.folder, parts[walk.reached]);
    Descriptor next(openat(*walk.folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      walk.error = errno;
      walk.stopped = name;
      walk.link = IsLinkIn(*walk.folder, name);
      return walk;
    }
    walk.host += "/" + name;
    walk.folder = std::move(next);
  }
  return walk;
}

}  // namespace

std::string DeviceRoot() {
  std::lock_guard guard(g_rootLock);
  if (g_root.empty()) {
    g_root = DefaultRoot();
    MakeDirectories(g_root);
  }
  return g_root;
}

void SetDeviceRoot(const std::string& hostFolder) {
  std::lock_guard guard(g_rootLock);
  g_root = hostFolder;
  while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
  MakeDirectories(g_root);
}

bool DeviceEntry::IsLink() const { return IsLinkIn(*folder, name); }

bool DeviceEntry::RefuseLink() const {
  if (!IsLink()) return false;
  ReportLinkRefused(hostPath);
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}

DeviceEntry DeviceEntry::Beside(const std::string& otherName) const {
  const std::size_t slash = hostPath.rfind('/');
  return DeviceEntry{Descriptor(fcntl(*folder, F_DUPFD_CLOEXEC, 0)), otherName,
                     (name == "." ? hostPath : hostPath.substr(0, slash)) + "/" + otherName};
}

std::optional<DeviceEntry> LocateDevicePath(std::u16string_view devicePath) {
  // errno too, for a caller that says why.
  if (devicePath.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    errno = ENOENT;
    return std::nullopt;
  }
  const auto parts = DeviceParts(devicePath);
  if (!parts) {
    SetLastError(ERROR_ACCESS_DENIED);
    errno = EINVAL;
    return std::nullopt;
  }
  const std::size_t above = parts->empty() ? 0 : parts->size() - 1;
  Walk walk = WalkDown(*parts, above);
  if (walk.reached < above || !walk.folder) {
    if (walk.link) {
      ReportLinkRefused(walk.host + "/" + walk.stopped);
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      SetLastError(walk.error == ENOENT || walk.error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    }
    errno = walk.error;
    return std::nullopt;
  }
  if (parts->empty()) return DeviceEntry{std::move(walk.folder), ".", walk.host};
  const std::string name = HostName(*walk.folder, parts->back());
  return DeviceEntry{std::move(walk.folder), name, walk.host + "/" + name};
}

std::optional<DeviceEntry> LocateDevicePath(const char16_t* devicePath) {
  return LocateDevicePath(devicePath != nullptr ? std::u16string_view(devicePath) : std::u16string_view());
}

std::optional<std::string> DeviceToHostPath(const std::u16string& devicePath) {
  const auto parts = DeviceParts(devicePath);
  if (!parts) return std::nullopt;
  const Walk walk = WalkDown(*parts, parts->size());
  std::string path = walk.host;
  for (std::size_t i = walk.reached; i < parts->size(); ++i) {
    path += "/" + (i == walk.reached && !walk.stopped.empty() ? walk.stopped : (*parts)[i]);
  }
  return path;
}

void ReportLinkRefused(const std::string& hostPath) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard guard(lock);
  if (!reported.insert(hostPath).second) return;
  std::fprintf(stderr, "%s: %s is a symbolic link: it is not followed, and nothing is done through it\n",
               program_invocation_short_name, hostPath.c_str());
}

}  // namespace platform
