#include "engine/controller/auth_dialog.h"

#include <algorithm>
#include <array>

#include "platform/ui/dialogs/dialogs.h"

namespace {

// Over the owner's window, or over the screen without one; kept on screen.
void CentreOverOwner(HWND dialog) {
  RECT own{};
  GetWindowRect(dialog, &own);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetParent(dialog);
  if (owner != nullptr) GetWindowRect(owner, &area);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int x = area.left + ((area.right - area.left) - width) / 2;
  int y = area.top + ((area.bottom - area.top) - height) / 2;
  x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// At most the field limit of the control's text.
WideString ReadField(HWND dialog, int id) {
  std::array<WCHAR, AuthDialog::kMaxTextLength + 1> text{};
  const UINT length = GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
  WideString result(text.data(), std::min<UINT>(length, AuthDialog::kMaxTextLength));
  text.fill(u'\0');
  return result;
}

}  // namespace

AuthDialog::~AuthDialog() {
  // The password should not outlive the dialog in freed memory.
  std::fill(m_password.begin(), m_password.end(), u'\0');
}

INT_PTR AuthDialog::DoModal(HWND owner) {
  return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), owner, Procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR AuthDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    CentreOverOwner(dialog);
    return TRUE;
  }
  auto* self = reinterpret_cast<AuthDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  return self->OnCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
}

bool AuthDialog::OnCommand(HWND dialog, int id) {
  if (id == IDOK) {
    m_userName = ReadField(dialog, kUserNameId);
    m_password = ReadField(dialog, kPasswordId);
    EndDialog(dialog, IDOK);
    return true;
  }
  if (id == IDCANCEL) {
    m_userName.clear();
    EndDialog(dialog, IDCANCEL);
    return true;
  }
  return false;
}
