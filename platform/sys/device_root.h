// The host folder that holds the device's file system, and the mapping of
// device paths into it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// What the browser makes below the root is its user's alone, whatever mode
// the root itself has: cached secure pages and their addresses, cookies,
// the history and downloads are nobody else's to read.
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;

// $MARLIX_ROOT, else $XDG_DATA_HOME/marlix, else ~/.local/share/marlix.
// Created on first use. A copy, since tests may move the root while another thread asks.
std::string DeviceRoot();

// Points the device at another root (tests use a temporary folder). Affects
// every later path mapping and the registry file.
void SetDeviceRoot(const std::string& hostFolder);

// "\My Documents\a.txt" (or with forward slashes) -> "<root>/My Documents/a.txt".
// Components match existing names without regard to case, as on the device.
// Answers nothing for a path that would leave the root ("..").
std::optional<std::string> DeviceToHostPath(const std::u16string& devicePath);

}  // namespace platform
