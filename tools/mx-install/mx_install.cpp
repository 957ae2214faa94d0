// mx-install: the device's package installer. Checks a signed update package
// against the publisher certificate and unpacks its files into a folder of
// the device; the exit code says how it went (package_installer.h).
//
//   mx-install --root=HOST_FOLDER --publisher=CERTIFICATE PACKAGE FOLDER
//
// CERTIFICATE, PACKAGE and FOLDER are device paths ("\Program Files\...").
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/services/package_installer.h"
#include "platform/services/update_package.h"
#include "platform/sys/device_root.h"
#include "tools/common/help_option.h"
#include "tools/common/tool_main.h"

namespace {

constexpr const char kUsage[] = "usage: mx-install --root=HOST_FOLDER --publisher=CERTIFICATE PACKAGE FOLDER\n";

DWORD ExitFor(platform::PackageStatus status) {
  switch (status) {
    case platform::PackageStatus::kOk:
      return kInstallerDone;
    case platform::PackageStatus::kUnreadable:
      return kInstallerUnreadable;
    case platform::PackageStatus::kMalformed:
      return kInstallerMalformed;
    case platform::PackageStatus::kBadSignature:
      return kInstallerBadSignature;
    case platform::PackageStatus::kNoPublisher:
      return kInstallerNoPublisher;
    case platform::PackageStatus::kWriteFailed:
      return kInstallerWriteFailed;
  }
  return kInstallerUsage;
}

bool TakeOption(const char* argument, const char* name, std::string& value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return false;
  value = argument + length;
  return true;
}

int Install(int argc, char** argv) {
  if (PrintUsageWhenAsked(argc, argv, kUsage)) return 0;
  std::string root;
  std::string publisher;
  std::string positional[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (TakeOption(argv[i], "--root=", root) || TakeOption(argv[i], "--publisher=", publisher)) continue;
    if (count < 2) positional[count] = argv[i];
    ++count;
  }
  if (count != 2 || root.empty() || publisher.empty()) {
    std::fputs(kUsage, stderr);
    return kInstallerUsage;
  }
  platform::SetDeviceRoot(root);
  const platform::PackageStatus status = platform::UnpackPackage(
      platform::ToWide(positional[0]), platform::ToWide(publisher), platform::ToWide(positional[1]));
  const DWORD code = ExitFor(status);
  if (code != kInstallerDone) std::fprintf(stderr, "mx-install: the package was not installed (%u)\n", code);
  return static_cast<int>(code);
}

}  // namespace

// A package it could not even hold is one it could not read.
int main(int argc, char** argv) { return RunTool("mx-install", kInstallerUnreadable, Install, argc, argv); }
