#include "platform/services/launch_question.h"

#include "platform/sys/files.h"
#include "platform/sys/resources.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

namespace {

WideString StringText(UINT id) {
  LPCWSTR text = nullptr;
  LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return text != nullptr ? WideString(text) : WideString();
}

}  // namespace

bool AskBeforeLaunch(UINT captionId, UINT questionId, LPCWSTR subject) {
  const WideString question = StringText(questionId) + u"\r\n\r\n" + (subject != nullptr ? subject : u"");
  const WideString caption = StringText(captionId);
  return MessageBoxW(GetActiveWindow(), question.c_str(), caption.c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
