/*
 * Turns fills and lines into single pixels on a device context's surface. A line is stepped point
 * by point, each point widened to a square and sent through Plot, which drops what the clip hides.
 * Fills intersect their rectangle with the clip box first, then either copy whole rows or combine
 * brush and destination pixel by pixel. Both paths do nothing when the context has no surface.
 */
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

// Bits 16 to 23 of rop are a truth table indexed by pattern * 4 + source * 2 + destination. Each
// set entry adds the bits where the inputs match that combination. PATCOPY has table 0xF0, entries
// 4 to 7, which together give back the pattern. The final mask drops the high byte that the
// inversions set.
Pixel ApplyRop3(DWORD rop, Pixel pattern, Pixel source, Pixel destination) {
  const unsigned table = (rop >> 16) & 0xFF;
  Pixel result = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (!(table & (1u << index))) continue;
    Pixel p = (index & 4) ? pattern : ~pattern;
    Pixel s = (index & 2) ? source : ~source;
    Pixel d = (index & 1) ? destination : ~destination;
    result |= p & s & d;
  }
  return result & 0xFFFFFF;
}

namespace {
// The operation's table differs when one input is flipped: then it reads it.
bool Reads(DWORD rop, unsigned bit) {
  const unsigned table = (rop >> 16) & 0xFF;
  for (unsigned index = 0; index < 8; ++index) {
    // With table 0xF0, flipping bit 4 pairs entry 0 (clear) with entry 4 (set), so the pattern is
    // read; flipping bit 2 pairs only equal entries, so the source is not.
    if (((table >> index) & 1) != ((table >> (index ^ bit)) & 1)) return true;
  }
  return false;
}
}  // namespace

bool RopUsesPattern(DWORD rop) { return Reads(rop, 4); }
bool RopUsesSource(DWORD rop) { return Reads(rop, 2); }
bool RopUsesDestination(DWORD rop) { return Reads(rop, 1); }

Pixel BrushPixel(const DeviceContext& dc, const Brush& brush, int x, int y) {
  if (brush.style != BS_PATTERN || !brush.pattern) return brush.color;
  const Bitmap& p = *brush.pattern;
  // The remainder keeps the sign of x: -3 in a pattern 8 wide gives -3, moved up to 5.
  int px = x % p.Width(), py = y % p.Height();
  if (px < 0) px += p.Width();
  if (py < 0) py += p.Height();
  if (p.BitsPerPixel() == 1) {
    // A monochrome pattern takes the DC's colours: 0 bits the text colour,
    // 1 bits the background colour.
    Pixel bit = p.Get(px, py);
    return bit == p.IndexColor(0) ? dc.state.textColor : dc.state.bkColor;
  }
  return p.Get(px, py);
}

void Plot(DeviceContext& dc, int x, int y, Pixel color) {
  Bitmap* surface = dc.Surface();
  if (!surface) return;
  RECT clip = dc.ClipBox();
  if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
  if (dc.HasExcludes() && !dc.Visible(x, y)) return;
  surface->Set(x, y, color);
}

void FillDeviceRect(DeviceContext& dc, RECT rect, const Brush& brush, DWORD rop) {
  Bitmap* surface = dc.Surface();
  // A null brush stops only operations that read the pattern; one that merely inverts the
  // destination still runs.
  if (!surface || (brush.style == BS_NULL && RopUsesPattern(rop))) return;
  RECT clip = dc.ClipBox();
  RECT r;
  if (!IntersectRect(&r, &rect, &clip)) return;
  // Copying rows needs one colour throughout, 32-bit pixels and no excluded areas to step around.
  const bool plain = rop == PATCOPY && !dc.HasExcludes() && surface->BitsPerPixel() == 32 &&
                     brush.style != BS_PATTERN;
  if (plain) {
    // The first row pixel by pixel, the others copied from it.
    std::uint32_t* first = surface->Row32(r.top) + r.left;
    const std::size_t count = static_cast<std::size_t>(r.right - r.left);
    std::fill_n(first, count, brush.color);
    for (int y = r.top + 1; y < r.bottom; ++y) {
      std::memcpy(surface->Row32(y) + r.left, first, count * sizeof(std::uint32_t));
    }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (dc.HasExcludes() && !dc.Visible(x, y)) continue;
      Pixel pattern = BrushPixel(dc, brush, x, y);
      Pixel d = rop == PATCOPY ? 0 : surface->Get(x, y);
      // There is no source here, so an operation that reads one sees 0.
      surface->Set(x, y, rop == PATCOPY ? pattern : ApplyRop3(rop, pattern, 0, d));
    }
  }
}

void FillSpan(DeviceContext& dc, int y, int x0, int x1, const Brush& brush) {
  FillDeviceRect(dc, RECT{x0, y, x1, y + 1}, brush);
}

namespace {

// On and off lengths of the styled pens; the gaps take the background
// colour when the background mode is opaque.
struct Dashes {
  int on;
  int off;
};
Dashes PenDashes(int style) {
  switch (style) {
    case PS_DOT:
      return {1, 1};
    case PS_DASH:
      return {4, 2};
    default:
      return {1, 0};
  }
}

void PlotWide(DeviceContext& dc, int x, int y, int width, Pixel color) {
  if (width <= 1) {
    Plot(dc, x, y, color);
    return;
  }
  // Width 3 covers -1 to 1, width 4 covers -2 to 1: even widths lean up and left.
  const int from = -(width / 2), to = from + width;
  for (int dy = from; dy < to; ++dy)
    for (int dx = from; dx < to; ++dx) Plot(dc, x + dx, y + dy, color);
}

}  // namespace

void DrawLine(DeviceContext& dc, POINT a, POINT b, const Pen& pen, bool includeLast) {
  if (pen.style == PS_NULL) return;
  const Dashes dashes = PenDashes(pen.style);
  const int period = dashes.on + dashes.off;
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // Bresenham's error term, with dy held negative. From (0, 0) to (3, 1) it starts at 2 and visits
  // (1, 0), (2, 1), (3, 1).
  int error = dx + dy;
  for (int step = 0;; ++step) {
    const bool last = x == b.x && y == b.y;
    // When a equals b, this leaves nothing drawn unless the last point is wanted.
    if (last && !includeLast) break;
    // Steps count from 0 in every call, so each line restarts its dashes: PS_DASH draws steps 0 to
    // 3 and gaps 4 and 5.
    const bool on = dashes.off == 0 || step % period < dashes.on;
    if (on) PlotWide(dc, x, y, pen.width, pen.color);
    else if (dc.state.bkMode == OPAQUE) PlotWide(dc, x, y, pen.width, dc.state.bkColor);
    if (last) break;
    // Taken once before both tests, so that one step can move diagonally.
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
}

}  // namespace platform
