// The host folder that holds the device's file system, and the mapping of
// device paths into it.
//
// No file operation below the root follows a symbolic link: every one
// reaches its file through a DeviceEntry, whose folder was opened one part
// at a time down from the root, none of them a link, and acts on the
// entry's name with the host's calls relative to that folder, which follow
// no link either (device_files.h). A link met on the way, or where a file
// or folder is expected, is refused with ERROR_ACCESS_DENIED and said on
// the error output; only where a program clears or refills a folder of its
// own is a link at the end of a path moved, removed or replaced as the
// entry it is, which follows nothing (files.h, file_commit.h). The root
// itself may be a link: it is the user's choice.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/sys/descriptor.h"

namespace platform {

// What the browser makes below the root is its user's alone, whatever mode
// the root itself has and whatever the umask: cached secure pages and their
// addresses, cookies, the history and downloads are nobody else's to read.
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;

// $MARLIX_ROOT, else $XDG_DATA_HOME/marlix, else ~/.local/share/marlix.
// Created on first use. A copy, since tests may move the root while another thread asks.
std::string DeviceRoot();

// Points the device at another root (tests use a temporary folder). Affects
// every later path mapping and the registry file.
void SetDeviceRoot(const std::string& hostFolder);

// Where a device path lies on the host: the folder that holds its last
// part, and the host name of that part - the spelling of an entry there
// that matches it without regard to case, as on the device, else the name
// as given; "." for the root itself.
struct DeviceEntry {
  Descriptor folder;     // opened for paths only (O_PATH)
  std::string name;
  std::string hostPath;  // for messages

  bool IsLink() const;
  // Whether the entry is a symbolic link; one is said (ReportLinkRefused)
  // and the last error set to ERROR_ACCESS_DENIED.
  bool RefuseLink() const;
  // Another entry of the same folder.
  DeviceEntry Beside(const std::string& otherName) const;
};

// Nothing, with the last error set, for a path that would leave the root
// ("..") or holds a NUL (ERROR_ACCESS_DENIED), a folder above the last part
// that is missing or no folder (ERROR_PATH_NOT_FOUND) or a link (refused).
std::optional<DeviceEntry> LocateDevicePath(std::u16string_view devicePath);
// The same for a path given as the system's calls give it: no path at all
// is ERROR_PATH_NOT_FOUND.
std::optional<DeviceEntry> LocateDevicePath(const char16_t* devicePath);

// "\My Documents\a.txt" (or with forward slashes) -> "<root>/My Documents/a.txt",
// matched as LocateDevicePath does, for handing a path to another program.
// Answers nothing for a path that would leave the root.
std::optional<std::string> DeviceToHostPath(const std::u16string& devicePath);

// Says on the error output, once for each path in a process, that the
// link there was not followed.
void ReportLinkRefused(const std::string& hostPath);

}  // namespace platform
