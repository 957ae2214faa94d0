// Inside the platform layer: the operations on a device entry
// (device_root.h) that the file functions below the device root are made
// of. None follows a symbolic link, and what they make has exactly the
// private modes, whatever the umask.
#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/sys/descriptor.h"
#include "platform/sys/device_root.h"
#include "platform/sys/win_types.h"

namespace platform {

enum class Creation {
  kNever,      // the file must be there
  kIfMissing,  // made when it is not
  kOnlyNew,    // made; ERROR_ALREADY_EXISTS when something is there
};

// Opens the entry's file with `flags` (the access mode, and O_TRUNC or
// O_DSYNC when asked): only a regular file, never a link (refused), a
// folder, a pipe or a device (ERROR_ACCESS_DENIED). A file made is given
// exactly `mode`; `created` tells whether it was made. On failure errno
// keeps the host's reason (EISDIR for a folder) for a caller that tells it.
Descriptor OpenEntryFile(const DeviceEntry& entry, int flags, Creation creation, mode_t mode = kPrivateFileMode,
                         bool* created = nullptr);
Descriptor OpenDeviceFile(std::u16string_view devicePath, int flags, Creation creation = Creation::kNever,
                          mode_t mode = kPrivateFileMode);

// Opens the folder the entry names, to list it.
Descriptor OpenEntryFolder(const DeviceEntry& entry);

// Makes the folder, with exactly kPrivateFolderMode.
bool MakeEntryFolder(const DeviceEntry& entry);

// The entry's own status; false with the last error set when it is not
// there or is a link (refused).
bool StatEntry(const DeviceEntry& entry, struct stat& info);

// Sets the last error for a host error met on the entry: a link there is
// refused, any other error is given its code. Answers false, with errno
// the error given.
bool FailOn(const DeviceEntry& entry, int error);

DWORD ErrorFromErrno(int error);

}  // namespace platform
