// The make-call over the configured dialler program.
#include "platform/services/phone.h"

#include <cstddef>

#include "platform/services/handler_launch.h"
#include "platform/services/launch_question.h"
#include "platform/sys/wide_string.h"

namespace {

constexpr UINT kCallCaption = 1300;
constexpr UINT kCallQuestion = 1301;

// What a dial string holds: digits, the keypad's * and #, a leading +,
// pause and wait marks, and the usual separators. The number comes from a
// page, so nothing else reaches the dialler.
bool IsDialString(std::u16string_view number) {
  if (number.empty() || number[0] == u'-') return false;
  for (char16_t c : number) {
    bool dial = (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+' || c == u'p' || c == u'P' ||
                c == u'w' || c == u'W' || c == u',' || c == u'-' || c == u'.' || c == u' ' || c == u'(' ||
                c == u')';
    if (!dial) return false;
  }
  return true;
}

}  // namespace

LONG PhoneMakeCall(PHONEMAKECALLINFO* info) {
  constexpr std::size_t kSmallest = offsetof(PHONEMAKECALLINFO, pszDestAddress) + sizeof(LPCWSTR);
  if (!info || info->cbSize < kSmallest || !info->pszDestAddress || !IsDialString(info->pszDestAddress)) {
    return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  }
  const std::string dialler = platform::ConfiguredHandler("MARLIX_PHONE_HANDLER");
  if (dialler.empty()) return ERROR_DEVICE_NOT_CONNECTED;
  if ((info->dwFlags & PMCF_PROMPTBEFORECALLING) != 0 &&
      !AskBeforeLaunch(kCallCaption, kCallQuestion, info->pszDestAddress)) {
    return ERROR_CANCELLED;
  }
  if (platform::LaunchHandler(dialler, platform::ToUtf8(info->pszDestAddress), nullptr)) return 0;
  DWORD error = GetLastError();
  return error == ERROR_NOT_SUPPORTED ? ERROR_DEVICE_NOT_CONNECTED : static_cast<LONG>(error);
}
