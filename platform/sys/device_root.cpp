// The device's file system lives below one host folder.
#include "platform/sys/device_root.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sys/wide_string.h"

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

// The entry of `folder` whose name equals `name` without regard to case.
std::string MatchCase(const std::string& folder, const std::string& name) {
  struct stat info;
  if (stat((folder + "/" + name).c_str(), &info) == 0) return name;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string found = name;
  WideString wanted = ToWide(name);
  while (dirent* entry = readdir(dir)) {
    if (EqualsNoCase16(ToWide(entry->d_name), wanted)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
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
  {
    std::lock_guard guard(g_rootLock);
    g_root = hostFolder;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    MakeDirectories(g_root);
  }
}

std::optional<std::string> DeviceToHostPath(const std::u16string& devicePath) {
  std::vector<std::string> parts;
  std::string current;
  std::string utf8 = ToUtf8(devicePath);
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    char c = i < utf8.size() ? utf8[i] : '\\';
    if (c == '\\' || c == '/') {
      if (current == "..") {
        if (parts.empty()) return std::nullopt;  // would leave the device root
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
  std::string path = DeviceRoot();
  for (const std::string& part : parts) path += "/" + MatchCase(path, part);
  return path;
}

}  // namespace platform
