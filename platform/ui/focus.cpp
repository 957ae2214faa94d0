// Keyboard focus, the active (foreground) window and mouse capture.
#include "platform/services/window_handover.h"
#include "platform/sys/threads.h"
#include "platform/ui/focus.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

struct FocusState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};

FocusState& State() {  // under WindowLock
  static auto* state = new FocusState;
  return *state;
}

HWND OwnedByCaller(HWND window) {
  auto w = FindWindowRecord(window);
  return w && w->threadId == GetCurrentThreadId() ? window : nullptr;
}

// Keys typed into a window disabled by its modal dialog would reach what the
// person cannot see behind the dialog: such a window, or one inside it, never
// takes the focus.
bool TakesFocus(std::shared_ptr<Window> w) {
  for (int depth = 0; w && depth < 64; ++depth) {
    if (w->style & WS_DISABLED) return false;
    if (!w->IsChild()) return true;
    w = FindWindowRecord(w->parent);
  }
  return false;
}

// A window disabled by its modal dialog that is brought forward brings the
// dialog with it, as the handset does: the pop-up it owns that is in front
// of it and enabled (the dialog, or a message box over the dialog) is the
// one made active. Null when it owns none. Call with WindowLock held.
HWND EnabledPopupLocked(HWND window) {
  for (HWND h : TopLevelWindows()) {
    if (h == window) break;  // what it owns lies in front of it
    auto w = FindWindowRecord(h);
    if (w && (w->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE && !(w->exStyle & WS_EX_NOACTIVATE) &&
        IsOwnedBy(h, window))
      return h;
  }
  return nullptr;
}

}  // namespace

HWND InputFocusWindow() {
  std::lock_guard guard(WindowLock());
  if (FindWindowRecord(State().focus)) return State().focus;
  return FindWindowRecord(State().active) ? State().active : nullptr;
}

HWND CaptureWindow() {
  std::lock_guard guard(WindowLock());
  return FindWindowRecord(State().capture) ? State().capture : nullptr;
}

HWND ActiveWindow() {
  std::lock_guard guard(WindowLock());
  return FindWindowRecord(State().active) ? State().active : nullptr;
}

HWND FrontWindow() {
  std::lock_guard guard(WindowLock());
  if (FindWindowRecord(State().active)) return State().active;
  for (HWND h : TopLevelWindows()) {
    auto w = FindWindowRecord(h);
    if (w && (w->style & WS_VISIBLE) && !(w->exStyle & WS_EX_NOACTIVATE)) return h;
  }
  return nullptr;
}

}  // namespace platform

using namespace platform;

HWND SetFocus(HWND window) {
  if (window) {
    auto w = FindWindowRecord(window);
    if (!w || !TakesFocus(w)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Focus inside another top-level window activates that window first.
    std::shared_ptr<Window> top;
    {
      std::lock_guard guard(WindowLock());
      top = TopLevelOf(w, nullptr);
    }
    if (top && top->handle != ActiveWindow()) SetActiveWindow(top->handle);
  }
  HWND previous;
  {
    std::lock_guard guard(WindowLock());
    previous = FindWindowRecord(State().focus) ? State().focus : nullptr;
    if (previous == window) return previous;
    State().focus = window;
  }
  if (previous) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window && IsWindow(window)) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() {
  std::lock_guard guard(WindowLock());
  return OwnedByCaller(State().focus);
}

HWND SetActiveWindow(HWND window) {
  if (window) {
    auto w = FindWindowRecord(window);
    if (!w || w->IsChild()) return nullptr;
  }
  HWND previous;
  {
    std::lock_guard guard(WindowLock());
    if (window) {
      auto w = FindWindowRecord(window);
      if (w && (w->style & WS_DISABLED)) {
        if (HWND popup = EnabledPopupLocked(window)) {
          BringToFrontLocked(window);
          window = popup;
        }
      }
    }
    previous = FindWindowRecord(State().active) ? State().active : nullptr;
    if (previous == window) return previous;
    State().active = window;
    if (window) BringToFrontLocked(window);
  }
  MarkFrameDirty();  // the title bar shows the active window's text
  if (previous)
    SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
  if (window)
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
  return previous;
}

HWND GetActiveWindow() {
  std::lock_guard guard(WindowLock());
  return OwnedByCaller(State().active);
}

BOOL SetForegroundWindow(HWND window) {
  // The device lets callers set the low bit to bring owned windows along.
  window = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) & ~std::uintptr_t{1});
  auto w = FindWindowRecord(window);
  if (!w) return SetOtherProcessForegroundWindow(window);
  if (w->IsChild()) return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

HWND GetForegroundWindow() { return ActiveWindow(); }

HWND SetCapture(HWND window) {
  std::lock_guard guard(WindowLock());
  HWND previous = FindWindowRecord(State().capture) ? State().capture : nullptr;
  State().capture = FindWindowRecord(window) ? window : nullptr;
  return previous;
}

BOOL ReleaseCapture() {
  std::lock_guard guard(WindowLock());
  State().capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard guard(WindowLock());
  return OwnedByCaller(State().capture);
}
