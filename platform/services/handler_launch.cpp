// Handing a text to a configured program.
#include "platform/services/handler_launch.h"

#include <cstdlib>
#include <vector>

#include "platform/services/process.h"
#include "platform/services/process_spawn.h"
#include "platform/services/shell_execute.h"

namespace platform {
namespace {

// Long enough for a handler that only passes the text on (xdg-open, a
// dialler front-end) to end and tell its result; short enough not to hold
// the UI thread when the handler is the application itself.
constexpr DWORD kHandlerVerdictMs = 3000;

// Exit codes of the freedesktop handlers: 2 = the file does not exist,
// 3 = no tool for the type, 4 = the action failed.
DWORD ErrorFromHandlerCode(DWORD code) {
  constexpr DWORD kFileMissing = 2;
  return code == kFileMissing ? ERROR_FILE_NOT_FOUND : ERROR_NO_ASSOCIATION;
}

}  // namespace

std::string ConfiguredHandler(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

bool LaunchHandler(const std::string& program, const std::string& argument, HANDLE* process) {
  if (program.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  // A text that begins with "-" would be taken as an option by the handler.
  if (argument.empty() || argument[0] == '-') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HANDLE child = SpawnProcess({program, argument}, nullptr);
  if (!child) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no such handler on this machine
    return false;
  }
  if (process) {
    *process = child;
    return true;
  }
  bool accepted = true;
  if (WaitForSingleObject(child, kHandlerVerdictMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(child, &code);
    if (code != 0) {
      SetLastError(ErrorFromHandlerCode(code));
      accepted = false;
    }
  }
  CloseHandle(child);
  return accepted;
}

}  // namespace platform
