// Shapes and lines: FillRect, Rectangle, Ellipse, Polygon, Polyline, lines
// and single pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/raster.h"

using namespace platform;

namespace {

// A brush argument may be a system colour index plus one.
std::shared_ptr<Brush> ResolveBrush(HBRUSH handle) {
  auto value = reinterpret_cast<std::uintptr_t>(handle);
  // A brush argument of 6 therefore means system colour 5. Zero is not in this range and goes to
  // the ordinary lookup.
  if (value > 0 && value <= 31) return LookupGdi<Brush>(GetSysColorBrush(int(value - 1)));
  return LookupGdi<Brush>(handle);
}

// Keeps the edges in the order given, unlike DeviceRect, so an inverted rectangle stays inverted
// and still counts as empty.
RECT ToDevice(const DeviceContext& dc, const RECT& r) {
  return RECT{dc.DeviceX(r.left), dc.DeviceY(r.top), dc.DeviceX(r.right), dc.DeviceY(r.bottom)};
}

POINT ToDevice(const DeviceContext& dc, POINT p) { return POINT{dc.DeviceX(p.x), dc.DeviceY(p.y)}; }

void Outline(DeviceContext& dc, const std::vector<POINT>& points, bool closed) {
  const Pen& pen = *dc.state.pen;
  // Points are already in device coordinates. Writing i + 1 < size() rather than i < size() - 1
  // keeps an empty list from wrapping round to a huge unsigned count.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) DrawLine(dc, points[i], points[i + 1], pen, false);
  if (closed && points.size() > 1) DrawLine(dc, points.back(), points.front(), pen, false);
}

}  // namespace

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = LookupDC(handle);
  auto brush = ResolveBrush(brushHandle);
  if (!dc || !rect || !brush) return 0;
  FillDeviceRect(*dc, ToDevice(*dc, *rect), *brush);
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = LookupDC(handle);
  auto brush = ResolveBrush(brushHandle);
  if (!dc || !rect || !brush) return 0;
  RECT r = ToDevice(*dc, *rect);
  // Without this test an empty rectangle would still be painted: with left and right both 5, the
  // side strips would cover columns 5 and 4.
  if (IsRectEmpty(&r)) return 1;
  // Four strips one pixel thick, all inside the rectangle; they overlap at the corners.
  FillDeviceRect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *brush);
  FillDeviceRect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush);
  FillDeviceRect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, *brush);
  FillDeviceRect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, *brush);
  return 1;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  const bool pen = dc->state.pen->style != PS_NULL;
  // Without a pen the interior reaches one pixel further, as on the device.
  RECT inside = pen ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                    : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
  // The interior goes first so that the outline lies on top. For a rectangle from 0 to 10 the pen
  // runs along 0 and 9 and the brush fills 1 to 8; with a null pen the brush fills 0 to 8.
  FillDeviceRect(*dc, inside, *dc->state.brush);
  if (pen && r.right - r.left >= 1 && r.bottom - r.top >= 1) {
    std::vector<POINT> corners{{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                               {r.left, r.bottom - 1}};
    Outline(*dc, corners, true);
  }
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  const int height = r.bottom - r.top, width = r.right - r.left;
  if (width <= 0 || height <= 0) return TRUE;
  // Pixel centres inside the ellipse inscribed in the rectangle, row by row.
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = width / 2.0, ry = height / 2.0;
  std::vector<std::pair<int, int>> spans(std::size_t(height), {0, 0});
  for (int row = 0; row < height; ++row) {
    // The distance of the row's pixel centres from the middle, scaled so that -1 and 1 are the top
    // and bottom of the ellipse. The max below stops rounding from passing a negative number to
    // sqrt.
    double v = (r.top + row + 0.5 - cy) / ry;
    double half = rx * std::sqrt(std::max(0.0, 1.0 - v * v));
    // The range is half open. In a 4 by 4 ellipse at 0, row 0 has v = -0.75 and half about 1.32,
    // giving from = 1 and to = 3, so pixels 1 and 2; row 1 gives 0 to 4.
    int from = int(std::ceil(cx - half - 0.5)), to = int(std::floor(cx + half - 0.5)) + 1;
    spans[std::size_t(row)] = {std::max(from, int(r.left)), std::min(to, int(r.right))};
  }
  const bool pen = dc->state.pen->style != PS_NULL;
  auto covered = [&](int row, int x) {
    // Rows beyond the ellipse count as uncovered, which makes its whole top and bottom rows part
    // of the outline.
    if (row < 0 || row >= height) return false;
    return x >= spans[std::size_t(row)].first && x < spans[std::size_t(row)].second;
  };
  // A second pass is needed because the edge test looks at the row below as well as the one above,
  // so all spans must be known first.
  for (int row = 0; row < height; ++row) {
    auto [from, to] = spans[std::size_t(row)];
    const int y = r.top + row;
    FillSpan(*dc, y, from, to, *dc->state.brush);
    if (!pen) continue;
    for (int x = from; x < to; ++x) {
      // Testing the rows above and below, not just the two ends, closes the outline where
      // neighbouring rows differ by more than one pixel.
      bool edge = x == from || x == to - 1 || !covered(row - 1, x) || !covered(row + 1, x);
      if (edge) Plot(*dc, x, y, dc->state.pen->color);
    }
  }
  return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  auto dc = LookupDC(handle);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<POINT> p;
  for (int i = 0; i < count; ++i) p.push_back(ToDevice(*dc, points[i]));
  // Alternate fill: pixel centres between pairs of edge crossings.
  int top = p[0].y, bottom = p[0].y;
  for (const POINT& q : p) {
    top = std::min(top, int(q.y));
    bottom = std::max(bottom, int(q.y));
  }
  RECT clip = dc->ClipBox();
  // Only rows inside the clip box are scanned, so a polygon reaching far outside it costs no extra
  // rows.
  top = std::max(top, int(clip.top));
  bottom = std::min(bottom, int(clip.bottom));
  std::vector<double> crossings;
  for (int y = top; y < bottom; ++y) {
    // Corners have whole coordinates, so a line through the pixel centres never touches one, and
    // no corner can be counted twice.
    const double yc = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < p.size(); ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % p.size()];
      // Skips edges with both ends on the same side of the line. That includes horizontal ones, so
      // b.y - a.y below is never zero.
      if ((a.y <= yc) == (b.y <= yc)) continue;
      crossings.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    // A closed shape crosses each line an even number of times, so the sorted crossings pair up.
    // Areas between one pair and the next stay unfilled.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Both ends round the same way, so two shapes sharing an edge neither overlap nor leave a
      // gap there. Crossings at 2.0 and 5.0 fill pixels 2, 3 and 4.
      int from = int(std::ceil(crossings[i] - 0.5)), to = int(std::ceil(crossings[i + 1] - 0.5));
      FillSpan(*dc, y, from, to, *dc->state.brush);
    }
  }
  Outline(*dc, p, true);
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  auto dc = LookupDC(handle);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<POINT> p;
  for (int i = 0; i < count; ++i) p.push_back(ToDevice(*dc, points[i]));
  // The line starts at the first point given, not at the DC's current position, and is left open.
  Outline(*dc, p, false);
  return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.position;
  // The position is kept in logical coordinates, so a viewport change before LineTo also moves the
  // start of the line.
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  DrawLine(*dc, ToDevice(*dc, dc->state.position), ToDevice(*dc, POINT{x, y}), *dc->state.pen, false);
  // The end becomes the next start, so successive calls draw a connected path.
  dc->state.position = POINT{x, y};
  return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto dc = LookupDC(handle);
  if (!dc) return CLR_INVALID;
  Plot(*dc, dc->DeviceX(x), dc->DeviceY(y), ToPixel(color));
  // This is the colour asked for, not one read back; a surface with a colour table may hold only
  // the nearest entry.
  return color;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = LookupDC(handle);
  if (!dc || !dc->Surface()) return CLR_INVALID;
  RECT clip = dc->ClipBox();
  POINT p{dc->DeviceX(x), dc->DeviceY(y)};
  // Bitmap::Get leaves bounds checking to its callers, so this test is what keeps the read inside
  // the surface.
  if (!PtInRect(&clip, p)) return CLR_INVALID;
  return ToColorRef(dc->Surface()->Get(p.x, p.y));
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  // There is no source DC here, so an operation that needs one is refused.
  if (RopUsesSource(rop)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r{x, y, x + width, y + height};
  // A negative size extends left or up: x = 10 with width = -4 covers 6 to 10. The swap is needed
  // because ToDevice does not reorder edges.
  if (width < 0) std::swap(r.left, r.right);
  if (height < 0) std::swap(r.top, r.bottom);
  FillDeviceRect(*dc, ToDevice(*dc, r), *dc->state.brush, rop);
  return TRUE;
}
