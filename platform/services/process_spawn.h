// Inside the platform layer: start a program from an argument vector.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/win_types.h"

namespace platform {

// argv[0] is the program (a path, or a name looked up in PATH). Answers a
// waitable process handle, or null with the last error set
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...).
HANDLE SpawnProcess(const std::vector<std::string>& argv, DWORD* processId);

}  // namespace platform
