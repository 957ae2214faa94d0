// Hot key registrations, newest last; the desktop asks here before it
// hands a key to the focused window.
#include "platform/ui/hot_keys.h"

#include <algorithm>
#include <mutex>
#include <vector>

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

// A window under a modal dialog (its top-level window disabled) takes no
// hot keys: they belong to the dialog in front of it. A child belongs to its
// parent, and a pop-up that is never activated (a soft-key bar) to its
// owner; any other top-level window (the dialog itself) to no one, even
// when its owner is the window the dialog disabled.
bool Reachable(HWND window) {
  for (HWND w = window; w;) {
    if (!IsWindowEnabled(w)) return false;
    const bool belongs =
        (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) || (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    w = belongs ? GetParent(w) : nullptr;
  }
  return true;
}

}  // namespace

bool DeliverHotKey(UINT key, bool up) {
  HotKey found{};
  {
    Registry& r = Keys();
    std::lock_guard guard(r.lock);
    // Registrations of windows that are gone are dropped here.
    std::erase_if(r.keys, [](const HotKey& k) { return !IsWindow(k.window); });
    const HotKey* best = nullptr;
    for (auto it = r.keys.rbegin(); it != r.keys.rend() && !best; ++it)
      if (it->key == key && IsWindowVisible(it->window) && Reachable(it->window)) best = &*it;
    for (auto it = r.keys.rbegin(); it != r.keys.rend() && !best; ++it)
      if (it->key == key && Reachable(it->window)) best = &*it;
    if (!best) return false;
    found = *best;
  }
  // A key whose release was not asked for is still taken from the focused
  // window, so that it never sees half of a key press.
  if (up && !(found.modifiers & MOD_KEYUP)) return true;
  const WORD modifiers = WORD((found.modifiers & ~MOD_KEYUP) | (up ? MOD_KEYUP : 0));
  PostMessageW(found.window, WM_HOTKEY, WPARAM(found.id), MAKELPARAM(modifiers, WORD(key)));
  return true;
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
