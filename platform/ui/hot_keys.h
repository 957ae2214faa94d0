// Hot keys: handset keys that reach a registered window as WM_HOTKEY
// instead of reaching the focused window (the soft keys of the shell's
// menu bar, a Back key taken over by a window).
#pragma once

#include <vector>

#include "platform/ui/windows.h"

// Modifier bits in WM_HOTKEY's lParam low word (the key is the high word).
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_KEYUP = 0x1000;  // registered: the release is delivered too; in lParam: this is the release

// Registers `key` for `window` under `id` (wParam of WM_HOTKEY). A key goes
// to a registration of the window in front (of the window itself, a child
// of it, or a pop-up it owns that is never activated, such as its soft-key
// bar): the latest whose window is visible, else the latest hidden one.
// Registrations of windows behind it take no keys. Fails with
// ERROR_HOTKEY_ALREADY_REGISTERED when the window already has the id.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key);
BOOL UnregisterHotKey(HWND window, int id);

constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr DWORD ERROR_HOTKEY_NOT_REGISTERED = 1419;

namespace platform {

// Called by the desktop for each key from the screen: posts WM_HOTKEY to the
// window that registered the key and answers true, or answers false when
// the key goes to the focused window as usual.
bool DeliverHotKey(UINT key, bool up);

// The windows that take the soft keys (the soft-key bars), and the one of
// them the soft keys go to now: the only bar the screen shows, so that its
// labels are those of the keys. Null when the window in front has none.
struct SoftKeyBars {
  std::vector<HWND> all;
  HWND shown = nullptr;
};
SoftKeyBars CurrentSoftKeyBars();

}  // namespace platform
