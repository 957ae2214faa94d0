#include "platform/ui/commctrl/buddy_keys.h"

#include <mutex>
#include <unordered_map>

#include "platform/ui/controls/button.h"

namespace platform {
namespace {

struct Routing {
  WNDPROC original = nullptr;
  HWND upDown = nullptr;
};

std::mutex g_lock;
std::unordered_map<HWND, Routing>& Routes() {
  static std::unordered_map<HWND, Routing> routes;
  return routes;
}

Routing Find(HWND buddy) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = Routes().find(buddy);
  return found == Routes().end() ? Routing{} : found->second;
}

LRESULT BuddyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Routing routing = Find(window);
  if (!routing.original) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      if (routing.upDown && SendMessageW(routing.upDown, kUpDownBuddyKey, wParam, 0) != 0) return 0;
      break;
    case WM_GETDLGCODE: {
      const LRESULT code = CallWindowProcW(routing.original, window, message, wParam, lParam);
      // Only the arrows the spinner steps with stay in its field: beside one
      // that steps with Left and Right, Up and Down still move between the
      // dialog's controls.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      if (routing.upDown && key && key->message == WM_KEYDOWN &&
          SendMessageW(routing.upDown, kUpDownBuddyWantsKey, key->wParam, 0) != 0)
        return code | DLGC_WANTARROWS;
      return code;
    }
    case WM_NCDESTROY: {
      {
        std::lock_guard<std::mutex> hold(g_lock);
        Routes().erase(window);
      }
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(routing.original));
      if (routing.upDown) SendMessageW(routing.upDown, kUpDownBuddyGone, reinterpret_cast<WPARAM>(window), 0);
      break;
    }
    default:
      break;
  }
  return CallWindowProcW(routing.original, window, message, wParam, lParam);
}

}  // namespace

void AttachBuddyKeys(HWND buddy, HWND upDown) {
  if (!IsWindow(buddy)) return;
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = Routes().find(buddy);
  if (found != Routes().end()) {
    found->second.upDown = upDown;
    return;
  }
  // Stored before the swap so that a message arriving in between finds it.
  Routing& routing = Routes()[buddy];
  routing.upDown = upDown;
  routing.original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
  SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
}

void DetachBuddyKeys(HWND buddy, HWND upDown) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = Routes().find(buddy);
  if (found == Routes().end() || found->second.upDown != upDown) return;
  if (IsWindow(buddy) &&
      GetWindowLongPtrW(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&BuddyProc)) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.original));
    Routes().erase(found);
  } else {
    found->second.upDown = nullptr;
  }
}

}  // namespace platform
