#include "shell/dialogs/about_dialog.h"

#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/resource_text.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/startup/version.h"

namespace {

constexpr UINT kTemplateId = 10103;
constexpr UINT kTextString = 13092;
constexpr int kPictureId = 13090;
constexpr int kTextId = 13091;
constexpr int kMargin = 8;

// The picture centred at the top, the text below it over the rest.
void Layout(HWND dialog, int width, int height) {
  HWND picture = GetDlgItem(dialog, kPictureId);
  RECT box{};
  GetWindowRect(picture, &box);
  const int pictureWidth = box.right - box.left;
  const int pictureHeight = box.bottom - box.top;
  SetWindowPos(picture, nullptr, (width - 2 * kMargin - pictureWidth) / 2 + kMargin, kMargin, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  const int top = pictureHeight + 2 * kMargin;
  SetWindowPos(GetDlgItem(dialog, kTextId), nullptr, kMargin, top, width - 2 * kMargin, height - kMargin - top,
               SWP_NOZORDER);
}

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!InitCloseOnlyDialog(dialog)) return TRUE;
      SetDlgItemTextW(dialog, kTextId, AboutText().c_str());
      RECT client{};
      GetClientRect(dialog, &client);
      Layout(dialog, client.right, client.bottom);
      return TRUE;
    }
    case WM_SIZE:
      Layout(dialog, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

WideString AboutText() {
  return FillResourceText(kTextString, {GetVersionText()});
}

void ShowAbout() { DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), GetActiveWindow(), Procedure, 0); }
