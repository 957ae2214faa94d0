// Hot key registrations, newest last; the desktop asks here before it
// hands a key to the focused window.
#include "platform/ui/hot_keys.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/screen/virtual_keys.h"
#include "platform/ui/focus.h"

namespace platform {
namespace {

struct HotKey {
  HWND window;
  int id;
  UINT modifiers;
  UINT key;
};

struct Registry {
  std::mutex lock;
  std::vector<HotKey> keys;  // oldest first
};

Registry& Keys() {
  static auto* registry = new Registry;
  return *registry;
}

// The top-level window a registration belongs to, or null when it takes no
// keys: a child belongs to its parent, and a pop-up that is never
// activated (a soft-key bar) to its owner. A window under a modal dialog
// (its top-level window disabled) takes none.
HWND BelongsTo(HWND window) {
  for (HWND w = window; w;) {
    if (!IsWindowEnabled(w)) return nullptr;
    const bool belongs =
        (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) || (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    if (!belongs) return w;
    w = GetParent(w);
  }
  return nullptr;
}

// The registration that takes `key`: of the windows that belong to the
// window in front, the newest shown one, else the newest hidden one. The
// keys act on what the screen shows, never on a window behind it, however
// recently that window registered them. Call with the registry locked.
const HotKey* Taker(Registry& r, UINT key, HWND front) {
  // Registrations of windows that are gone are dropped here.
  std::erase_if(r.keys, [](const HotKey& k) { return !IsWindow(k.window); });
  if (!front) return nullptr;
  const HotKey* hidden = nullptr;
  for (auto it = r.keys.rbegin(); it != r.keys.rend(); ++it) {
    if (it->key != key || BelongsTo(it->window) != front) continue;
    if (IsWindowVisible(it->window)) return &*it;
    if (!hidden) hidden = &*it;
  }
  return hidden;
}

}  // namespace

bool DeliverHotKey(UINT key, bool up) {
  const HWND front = FrontWindow();
  HotKey found{};
  {
    Registry& r = Keys();
    std::lock_guard guard(r.lock);
    const HotKey* taker = Taker(r, key, front);
    if (!taker) return false;
    found = *taker;
  }
  // A key whose release was not asked for is still taken from the focused
  // window, so that it never sees half of a key press.
  if (up && !(found.modifiers & MOD_KEYUP)) return true;
  const WORD modifiers = WORD((found.modifiers & ~MOD_KEYUP) | (up ? MOD_KEYUP : 0));
  PostMessageW(found.window, WM_HOTKEY, WPARAM(found.id), MAKELPARAM(modifiers, WORD(key)));
  return true;
}

SoftKeyBars CurrentSoftKeyBars() {
  const HWND front = FrontWindow();
  SoftKeyBars bars;
  Registry& r = Keys();
  std::lock_guard guard(r.lock);
  const HotKey* taker = Taker(r, VK_TSOFT1, front);
  if (!taker) taker = Taker(r, VK_TSOFT2, front);
  bars.shown = taker ? taker->window : nullptr;
  for (const HotKey& k : r.keys) {
    const bool soft = k.key == VK_TSOFT1 || k.key == VK_TSOFT2;
    if (soft && std::find(bars.all.begin(), bars.all.end(), k.window) == bars.all.end()) bars.all.push_back(k.window);
  }
  return bars;
}

}  // namespace platform

using namespace platform;

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Registry& r = Keys();
  std::lock_guard guard(r.lock);
  if (std::any_of(r.keys.begin(), r.keys.end(), [&](const HotKey& k) { return k.window == window && k.id == id; })) {
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  r.keys.push_back(HotKey{window, id, modifiers, key});
  return TRUE;
}

BOOL UnregisterHotKey(HWND window, int id) {
  Registry& r = Keys();
  std::lock_guard guard(r.lock);
  const auto removed = std::erase_if(r.keys, [&](const HotKey& k) { return k.window == window && k.id == id; });
  if (removed == 0) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  return TRUE;
}
