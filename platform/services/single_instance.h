// Named mutexes that are also held across the user's processes, for
// single-instance start-up: the claim on a name is a lock on a file in the
// user's runtime folder, which only the user can open.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/threads.h"
#include "platform/sys/win_types.h"

// CreateMutexW, plus the claim on the name for this process: when another
// process of the user holds the name, the handle answered is a mutex of this
// process that nobody owns and GetLastError() is ERROR_ALREADY_EXISTS, as for
// a name already taken inside the process. The claim lasts until the process
// ends and is never inherited by programs it starts. Without a usable runtime
// folder the call fails with ERROR_ACCESS_DENIED.
HANDLE CreateSessionMutexW(void* attributes, BOOL initialOwner, LPCWSTR name);

namespace platform {

// $XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may
// open; else /tmp/marlix-<uid>, created with mode 0700 and checked to be the
// user's own folder, closed to others (a link or another user's folder there
// is refused). Nothing when neither holds.
std::optional<std::string> UserRuntimeFolder();

}  // namespace platform
