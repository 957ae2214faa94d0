// Hot keys: handset keys that reach a registered window as WM_HOTKEY
// instead of reaching the focused window (the soft keys of the shell's
// menu bar, a Back key taken over by a window).
#pragma once

#include "platform/ui/windows.h"

// Modifier bits in WM_HOTKEY's lParam low word (the key is the high word).
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_KEYUP = 0x1000;  // registered: the release is delivered too; in lParam: this is the release

// Registers `key` for `window` under `id` (wParam of WM_HOTKEY). A key that
// several windows registered goes to the latest registration whose window
// is visible. Fails with ERROR_HOTKEY_ALREADY_REGISTERED when the window
// already has the id.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key);
BOOL UnregisterHotKey(HWND window, int id);

constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr DWORD ERROR_HOTKEY_NOT_REGISTERED = 1419;

namespace platform {

// Called by the desktop for each key from the screen: posts WM_HOTKEY to the
// window that registered the key and answers true, or answers false when
// the key goes to the focused window as usual.
bool DeliverHotKey(UINT key, bool up);

}  // namespace platform
