// The installer program is $MARLIX_INSTALLER when set (tests put a slow
// one there), else the one beside the running program, so that the browser
// and its test programs find the one built with them.
#include "platform/services/package_installer.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/services/process_spawn.h"
#include "platform/sys/device_root.h"

namespace {

constexpr char kInstallerName[] = "mx-install";

std::string InstallerProgram() {
  if (const char* chosen = std::getenv("MARLIX_INSTALLER"); chosen != nullptr && *chosen != '\0') return chosen;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return kInstallerName;
  std::string path(self, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? kInstallerName : path.substr(0, slash + 1) + kInstallerName;
}

}  // namespace

HANDLE StartPackageInstaller(WideStringView package, WideStringView publisherCertificate,
                             WideStringView targetFolder) {
  // The child shares this process's device: the same root, whatever set it.
  const std::vector<std::string> argv = {InstallerProgram(), "--root=" + platform::DeviceRoot(),
                                         "--publisher=" + platform::ToUtf8(publisherCertificate),
                                         platform::ToUtf8(package), platform::ToUtf8(targetFolder)};
  return platform::SpawnProcess(argv, nullptr);
}
