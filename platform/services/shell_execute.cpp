// The "Open" verb over the configured handler program.
#include "platform/services/shell_execute.h"

#include "platform/services/handler_launch.h"
#include "platform/sys/device_root.h"
#include "platform/sys/wide_string.h"

namespace {

std::string OpenHandler() { return platform::ConfiguredHandler("MARLIX_OPEN_HANDLER"); }

HINSTANCE ShellResult(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

int ShellErrorFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return SE_ERR_FNF;
    case ERROR_ACCESS_DENIED:
      return SE_ERR_ACCESSDENIED;
    default:
      return SE_ERR_NOASSOC;
  }
}

// Device paths become the host file they stand for; a URL goes as it is.
bool HandlerArgument(const std::u16string& file, std::string& argument) {
  if (!file.empty() && (file[0] == u'\\' || file[0] == u'/')) {
    auto host = platform::DeviceToHostPath(file);
    if (!host) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    argument = *host;
    return true;
  }
  argument = platform::ToUtf8(file);
  return true;
}

BOOL Fail(LPSHELLEXECUTEINFOW info, DWORD error) {
  info->hInstApp = ShellResult(ShellErrorFor(error));
  SetLastError(error);
  return FALSE;
}

}  // namespace

bool HasOpenHandler() { return !OpenHandler().empty(); }

BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info) {
  if (!info || info->cbSize < kShellExecuteInfoMinSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  if (info->lpVerb && !platform::EqualsNoCase16(info->lpVerb, u"Open")) return Fail(info, ERROR_NO_ASSOCIATION);
  if (!info->lpFile || !*info->lpFile) return Fail(info, ERROR_INVALID_PARAMETER);
  std::string argument;
  if (!HandlerArgument(info->lpFile, argument)) return Fail(info, GetLastError());
  const std::string handler = OpenHandler();
  HANDLE* process = (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? &info->hProcess : nullptr;
  if (!platform::LaunchHandler(handler, argument, process)) {
    DWORD error = GetLastError();
    return Fail(info, error == ERROR_NOT_SUPPORTED ? ERROR_NO_ASSOCIATION : error);
  }
  info->hInstApp = ShellResult(42);  // any value above 32 says success
  return TRUE;
}
