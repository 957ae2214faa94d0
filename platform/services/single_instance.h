// Named mutexes that are also held across the processes of one device, for
// single-instance start-up: the claim on a name is a lock on a file in the
// device's runtime folder, which only the user can open. On this platform
// the device is its root folder: the user's processes that share a device
// root share the names, those of another root do not.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/threads.h"
#include "platform/sys/win_types.h"

// CreateMutexW, plus the claim on the name for this process: when another
// process of the device holds the name, the handle answered is a mutex of this
// process that nobody owns and GetLastError() is ERROR_ALREADY_EXISTS, as for
// a name already taken inside the process. The claim lasts until the process
// ends and is never inherited by programs it starts. Without a usable runtime
// folder the call fails with ERROR_ACCESS_DENIED.
HANDLE CreateSessionMutexW(void* attributes, BOOL initialOwner, LPCWSTR name);

namespace platform {

// $XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may
// open; else marlix-<uid> in the temporary folder ($TMPDIR, else /tmp),
// created with mode 0700 and checked to be the user's own folder, closed to
// others (a link or another user's folder there is refused). Nothing when
// neither holds, with the reason in `problem` when it is given. When
// $XDG_RUNTIME_DIR is set but not taken, `passedOver` (when given) says why.
std::optional<std::string> UserRuntimeFolder(std::string* problem = nullptr, std::string* passedOver = nullptr);

// The device's own folder below the user's runtime folder, named after the
// real path of the device root: it holds the device's instance locks and
// the sockets of its windows. Private like the user's runtime folder;
// nothing, with the reason in `problem`, when it cannot be had.
std::optional<std::string> DeviceRuntimeFolder(std::string* problem = nullptr);

}  // namespace platform
