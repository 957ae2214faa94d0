// A device that takes no bytes, as a full disk takes none: a write to it
// fails with "No space left on device". For tests of what a program does
// with output it cannot write. Where the test may make device nodes (as
// root) it is a node of the test's own, in the test's folder, so that a
// program that wrongly removes what it failed to write removes nothing of
// the machine's; otherwise it is the machine's /dev/full, which such a
// program cannot remove.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

// The device's path, "" when a node could not be made.
inline std::string FullDevice(const std::string& folder) {
  if (geteuid() != 0) return "/dev/full";
  const std::string node = folder + "/full";
  return mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? node : "";
}

// Whether `path` is still such a device.
inline bool IsFullDevice(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 7);
}
