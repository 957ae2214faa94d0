#include "shell/dialogs/script_dialogs.h"

#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/shell_dialogs.h"

namespace {

constexpr UINT kConfirmTemplate = 10116;
constexpr UINT kPromptTemplate = 10117;
constexpr int kMessageId = 13070;
constexpr int kInputId = 13071;

struct ConfirmTexts {
  const WideString& message;
  const WideString& okLabel;
  const WideString& cancelLabel;
};

INT_PTR ConfirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* texts = reinterpret_cast<const ConfirmTexts*>(lParam);
    SetDlgItemTextW(dialog, kMessageId, texts->message.c_str());
    SetDlgItemTextW(dialog, IDOK, texts->okLabel.c_str());
    SetDlgItemTextW(dialog, IDCANCEL, texts->cancelLabel.c_str());
    CenterDialogOverOwner(dialog);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

struct PromptState {
  const WideString& message;
  const WideString& defaultInput;
  WideString result;
};

INT_PTR PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const auto* state = reinterpret_cast<const PromptState*>(lParam);
    SetDlgItemTextW(dialog, kMessageId, state->message.c_str());
    SetDlgItemTextW(dialog, kInputId, state->defaultInput.c_str());
    LetBackDeleteInField(GetDlgItem(dialog, kInputId));
    CenterDialogOverOwner(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;
  auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  state->result.clear();
  HWND input = GetDlgItem(dialog, kInputId);
  if (LOWORD(wParam) == IDOK && input != nullptr) {
    state->result = WindowText(input);
  }
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

}  // namespace

void ShowAlert(const WideString& message) { MessageBoxW(GetActiveWindow(), message.c_str(), u"Alert", MB_OK); }

bool ShowConfirm(const WideString& message, const WideString& okLabel, const WideString& cancelLabel) {
  ConfirmTexts texts{message, okLabel, cancelLabel};
  return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kConfirmTemplate), GetActiveWindow(), ConfirmProc,
                         reinterpret_cast<LPARAM>(&texts)) == IDOK;
}

WideString ShowPrompt(const WideString& message, const WideString& defaultInput) {
  PromptState state{message, defaultInput, {}};
  DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kPromptTemplate), GetActiveWindow(), PromptProc,
                  reinterpret_cast<LPARAM>(&state));
  return std::move(state.result);
}
