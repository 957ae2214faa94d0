// The device's package installer: a program of its own (mx-install, beside
// the running program, or $MARLIX_INSTALLER) that checks an update package's signature against
// the publisher certificate and unpacks its files into a folder. It runs in
// its own process so that the caller can wait for it, end it and compare
// its exit code.
#pragma once

#include "platform/services/process.h"
#include "platform/sys/wide_string.h"

// Exit codes of the installer.
enum PackageInstallerExit : DWORD {
  kInstallerDone = 0,
  kInstallerUsage = 1,
  kInstallerUnreadable = 2,
  kInstallerMalformed = 3,
  kInstallerBadSignature = 4,
  kInstallerNoPublisher = 5,
  kInstallerWriteFailed = 6,
};

// Starts the installer on the package (device paths throughout). The
// process handle, to wait on and to close, or null with the last error set.
HANDLE StartPackageInstaller(WideStringView package, WideStringView publisherCertificate, WideStringView targetFolder);
