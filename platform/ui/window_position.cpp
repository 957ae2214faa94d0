// Window position, size, z-order, visibility and enabling.
#include <algorithm>
#include <cstring>

#include "platform/sys/threads.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

void Reorder(Window& w, HWND insertAfter) {
  const bool front = insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
  if (front && !w.IsChild()) {
    BringToFrontLocked(w.handle);
    return;
  }
  ZOrder& siblings = SiblingsOf(w);
  siblings.Remove(w);
  auto after = front || insertAfter == HWND_BOTTOM ? nullptr : FindWindowRecord(insertAfter);
  if (after && siblings.Contains(*after)) siblings.PlaceBelow(w, *after);
  else if (insertAfter == HWND_BOTTOM) siblings.PushBottom(w);
  else siblings.PushTop(w);
}

// The parent's (or, for top-level windows, the screen's) area that the
// window covered must be drawn again: for a window inside another, by the
// parent and by every sibling that lay under it, since all of them share
// the parent's pixels.
void ExposeLocked(const Window& w, const RECT& area) {
  if (w.IsChild()) RedrawWindow(w.parent, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  MarkFrameDirty();
}

std::shared_ptr<Bitmap> Resized(const std::shared_ptr<Bitmap>& old, int width, int height) {
  auto surface = Bitmap::Create(width, height, 32, true);
  if (!surface || !old) return surface;
  for (int y = 0; y < std::min(height, old->Height()); ++y)
    std::memcpy(surface->Row32(y), old->Row32(y), std::size_t(std::min(width, old->Width())) * 4);
  return surface;
}

}  // namespace

bool IsOwnedBy(HWND window, HWND owner) {
  auto w = FindWindowRecord(window);
  for (int depth = 0; w && w->owner && depth < 64; ++depth) {
    if (w->owner == owner) return true;
    w = FindWindowRecord(w->owner);
  }
  return false;
}

void BringToFrontLocked(HWND window) {
  ZOrder& tops = TopLevelWindows();
  std::vector<std::shared_ptr<Window>> group;
  for (HWND h : tops) {
    if (IsOwnedBy(h, window)) group.push_back(FindWindowRecord(h));
  }
  group.push_back(FindWindowRecord(window));
  for (const auto& w : group)
    if (w) tops.Remove(*w);
  // The group keeps its order: its last window goes on top first.
  for (auto w = group.rbegin(); w != group.rend(); ++w)
    if (*w) tops.PushTop(**w);
}

}  // namespace platform

using namespace platform;

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
  bool changed = false, activate = false;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    const RECT old = w->rect;
    const bool wasVisible = w->style & WS_VISIBLE;
    RECT next = old;
    if (!(flags & SWP_NOMOVE)) OffsetRect(&next, x - old.left, y - old.top);
    if (!(flags & SWP_NOSIZE)) {
      next.right = next.left + std::clamp(width, 0, kMaxBitmapSide);
      next.bottom = next.top + std::clamp(height, 0, kMaxBitmapSide);
    }
    const bool moved = next.left != old.left || next.top != old.top;
    const bool sized = next.right - next.left != old.right - old.left || next.bottom - next.top != old.bottom - old.top;
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    pos.x = next.left;
    pos.y = next.top;
    pos.cx = next.right - next.left;
    pos.cy = next.bottom - next.top;
    if (sized && !w->IsChild()) {
      auto surface = Resized(w->surface, pos.cx, pos.cy);
      if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      w->surface = surface;
    }
    w->rect = next;
    if (!(flags & SWP_NOZORDER)) Reorder(*w, insertAfter);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    const bool visible = w->style & WS_VISIBLE;
    UpdateShownLocked(*w);
    if (sized) ShowChildrenLocked(*w);
    changed = moved || sized || !(flags & SWP_NOZORDER) || visible != wasVisible;
    activate = !w->IsChild() && visible && !(flags & SWP_NOACTIVATE) && !(w->exStyle & WS_EX_NOACTIVATE) &&
               ((flags & SWP_SHOWWINDOW) || !(flags & SWP_NOZORDER));
    if (!(flags & SWP_NOREDRAW) && changed) {
      if (wasVisible && (moved || sized || !visible)) ExposeLocked(*w, old);
      // The window is drawn again where it shows, and its children, which
      // move with it, too.
      if (visible && (moved || sized || !wasVisible || !(flags & SWP_NOZORDER)))
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      MarkFrameDirty();
    }
  }
  if (changed) SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (activate) SetActiveWindow(window);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND window, int command) {
  auto w = FindWindowRecord(window);
  if (!w) return FALSE;
  const bool wasVisible = w->style & WS_VISIBLE;
  const bool show = command != SW_HIDE && command != SW_MINIMIZE;
  if (show != wasVisible) SendMessageW(window, WM_SHOWWINDOW, show, 0);
  UINT flags = SWP_NOMOVE | SWP_NOSIZE;
  if (!show) {
    flags |= SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
  } else {
    flags |= SWP_SHOWWINDOW;
    if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || w->IsChild()) flags |= SWP_NOZORDER | SWP_NOACTIVATE;
  }
  int x = 0, y = 0, width = 0, height = 0;
  if (command == SW_MAXIMIZE && !w->IsChild()) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    x = work.left;
    y = work.top;
    width = work.right - work.left;
    height = work.bottom - work.top;
  }
  if (show == wasVisible && (flags & SWP_NOZORDER) && command != SW_MAXIMIZE) return wasVisible;
  SetWindowPos(window, HWND_TOP, x, y, width, height, flags);
  return wasVisible;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL /*menu*/, DWORD /*exStyle*/) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int frame = WindowFrameWidth(style);
  InflateRect(rect, frame, frame);
  return TRUE;
}

BOOL IsWindowVisible(HWND window) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  return w && IsVisibleLocked(*w);
}

namespace {
// The screen position of the window's client origin.
bool ClientOriginOnScreen(HWND window, POINT& origin) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return false;
  auto top = TopLevelOf(w, &origin);
  if (!top) return false;
  origin.x += top->rect.left;
  origin.y += top->rect.top;
  return true;
}
}  // namespace

BOOL GetWindowRect(HWND window, LPRECT rect) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  POINT origin;
  if (!w || !rect || !ClientOriginOnScreen(window, origin)) return FALSE;
  *rect = RECT{0, 0, w->Width(), w->Height()};
  OffsetRect(rect, origin.x - w->Border(), origin.y - w->Border());
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  auto w = FindWindowRecord(window);
  if (!w || !rect) return FALSE;
  std::lock_guard guard(WindowLock());
  *rect = w->Client();
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !ClientOriginOnScreen(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !ClientOriginOnScreen(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) ClientToScreen(from, &a);
  if (to) ClientToScreen(to, &b);
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELPARAM(WORD(dx), WORD(dy));
}

namespace {
HWND DeepestAt(HWND window, POINT inParent) {
  auto w = FindWindowRecord(window);
  if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, inParent)) return nullptr;
  POINT inside{inParent.x - w->rect.left - w->Border(), inParent.y - w->rect.top - w->Border()};
  // Only a shown child can lie under a point of the window.
  for (const auto& child : ShownChildren(*w))
    if (HWND found = DeepestAt(child->handle, inside)) return found;
  return window;
}
}  // namespace

HWND WindowFromPoint(POINT point) {
  std::lock_guard guard(WindowLock());
  for (HWND top : TopLevelWindows())
    if (HWND found = DeepestAt(top, point)) return found;
  return nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) return FALSE;
    wasDisabled = w->style & WS_DISABLED;
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
  }
  if (!enable) {
    HWND focus = GetFocus();
    if (focus == window || IsChild(window, focus)) SetFocus(nullptr);
  }
  SendMessageW(window, WM_ENABLE, enable, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  auto w = FindWindowRecord(window);
  return w && !(w->style & WS_DISABLED);
}
