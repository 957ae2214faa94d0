// The window that hosts a window view: it shows the view's back buffer,
// owns the scroll offset and the page size, and takes invalidations. The
// shell's browser view window implements it; tests and tools use a
// PageWindow.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

class ViewHost {
 public:
  virtual ~ViewHost() = default;
  virtual HWND GetWindow() = 0;
  // The page size for scrolling; the host resizes the view's back buffer.
  virtual void SetPageSize(std::int32_t width, std::int32_t height) = 0;
  // Repaints the back buffer at the next paint.
  virtual void InvalidateAll() = 0;
  // The visible part of a page rectangle.
  virtual void InvalidatePageRect(const RECT& pageRect) = 0;
  virtual POINT GetScrollOffset() = 0;
  // Clamped to the scroll range; with `redraw` the window shows the new
  // offset, without it only the stored offset changes.
  virtual void SetScrollOffset(POINT offset, bool redraw) = 0;
  // n line steps down (n > 0) or up.
  virtual void ScrollLines(int n) = 0;
  virtual SIZE GetClientSize() = 0;
  // The view is going; the host must not call it any more.
  virtual void DetachView() = 0;
};
