// Inside the platform layer: hand one text to a configured program (the
// "Open" handler, the phone's dialler) as one argument, never through a shell.
#pragma once

#include <string>

#include "platform/sys/win_types.h"

namespace platform {

// The program named by the environment variable; empty when it names none.
std::string ConfiguredHandler(const char* variable);

// Starts `program` with `argument` as its one argument and gives it a short
// moment: a handler that cannot start (ERROR_NOT_SUPPORTED), or that ends
// within it with a non-zero code (ERROR_FILE_NOT_FOUND for code 2, else
// ERROR_NO_ASSOCIATION), is a failure; one still running or ended
// with 0 has taken the text. With `process` set the handle is passed back at
// once instead and the caller judges the outcome.
bool LaunchHandler(const std::string& program, const std::string& argument, HANDLE* process);

}  // namespace platform
