#include "forms/encoding/encoding_failure.h"

#include "base/text/resource_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

namespace {

constexpr unsigned kCaptionId = 1150;

}  // namespace

unsigned FormEncodingMessageId(FormEncodingError error) {
  switch (error) {
    case FormEncodingError::kTextTooLong:
      return 1151;
    case FormEncodingError::kFileTooLarge:
      return 1152;
    case FormEncodingError::kBodyTooLarge:
      return 1153;
    case FormEncodingError::kAddressTooLong:
      return 1157;
    case FormEncodingError::kNone:
      break;
  }
  return 0;
}

void ShowFormEncodingFailure(FormEncodingError error) {
  const unsigned id = FormEncodingMessageId(error);
  if (id == 0) return;
  MessageBoxW(GetActiveWindow(), LoadResourceString(id), LoadResourceString(kCaptionId), MB_OK | MB_ICONEXCLAMATION);
}
