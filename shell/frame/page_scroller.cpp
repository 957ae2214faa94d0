/*
 * Keeps one offset into the page and moves the window's contents to match, by two paths. ScrollTo
 * shifts pixels and children together through ScrollWindowEx; SetScrollOffset sets both axes,
 * moves the children itself and leaves the pixels to a repaint. DoScroll turns a bar request into
 * a position for ScrollTo, while SetScrollSize and OnSize update the bars first and then clamp
 * through SetScrollOffset. The client size is read anew from the window when needed, since a bar
 * that shows or hides alters it.
 */
#include "shell/frame/page_scroller.h"

#include <algorithm>

#include "platform/ui/windows.h"

namespace {

constexpr UINT kScrollFlags = SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE;

std::int32_t Along(const SIZE& size, int bar) { return bar == SB_VERT ? size.cy : size.cx; }

}  // namespace

SIZE PageScroller::ClientSize() const {
  RECT client{0, 0, 0, 0};
  GetClientRect(m_window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

std::int32_t PageScroller::MaxOffset(int bar) const {
  // A page that fits gives 0, not a negative value, which also keeps the bounds valid for
  // std::clamp: 400 high in a client area of 100 leaves 300, 80 high leaves 0.
  return std::max<std::int32_t>(0, Along(m_size, bar) - Along(ClientSize(), bar));
}

void PageScroller::UpdateBar(int bar, UINT mask, bool redraw) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  info.nMin = 0;
  // nMax is inclusive: a page of 400 runs from 0 to 399, and with nPage 100 the bar's last
  // position is 399 - 100 + 1 = 300, the same as MaxOffset.
  info.nMax = Along(m_size, bar) - 1;
  info.nPage = static_cast<UINT>(std::max<std::int32_t>(0, Along(ClientSize(), bar)));
  info.nPos = bar == SB_VERT ? m_offset.y : m_offset.x;
  SetScrollInfo(m_window, bar, &info, redraw ? TRUE : FALSE);
}

void PageScroller::MoveChildren(std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return;
  for (HWND child = GetWindow(m_window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT at{rect.left, rect.top};
    ScreenToClient(m_window, &at);
    SetWindowPos(child, nullptr, at.x + dx, at.y + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void PageScroller::SetScrollSize(std::int32_t width, std::int32_t height, bool redraw) {
  m_size = SIZE{std::max(width, 0), std::max(height, 0)};
  // Showing or hiding a bar changes the client area, so the ranges are set
  // before the offset is clamped.
  UpdateBar(SB_HORZ, SIF_RANGE | SIF_PAGE, redraw);
  UpdateBar(SB_VERT, SIF_RANGE | SIF_PAGE, redraw);
  SetScrollOffset(m_offset.x, m_offset.y, false);
  if (redraw) InvalidateRect(m_window, nullptr, TRUE);
}

void PageScroller::SetScrollOffset(std::int32_t x, std::int32_t y, bool redraw) {
  const POINT old = m_offset;
  m_offset.x = std::clamp(x, 0, MaxOffset(SB_HORZ));
  m_offset.y = std::clamp(y, 0, MaxOffset(SB_VERT));
  UpdateBar(SB_HORZ, SIF_POS, redraw);
  UpdateBar(SB_VERT, SIF_POS, redraw);
  // Old minus new, since the content moves against the offset: going from 100 to 60 puts the
  // children 40 lower.
  MoveChildren(old.x - m_offset.x, old.y - m_offset.y);
  if (redraw) InvalidateRect(m_window, nullptr, TRUE);
}

bool PageScroller::DoScroll(int bar, int code) {
  // 64 bits, so that adding a step cannot overflow before ScrollTo clamps the sum.
  const std::int64_t offset = bar == SB_VERT ? m_offset.y : m_offset.x;
  const std::int64_t line = Along(m_line, bar);
  const std::int64_t page = Along(m_page, bar);
  switch (code) {
    case SB_LINEUP:
      return ScrollTo(bar, offset - line);
    case SB_LINEDOWN:
      return ScrollTo(bar, offset + line);
    case SB_PAGEUP:
      return ScrollTo(bar, offset - page);
    case SB_PAGEDOWN:
      return ScrollTo(bar, offset + page);
    case SB_TOP:
      return ScrollTo(bar, 0);
    case SB_BOTTOM:
      return ScrollTo(bar, MaxOffset(bar));
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The track position is read from the bar: the message's 16 bits
      // cannot carry positions on long pages.
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      return GetScrollInfo(m_window, bar, &info) && ScrollTo(bar, info.nTrackPos);
    }
    default:
      return false;
  }
}

bool PageScroller::ScrollTo(int bar, std::int64_t position) {
  LONG& offset = bar == SB_VERT ? m_offset.y : m_offset.x;
  const std::int32_t target = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, MaxOffset(bar)));
  const std::int32_t delta = offset - target;
  if (delta == 0) return false;
  offset = target;
  SetScrollPos(m_window, bar, target, TRUE);
  if (bar == SB_VERT) {
    ScrollWindowEx(m_window, 0, delta, nullptr, nullptr, nullptr, nullptr, kScrollFlags);
  } else {
    ScrollWindowEx(m_window, delta, 0, nullptr, nullptr, nullptr, nullptr, kScrollFlags);
  }
  return true;
}

void PageScroller::OnSize() {
  if (m_window == nullptr) return;
  UpdateBar(SB_HORZ, SIF_PAGE, true);
  UpdateBar(SB_VERT, SIF_PAGE, true);
  // A larger client area can leave the offset too far down: at 250 on a page of 400, growing from
  // 100 to 300 lowers the limit to 100. The children move but the pixels do not, so repainting is
  // left to the caller.
  SetScrollOffset(m_offset.x, m_offset.y, false);
}
