// The scrolling of a window over a page larger than its client area: the
// offset of the client area in the page, the page size, the steps of a
// page and a line, and the window's scroll bars kept in step with them.
// Scrolling moves the client area's pixels and the child windows with the
// page and invalidates (with erasing) what comes into view.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

class PageScroller {
 public:
  void Attach(HWND window) { m_window = window; }

  POINT Offset() const { return m_offset; }
  SIZE PageSize() const { return m_size; }
  SIZE PageStep() const { return m_page; }
  SIZE LineStep() const { return m_line; }

  // The page size and the bars' ranges; the offset stays where it was,
  // clamped to the new range. With `redraw` the window is invalidated.
  void SetScrollSize(std::int32_t width, std::int32_t height, bool redraw);
  void SetPageStep(SIZE step) { m_page = step; }
  void SetLineStep(SIZE step) { m_line = step; }
  // Moves the offset (clamped) without moving pixels; the children move
  // with it. With `redraw` the window is invalidated.
  void SetScrollOffset(std::int32_t x, std::int32_t y, bool redraw);

  // A scroll request (SB_LINEUP ... SB_BOTTOM, SB_THUMBTRACK and
  // SB_THUMBPOSITION from the bar's track position) on SB_HORZ or SB_VERT.
  // Answers whether the offset moved.
  bool DoScroll(int bar, int code);
  // Scrolls one axis to `position`, clamped; answers whether it moved.
  bool ScrollTo(int bar, std::int64_t position);

  // The client area has a new size: the bars' page lengths follow and the
  // offset is clamped to the range that is left.
  void OnSize();

 private:
  SIZE ClientSize() const;
  std::int32_t MaxOffset(int bar) const;
  void UpdateBar(int bar, UINT mask, bool redraw);
  void MoveChildren(std::int32_t dx, std::int32_t dy);

  HWND m_window = nullptr;
  POINT m_offset{0, 0};
  SIZE m_size{0, 0};
  SIZE m_page{0, 0};
  SIZE m_line{0, 0};
};
