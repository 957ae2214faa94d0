// Scrolling a window's contents: the pixels move inside the surface, the
// children move with them when asked, and the uncovered band is invalidated.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sys/threads.h"
#include "platform/ui/window_manager.h"

using namespace platform;

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN region, LPRECT update,
                   UINT flags) {
  if (region) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return RGN_ERROR;
  }
  // Each child with its place before the scroll: a child that moves
  // another when it is moved (a list box keeping its spinner beside it)
  // must not have that one moved twice.
  std::vector<std::pair<HWND, POINT>> children;
  RECT area, bounds, exposed[2] = {};
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return RGN_ERROR;
    }
    const RECT client = w->Client();
    area = scroll ? *scroll : client;
    bounds = client;
    if (clip) IntersectRect(&bounds, &bounds, clip);
    IntersectRect(&area, &area, &bounds);
    POINT origin;
    auto top = TopLevelOf(w, &origin);
    RECT visible = VisibleSurfaceRect(w);
    // Move the pixels: every destination pixel inside the area takes the
    // pixel dx, dy before it, when that one lies inside the area too.
    if (top && top->surface && !IsRectEmpty(&area)) {
      Bitmap& s = *top->surface;
      RECT target = area;
      OffsetRect(&target, origin.x, origin.y);
      IntersectRect(&target, &target, &visible);
      // Only the visible part is the window's own (and lies on the surface).
      RECT source = area;
      OffsetRect(&source, origin.x, origin.y);
      IntersectRect(&source, &source, &visible);
      const std::size_t width = std::size_t(source.right - source.left);
      std::vector<std::uint32_t> copy(width * std::size_t(source.bottom - source.top));
      for (int y = source.top; y < source.bottom; ++y)
        std::memcpy(&copy[std::size_t(y - source.top) * width], s.Row32(y) + source.left, width * 4);
      for (int y = target.top; y < target.bottom; ++y) {
        const int sy = y - dy;
        if (sy < source.top || sy >= source.bottom) continue;
        for (int x = target.left; x < target.right; ++x) {
          const int sx = x - dx;
          if (sx < source.left || sx >= source.right) continue;
          s.Row32(y)[x] = copy[std::size_t(sy - source.top) * width + std::size_t(sx - source.left)];
        }
      }
    }
    // The bands the move uncovered.
    if (dy > 0) exposed[0] = RECT{area.left, area.top, area.right, std::min<LONG>(area.bottom, area.top + dy)};
    if (dy < 0) exposed[0] = RECT{area.left, std::max<LONG>(area.top, area.bottom + dy), area.right, area.bottom};
    if (dx > 0) exposed[1] = RECT{area.left, area.top, std::min<LONG>(area.right, area.left + dx), area.bottom};
    if (dx < 0) exposed[1] = RECT{std::max<LONG>(area.left, area.right + dx), area.top, area.right, area.bottom};
    if (flags & SW_SCROLLCHILDREN) {
      for (HWND h : w->children) {
        auto child = FindWindowRecord(h);
        RECT overlap;
        if (child && (!scroll || IntersectRect(&overlap, &child->rect, &area))) {
          children.emplace_back(h, POINT{child->rect.left, child->rect.top});
        }
      }
    }
  }
  for (const auto& [h, p] : children) {
    SetWindowPos(h, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT all{0, 0, 0, 0};
  int bands = 0;
  for (const RECT& band : exposed) {
    if (IsRectEmpty(&band)) continue;
    ++bands;
    UnionRect(&all, &all, &band);
    if (flags & SW_INVALIDATE) InvalidateRect(window, &band, (flags & SW_ERASE) != 0);
  }
  if (update) *update = all;
  MarkFrameDirty();
  return bands == 0 ? NULLREGION : bands == 1 ? SIMPLEREGION : COMPLEXREGION;
}
