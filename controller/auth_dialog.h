// The authentication dialog: asks the user for a user name and a password
// when a page answers 401 (dialog resource 10115).
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class AuthDialog {
 public:
  static constexpr UINT kTemplateId = 10115;
  static constexpr int kUserNameId = 13069;
  static constexpr int kPasswordId = 13068;
  // Characters read from each field, the terminator not counted.
  static constexpr int kMaxTextLength = 119;

  AuthDialog() = default;
  ~AuthDialog();
  AuthDialog(const AuthDialog&) = delete;
  AuthDialog& operator=(const AuthDialog&) = delete;

  // Runs the dialog over `owner` (may be null): IDOK (1) after OK, IDCANCEL
  // (2) after Cancel, -1 when the dialog could not be shown.
  INT_PTR DoModal(HWND owner);

  const WideString& UserName() const { return m_userName; }
  const WideString& Password() const { return m_password; }

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(HWND dialog, int id);

  WideString m_userName;
  WideString m_password;
};
