#include "controller/auth_dialog.h"

#include <algorithm>
#include <array>

#include "platform/ui/dialogs/dialogs.h"

namespace {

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
    CenterDialogOverOwner(dialog);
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
