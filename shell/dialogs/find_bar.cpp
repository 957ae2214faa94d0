#include "shell/dialogs/find_bar.h"

#include <algorithm>

#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"

namespace {

constexpr UINT kFindText = 67;
constexpr UINT kOptionsText = 68;
constexpr int kOptionsMenu = 10018;

}  // namespace

FindBar::~FindBar() {
  if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
}

HWND FindBar::Create(HWND parent) {
  m_window = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), parent, Procedure, reinterpret_cast<LPARAM>(this));
  return m_window;
}

WideString FindBar::GetText() const {
  HWND edit = GetDlgItem(m_window, kEditId);
  if (edit == nullptr) return {};
  return WindowText(edit);
}

void FindBar::OnInitDialog(HWND dialog) {
  m_window = dialog;
  if (CreateSoftKeyBar(dialog, kSoftKeyBar, m_bar, &m_options)) {
    SetSoftKey(m_bar, kFindNext, kFindText, 0);
    SetSoftKey(m_bar, kOptionsMenu, kOptionsText, 1);
    OverrideBackKey(m_bar);
  }
  SetFocus(GetDlgItem(dialog, kEditId));
}

void FindBar::OnSize(int width) {
  HWND label = GetDlgItem(m_window, kLabelId);
  HWND edit = GetDlgItem(m_window, kEditId);
  if (label == nullptr || edit == nullptr) return;
  RECT labelRect{};
  RECT editRect{};
  GetWindowRect(label, &labelRect);
  GetWindowRect(edit, &editRect);
  const int x = (labelRect.right - labelRect.left) + 6;
  MoveWindow(edit, x, 2, std::max(0, width - x - 2), editRect.bottom - editRect.top, TRUE);
}

void FindBar::Toggle(int command, bool& option) {
  option = !option;
  if (m_options != nullptr) CheckMenuItem(m_options, command, MF_BYCOMMAND | (option ? MF_CHECKED : MF_UNCHECKED));
}

INT_PTR FindBar::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    reinterpret_cast<FindBar*>(lParam)->OnInitDialog(dialog);
    return FALSE;
  }
  auto* self = reinterpret_cast<FindBar*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_SIZE:
      self->OnSize(LOWORD(lParam));
      return TRUE;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(dialog, kEditId));
      return TRUE;
    case WM_HOTKEY:
      if (!IsBackHotKey(lParam)) return FALSE;
      SHSendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSearchUp:
          self->Toggle(kSearchUp, self->m_searchUp);
          return TRUE;
        case kMatchCase:
          self->Toggle(kMatchCase, self->m_matchCase);
          return TRUE;
        case kMatchWholeWord:
          self->Toggle(kMatchWholeWord, self->m_matchWholeWord);
          return TRUE;
        case kFindNext:
        case kClose:
          SendMessageW(GetParent(dialog), WM_COMMAND, wParam, lParam);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      if (self->m_bar != nullptr && IsWindow(self->m_bar)) DestroyWindow(self->m_bar);
      self->m_bar = nullptr;
      self->m_options = nullptr;
      self->m_window = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}
