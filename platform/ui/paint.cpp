// The paint cycle: invalidation, WM_PAINT, BeginPaint/EndPaint, window DCs.
#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/screen/screen.h"
#include "platform/sys/threads.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

// Adds `rect` (client coordinates) to the window's update area; children
// share it unless the window clips them (or when told).
void InvalidateLocked(const std::shared_ptr<Window>& w, RECT rect, bool erase, int children) {
  if (!IsVisibleLocked(*w)) return;
  RECT client = w->Client();
  if (!IntersectRect(&rect, &rect, &client)) return;
  UnionRect(&w->update, &w->update, &rect);
  w->erase = w->erase || erase;
  HintPaint(w->threadId);
  const bool include = children > 0 || (children == 0 && !(w->style & WS_CLIPCHILDREN));
  if (!include) return;
  for (HWND h : w->children) {
    auto child = FindWindowRecord(h);
    if (!child) continue;
    RECT inChild = rect;
    OffsetRect(&inChild, -child->rect.left - child->Border(), -child->rect.top - child->Border());
    InvalidateLocked(child, inChild, erase, children > 0 ? 1 : 0);
  }
}

void ValidateLocked(const std::shared_ptr<Window>& w, const RECT* rect, bool children) {
  if (!rect) {
    SetRectEmpty(&w->update);
    w->erase = false;
    w->internalPaint = false;
  } else {
    SubtractRect(&w->update, &w->update, rect);
  }
  if (!children) return;
  for (HWND h : w->children) {
    auto child = FindWindowRecord(h);
    if (!child) continue;
    if (!rect) {
      ValidateLocked(child, nullptr, true);
    } else {
      RECT inChild = *rect;
      OffsetRect(&inChild, -child->rect.left - child->Border(), -child->rect.top - child->Border());
      ValidateLocked(child, &inChild, true);
    }
  }
}

bool NeedsPaint(const Window& w) { return !IsRectEmpty(&w.update) || w.internalPaint; }

// The first window of the tree that needs painting, in painting order: a
// parent before its children, and children from the bottom of their
// z-order up, so that a window drawn later lies above one drawn before.
HWND Search(HWND window, DWORD threadId, HWND filter, bool inFilter) {
  auto w = FindWindowRecord(window);
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  inFilter = inFilter || window == filter;
  if (w->threadId == threadId && NeedsPaint(*w) && (!filter || inFilter)) return window;
  for (auto child = w->children.rbegin(); child != w->children.rend(); ++child)
    if (HWND found = Search(*child, threadId, filter, inFilter)) return found;
  return nullptr;
}

// The screen-sized picture behind GetDC(null): measuring and compatible
// objects work on it; drawing there shows nothing.
std::shared_ptr<Bitmap> ScreenScratch() {
  static auto* scratch = new std::shared_ptr<Bitmap>;
  SIZE size = ScreenSize();
  if (!*scratch || (*scratch)->Width() != size.cx || (*scratch)->Height() != size.cy)
    *scratch = Bitmap::Create(size.cx, size.cy, 32, true);
  return *scratch;
}

HDC MakeWindowDC(HWND window, const RECT* paintRect) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return nullptr;
  POINT origin;
  auto top = TopLevelOf(w, &origin);
  if (!top || !top->surface) return nullptr;
  RECT clip = VisibleSurfaceRect(w);
  if (paintRect) {
    RECT r = *paintRect;
    OffsetRect(&r, origin.x, origin.y);
    IntersectRect(&clip, &clip, &r);
  }
  // Only windows over the clip can hide a pixel of it: a page of many
  // controls keeps every one of them as a child, most far off the screen,
  // and each pixel drawn is tested against this list.
  std::vector<RECT> excludes;
  auto exclude = [&](const std::shared_ptr<Window>& other, POINT at) {
    if (!other || !(other->style & WS_VISIBLE)) return;
    RECT r = other->rect;
    OffsetRect(&r, at.x, at.y);
    RECT over;
    if (IntersectRect(&over, &r, &clip)) excludes.push_back(r);
  };
  if (w->style & WS_CLIPCHILDREN)
    for (HWND h : w->children) exclude(FindWindowRecord(h), origin);
  if (w->IsChild() && (w->style & WS_CLIPSIBLINGS)) {
    auto parent = FindWindowRecord(w->parent);
    POINT parentOrigin{origin.x - w->Border() - w->rect.left, origin.y - w->Border() - w->rect.top};
    for (HWND h : parent->children) {
      if (h == window) break;  // only the siblings above this one
      exclude(FindWindowRecord(h), parentOrigin);
    }
  }
  return CreateSurfaceDC(top->surface, origin, clip, std::move(excludes), reinterpret_cast<HANDLE>(window));
}

}  // namespace

HWND WindowNeedingPaint(DWORD threadId, HWND filter) {
  std::lock_guard guard(WindowLock());
  for (HWND top : TopLevelWindows())
    if (HWND found = Search(top, threadId, filter, false)) return found;
  return nullptr;
}

}  // namespace platform

using namespace platform;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  std::lock_guard guard(WindowLock());
  if (!window) {  // every window on the screen
    for (HWND top : TopLevelWindows())
      if (auto w = FindWindowRecord(top)) InvalidateLocked(w, w->Client(), erase, 1);
    return TRUE;
  }
  auto w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  InvalidateLocked(w, rect ? *rect : w->Client(), erase, 0);
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return FALSE;
  ValidateLocked(w, rect, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL /*erase*/) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  return !IsRectEmpty(&w->update);
}

BOOL UpdateWindow(HWND window) {
  std::vector<HWND> children;
  bool paint = false;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) return FALSE;
    paint = NeedsPaint(*w) && IsVisibleLocked(*w);
    children = w->children;
  }
  if (paint) SendMessageW(window, WM_PAINT, 0, 0);
  // Bottom of the z-order first, as the paint messages come.
  for (auto child = children.rbegin(); child != children.rend(); ++child) UpdateWindow(*child);
  return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  if (region) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<HWND> targets;
  {
    std::lock_guard guard(WindowLock());
    if (window) {
      if (!FindWindowRecord(window)) return FALSE;
      targets.push_back(window);
    } else {
      targets = TopLevelWindows();
    }
    const int children = (flags & RDW_ALLCHILDREN) ? 1 : (flags & RDW_NOCHILDREN) ? -1 : 0;
    for (HWND h : targets) {
      auto w = FindWindowRecord(h);
      if (!w) continue;
      if (flags & RDW_INVALIDATE)
        InvalidateLocked(w, rect ? *rect : w->Client(), (flags & RDW_ERASE) != 0, children);
      if (flags & RDW_INTERNALPAINT) {
        w->internalPaint = true;
        HintPaint(w->threadId);
      }
      if (flags & RDW_VALIDATE) ValidateLocked(w, rect, children > 0 || (children == 0 && !(w->style & WS_CLIPCHILDREN)));
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    for (HWND h : targets) UpdateWindow(h);
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  RECT update;
  bool erase;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w || w->threadId != GetCurrentThreadId()) return nullptr;
    update = w->update;
    erase = w->erase;
    SetRectEmpty(&w->update);
    w->erase = false;
    w->internalPaint = false;
  }
  HDC dc = MakeWindowDC(window, &update);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = update;
  if (dc && erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(window, paint->hdc);
  DrawNonClient(window);  // a parent's painting may have covered them
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!window) {
    auto scratch = ScreenScratch();
    return CreateSurfaceDC(scratch, POINT{0, 0}, RECT{0, 0, scratch->Width(), scratch->Height()}, {}, nullptr);
  }
  return MakeWindowDC(window, nullptr);
}

int ReleaseDC(HWND window, HDC dc) {
  auto context = LookupDC(dc);
  if (!context || context->memory || context->window != reinterpret_cast<HANDLE>(window)) return 0;
  DeleteDC(dc);
  if (window) MarkFrameDirty();
  return 1;
}
