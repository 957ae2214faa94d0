#include "shell/dialogs/page_source_dialog.h"

#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/shell_dialogs.h"

namespace {

constexpr UINT kTemplateId = 10112;
constexpr int kSourceId = 13062;

void FillClientArea(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  SetWindowPos(GetDlgItem(dialog, kSourceId), nullptr, 0, 0, client.right, client.bottom,
               SWP_NOZORDER | SWP_SHOWWINDOW);
}

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!InitCloseOnlyDialog(dialog)) return TRUE;
      FillClientArea(dialog);
      const auto* source = reinterpret_cast<const WideString*>(lParam);
      SetDlgItemTextW(dialog, kSourceId, source->c_str());
      return TRUE;
    }
    case WM_SIZE:
      FillClientArea(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowPageSource(HWND owner, const WideString& source) {
  DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), owner, Procedure, reinterpret_cast<LPARAM>(&source));
}
