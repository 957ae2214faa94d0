#include "shell/frame/script_stop_key.h"

#include "platform/screen/virtual_keys.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/frame/main_frame.h"

namespace {

constexpr const char16_t* kClassName = u"MarlixScriptStopKey";
constexpr int kHotKeyId = 1;

}  // namespace

ScriptStopKey::ScriptStopKey(HWND frame) : m_frame(frame) {
  if (frame == nullptr || !EnsureWindowClass(kClassName, WindowProc)) return;
  m_window = CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
  if (m_window != nullptr) RegisterHotKey(m_window, kHotKeyId, 0, VK_TSOFT1);
}

ScriptStopKey::~ScriptStopKey() {
  if (m_window == nullptr) return;
  UnregisterHotKey(m_window, kHotKeyId);
  DestroyWindow(m_window);
}

LRESULT ScriptStopKey::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ScriptStopKey*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message != WM_HOTKEY || self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The dialog is the active window; it is closed as its Back key would.
  HWND dialog = GetActiveWindow();
  SendMessageW(self->m_frame, WM_COMMAND, kCommandStop, 0);
  if (dialog != nullptr && dialog != self->m_frame) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}
