// Three-dimensional edges, frame controls and the focus rectangle, in the
// system colours.
#include <algorithm>

#include "platform/gdi/raster.h"

using namespace platform;

namespace {

Pixel Sys(int index) { return ToPixel(GetSysColor(index)); }

Brush SolidBrush(Pixel color) {
  Brush brush;
  brush.color = color;
  return brush;
}

void FillLogical(DeviceContext& dc, RECT r, Pixel color) {
  FillDeviceRect(dc, RECT{dc.DeviceX(r.left), dc.DeviceY(r.top), dc.DeviceX(r.right), dc.DeviceY(r.bottom)},
                 SolidBrush(color));
}

// One ring of an edge: the top and left sides in one colour, the bottom and
// right in the other.
void Ring(DeviceContext& dc, RECT& r, Pixel topLeft, Pixel bottomRight, UINT flags) {
  if (IsRectEmpty(&r)) return;
  if (flags & BF_TOP) FillLogical(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  if (flags & BF_LEFT) FillLogical(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  if (flags & BF_BOTTOM) FillLogical(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  if (flags & BF_RIGHT) FillLogical(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

bool DrawEdgeOn(DeviceContext& dc, RECT& rect, UINT edge, UINT flags) {
  RECT r = rect;
  const UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
  const UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
  if (flags & (BF_MONO | BF_FLAT)) {
    Pixel frame = (flags & BF_MONO) ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_3DSHADOW);
    if (outer) Ring(dc, r, frame, frame, flags);
    if (inner) Ring(dc, r, (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE),
                    (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE), flags);
  } else {
    if (outer & BDR_RAISEDOUTER) Ring(dc, r, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW), flags);
    else if (outer & BDR_SUNKENOUTER) Ring(dc, r, Sys(COLOR_3DSHADOW), Sys(COLOR_3DHIGHLIGHT), flags);
    if (inner & BDR_RAISEDINNER) Ring(dc, r, Sys(COLOR_3DHIGHLIGHT), Sys(COLOR_3DSHADOW), flags);
    else if (inner & BDR_SUNKENINNER) Ring(dc, r, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT), flags);
  }
  if ((flags & BF_MIDDLE) && !IsRectEmpty(&r))
    FillLogical(dc, r, (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE));
  if (flags & BF_ADJUST) rect = r;
  return true;
}

void CheckMark(DeviceContext& dc, const RECT& box, Pixel color) {
  // A tick of three pixel rows, scaled to the box.
  const int size = std::min(box.right - box.left, box.bottom - box.top);
  const int x0 = box.left + size / 4, y0 = box.top + size / 2;
  const int arm = std::max(1, size / 4);
  for (int i = 0; i <= arm; ++i)
    for (int t = 0; t < 3; ++t) Plot(dc, dc.DeviceX(x0 + i), dc.DeviceY(y0 + i - 1 + t), color);
  for (int i = 0; i <= 2 * arm; ++i)
    for (int t = 0; t < 3; ++t) Plot(dc, dc.DeviceX(x0 + arm + i), dc.DeviceY(y0 + arm - i - 1 + t), color);
}

// A filled circle with a one-pixel ring.
void Disc(DeviceContext& dc, const RECT& box, Pixel fill, Pixel ring) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  auto inside = [&](int x, int y, double shrink) {
    if (rx - shrink <= 0 || ry - shrink <= 0) return false;
    const double u = (x + 0.5 - cx) / (rx - shrink), v = (y + 0.5 - cy) / (ry - shrink);
    return u * u + v * v <= 1.0;
  };
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (inside(x, y, 0)) Plot(dc, dc.DeviceX(x), dc.DeviceY(y), inside(x, y, 1.0) ? fill : ring);
}

void Arrow(DeviceContext& dc, const RECT& box, UINT direction, Pixel color) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  const int size = std::max(1, std::min(w, h) / 3);
  const int cx = box.left + w / 2, cy = box.top + h / 2;
  for (int i = 0; i < size; ++i) {
    for (int j = -i; j <= i; ++j) {
      int x = cx + j, y = cy - size / 2 + i;  // pointing up
      switch (direction) {
        case DFCS_SCROLLDOWN:
          y = cy + size / 2 - i;
          break;
        case DFCS_SCROLLLEFT:
          x = cx - size / 2 + i;
          y = cy + j;
          break;
        case DFCS_SCROLLRIGHT:
          x = cx + size / 2 - i;
          y = cy + j;
          break;
        default:
          break;
      }
      Plot(dc, dc.DeviceX(x), dc.DeviceY(y), color);
    }
  }
}

}  // namespace

BOOL DrawEdge(HDC handle, LPRECT rect, UINT edge, UINT flags) {
  auto dc = LookupDC(handle);
  if (!dc || !rect) return FALSE;
  return DrawEdgeOn(*dc, *rect, edge, flags) ? TRUE : FALSE;
}

BOOL DrawFrameControl(HDC handle, LPRECT rect, UINT kind, UINT state) {
  auto dc = LookupDC(handle);
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  const bool inactive = state & DFCS_INACTIVE;
  const Pixel mark = inactive ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT);
  if (kind == DFC_BUTTON) {
    const UINT style = state & 0xFF;
    if (style == DFCS_BUTTONPUSH) {
      if (state & (DFCS_PUSHED | DFCS_CHECKED)) DrawEdgeOn(*dc, r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
      else DrawEdgeOn(*dc, r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
      return TRUE;
    }
    // Check boxes and radio buttons are drawn in a square box.
    const int side = std::min(r.right - r.left, r.bottom - r.top);
    RECT box{r.left, r.top + (r.bottom - r.top - side) / 2, r.left + side, 0};
    box.bottom = box.top + side;
    const Pixel face = (inactive || (state & DFCS_PUSHED)) ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW);
    if ((style & DFCS_BUTTONRADIO) == DFCS_BUTTONRADIO) {
      Disc(*dc, box, face, Sys(COLOR_3DSHADOW));
      if (state & DFCS_CHECKED) {
        RECT dot = box;
        InflateRect(&dot, -side * 3 / 10, -side * 3 / 10);
        Disc(*dc, dot, mark, mark);
      }
      return TRUE;
    }
    DrawEdgeOn(*dc, box, EDGE_SUNKEN, (state & DFCS_FLAT) ? BF_RECT | BF_FLAT | BF_ADJUST : BF_RECT | BF_ADJUST);
    FillLogical(*dc, box, face);
    if (state & DFCS_CHECKED) CheckMark(*dc, box, mark);
    return TRUE;
  }
  if (kind == DFC_SCROLL) {
    DrawEdgeOn(*dc, r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    Arrow(*dc, r, state & 0xFF, mark);
    return TRUE;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  auto dc = LookupDC(handle);
  if (!dc || !rect || !dc->Surface()) return FALSE;
  // Every other pixel of the outline is inverted, so drawing it twice
  // removes it again.
  RECT r{dc->DeviceX(rect->left), dc->DeviceY(rect->top), dc->DeviceX(rect->right), dc->DeviceY(rect->bottom)};
  RECT clip = dc->ClipBox();
  Bitmap& to = *dc->Surface();
  auto invert = [&](int x, int y) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    if (dc->HasExcludes() && !dc->Visible(x, y)) return;
    if (((x + y) & 1) == 0) to.Set(x, y, to.Get(x, y) ^ 0xFFFFFF);
  };
  if (IsRectEmpty(&r)) return TRUE;
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 != r.top) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 != r.left) invert(r.right - 1, y);
  }
  return TRUE;
}
