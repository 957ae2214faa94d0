/*
 * Puts a Stop command on the left soft key of a dialog that is about to open. The constructor
 * posts a message to a hidden window; the dialog's own loop delivers it, and TakeLeftKey then
 * changes the active dialog's keys and subclasses it. DialogProc catches the command, has Stop
 * tell the frame and close the dialog, and passes other messages on. g_waiting links the static
 * procedure to its object until Release undoes the subclassing.
 */
#include "shell/frame/script_stop_key.h"

#include <array>

#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/frame/main_frame.h"

namespace {

constexpr const char16_t* kClassName = u"MarlixScriptStopKey";
constexpr UINT kMessageDialogShown = WM_APP + 1;
constexpr UINT kStopText = 30;

// The script's dialog is modal: only one waits at a time.
ScriptStopKey* g_waiting = nullptr;

struct Key {
  int command = 0;
  BYTE state = 0;
  std::array<char16_t, 64> text{};
};

// A button that cannot be read counts as hidden, so TakeLeftKey treats a missing key like a blank
// one.
Key ReadKey(HWND bar, int index) {
  Key key;
  TBBUTTONINFOW button{};
  button.cbSize = sizeof button;
  button.dwMask = TBIF_COMMAND | TBIF_STATE | TBIF_TEXT | TBIF_BYINDEX;
  button.pszText = key.text.data();
  button.cchText = static_cast<int>(key.text.size());
  if (SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)) < 0) {
    button.fsState = TBSTATE_HIDDEN;
  }
  key.command = button.idCommand;
  key.state = button.fsState;
  return key;
}

void ShowKey(HWND bar, int index) {
  TBBUTTONINFOW button{};
  button.cbSize = sizeof button;
  button.dwMask = TBIF_STATE | TBIF_BYINDEX;
  button.fsState = TBSTATE_ENABLED;
  SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
}

}  // namespace

ScriptStopKey::ScriptStopKey(HWND frame) : m_frame(frame) {
  if (frame == nullptr || !EnsureWindowClass(kClassName, WindowProc)) return;
  m_window = CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
  // Taken by the dialog's loop once the dialog is in front with its soft keys.
  if (m_window != nullptr) PostMessageW(m_window, kMessageDialogShown, 0, 0);
}

ScriptStopKey::~ScriptStopKey() {
  // A dialog still open must get its procedure back first: DialogProc would otherwise reach this
  // object through g_waiting after its end.
  Release();
  if (m_window != nullptr) DestroyWindow(m_window);
}

LRESULT ScriptStopKey::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ScriptStopKey*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message != kMessageDialogShown || self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  self->TakeLeftKey();
  return 0;
}

void ScriptStopKey::TakeLeftKey() {
  HWND dialog = GetActiveWindow();
  // With the frame itself active, or another object already holding a dialog, nothing is changed
  // and the posted message is not repeated.
  HWND bar = dialog != nullptr && dialog != m_frame && g_waiting == nullptr ? SHFindMenuBar(dialog) : nullptr;
  if (bar == nullptr) return;
  const Key left = ReadKey(bar, 0);
  if ((ReadKey(bar, 1).state & TBSTATE_HIDDEN) != 0 && (left.state & TBSTATE_HIDDEN) == 0) {
    SetSoftKey(bar, left.command, WideStringView(left.text.data()), 1);
    ShowKey(bar, 1);
  }
  SetSoftKey(bar, kCommandStop, kStopText, 0);
  ShowKey(bar, 0);
  m_dialog = dialog;
  m_dialogProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog, GWLP_WNDPROC));
  // Set, like m_dialogProc, before DialogProc is installed, which needs both from its first
  // message.
  g_waiting = this;
  SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProc));
}

LRESULT ScriptStopKey::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ScriptStopKey* self = g_waiting;
  const WNDPROC original = self->m_dialogProc;
  if (message == WM_COMMAND && LOWORD(wParam) == kCommandStop) {
    self->Stop();
    return 0;
  }
  // The last message a window gets: the original procedure is put back, then still receives it
  // through the local copy.
  if (message == WM_NCDESTROY) self->Release();
  return CallWindowProcW(original, dialog, message, wParam, lParam);
}

void ScriptStopKey::Stop() {
  // Sent, not posted, so the frame has dealt with the stop before the dialog is asked to close.
  SendMessageW(m_frame, WM_COMMAND, kCommandStop, 0);
  // The dialog closes as its Back key would close it.
  if (IsWindow(m_dialog)) PostMessageW(m_dialog, WM_COMMAND, IDCANCEL, 0);
}

void ScriptStopKey::Release() {
  // Both WM_NCDESTROY and the destructor lead here; a second call, or one from an object that took
  // no dialog, ends at this test.
  if (g_waiting != this) return;
  if (IsWindow(m_dialog)) SetWindowLongPtrW(m_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_dialogProc));
  g_waiting = nullptr;
  m_dialog = nullptr;
}
