/*
 * Paints a box's background into the view's memory DC. PaintBackground takes the colour and
 * picture from the style, fills the colour first and passes the picture to PaintBackgroundImage,
 * which works out where one anchor tile lies and limits the work to the clip box. Tiler then draws
 * a few tiles from the picture and fills the remaining area by copying pixels already in the DC.
 * Positions stay in 64 bits until they are handed to the drawing calls.
 */
#include "render/paint/background_painter.h"

#include <algorithm>
#include <limits>

#include "markup/document/document.h"
#include "render/document_view.h"
#include "render/image/animated_image.h"
#include "render/paint/text_painter.h"
#include "style/computed_style.h"

namespace {

enum Repeat { kRepeat = 0, kRepeatX = 1, kRepeatY = 2, kNoRepeat = 3 };

// The offset of the picture in a rectangle side of `extent` for one
// position value (a percentage places the picture's point at the
// rectangle's point; a length converts at the DC's resolution).
std::int64_t Offset(HDC dc, const CssValue* value, double fallback, std::int64_t extent, std::int64_t size) {
  if (value != nullptr && value->m_kind != CssKind::kPercentage) return value->ToPixels(GetDeviceCaps(dc, LOGPIXELSY));
  const double f = value != nullptr ? std::clamp(value->m_number * 0.01, 0.0, 1.0) : fallback;
  // At 50% in a side of 200, a picture of 50 lands at 100 - 25 = 75. A picture larger than the
  // side gets a negative offset, and the clip set by PaintBackgroundImage cuts off what sticks
  // out.
  return static_cast<std::int64_t>(double(extent) * f - double(size) * f);
}

// The first grid line (anchor + k * step) at or after `at`.
std::int64_t FirstBoundary(std::int64_t anchor, std::int64_t step, std::int64_t at) {
  // Division truncates toward zero, so k already fits when at lies before the anchor and may be
  // one short after it. With anchor 10 and step 30, at = 25 gives k = 0 and moves on to 40, while
  // at = -25 gives k = -1 and stays at -20. The step must not be zero.
  std::int64_t k = (at - anchor) / step;
  if (anchor + k * step < at) ++k;
  return anchor + k * step;
}

// Clamping keeps a far-off edge on its own side; a plain cast could wrap it round to the other.
LONG Edge(std::int64_t v) {
  return LONG(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

struct Tiler {
  HDC dc;
  AnimatedImage& image;
  std::int64_t w;
  std::int64_t h;

  void Tile(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, std::int64_t sx,
            std::int64_t sy) {
    if (left >= right || top >= bottom) return;
    image.DrawTile(dc, RECT{Edge(left), Edge(top), Edge(right), Edge(bottom)}, std::int32_t(sx), std::int32_t(sy));
  }

  // One row of tiles anchored at x, over rows [top, bottom) with the
  // picture's rows from sy, across the columns [from, to).
  void Row(std::int64_t x, std::int64_t top, std::int64_t bottom, std::int64_t sy, std::int64_t from,
           std::int64_t to) {
    if (from >= to || top >= bottom) return;
    // The piece before m shows the end of the tile that starts at m - w. With x = 10, w = 30 and
    // from = 0, m is 10 and the piece covers 0 to 10 from picture column 20 on. When from is
    // itself a boundary the piece is empty and Tile drops it.
    const std::int64_t m = FirstBoundary(x, w, from);
    Tile(from, top, std::min(m, to), bottom, from - (m - w), sy);
    if (m >= to) return;
    Tile(m, top, std::min(m + w, to), bottom, 0, sy);
    // At each step t equals m + c, so the c columns copied from m are already painted. Doubling
    // both keeps that true and covers 100 tiles in 7 copies.
    for (std::int64_t t = m + w, c = w; t < to; t += c, c *= 2)
      BitBlt(dc, int(t), int(top), int(std::min(c, to - t)), int(bottom - top), dc, int(m), int(top), SRCCOPY);
  }

  // Rows anchored at y over [from, to), each a row across [left, right).
  void Rows(std::int64_t x, std::int64_t y, std::int64_t from, std::int64_t to, std::int64_t left,
            std::int64_t right) {
    if (from >= to || left >= right) return;
    const std::int64_t m = FirstBoundary(y, h, from);
    Row(x, from, std::min(m, to), from - (m - h), left, right);
    if (m >= to) return;
    Row(x, m, std::min(m + h, to), 0, left, right);
    // Finished rows are copied downward with the same doubling, at their full width.
    for (std::int64_t t = m + h, c = h; t < to; t += c, c *= 2)
      BitBlt(dc, int(left), int(t), int(right - left), int(std::min(c, to - t)), dc, int(left), int(m), SRCCOPY);
  }
};

}  // namespace

void PaintBackground(DocumentView& view, const ComputedStyle& style, const RECT& rect) {
  HDC dc = view.GetMemoryDC();
  if (dc == nullptr) return;
  const CssValue* color = style.GetValue(kBackgroundColor);
  if (color != nullptr && color->m_kind == CssKind::kColor) {
    HBRUSH brush = CreateSolidBrush(ColorRefOf(static_cast<std::uint32_t>(color->m_int)));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
  const CssValue* url = style.GetValue(kBackgroundImage);
  if (url == nullptr || !CssKind::IsUri(url->m_kind) || url->m_text.empty()) return;
  // The cast gives null for a picture of another type as well as for none, and then only the
  // colour is painted.
  if (auto* image = dynamic_cast<AnimatedImage*>(view.GetDocument().FindImage(url->m_text)))
    PaintBackgroundImage(dc, *image, rect, style);
}

void PaintBackgroundImage(HDC dc, AnimatedImage& image, const RECT& rect, const ComputedStyle& style) {
  const std::int64_t w = image.GetDisplayWidth();
  const std::int64_t h = image.GetDisplayHeight();
  // A picture without area would never fill a row.
  if (!image.HasFrames() || w <= 0 || h <= 0) return;
  const CssValue* position = style.GetValue(kBackgroundPosition);
  const CssValue* second = position != nullptr ? position->m_next.get() : nullptr;
  const std::int64_t x = rect.left + Offset(dc, position, 0.0, std::int64_t(rect.right) - rect.left, w);
  const std::int64_t y = rect.top + Offset(dc, second, 0.5, std::int64_t(rect.bottom) - rect.top, h);
  const CssValue* repeatValue = style.GetValue(kBackgroundRepeat);
  const int repeat = repeatValue != nullptr && repeatValue->m_kind == CssKind::kInteger ? repeatValue->m_int : kRepeat;

  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  RECT clip;
  // Repeated tiles are laid only across the clip box, but their anchor comes from the whole
  // rectangle, so a partial repaint lines up with what is already there.
  if (GetClipBox(dc, &clip) != NULLREGION && clip.left < clip.right && clip.top < clip.bottom) {
    Tiler tiler{dc, image, w, h};
    switch (repeat) {
      case kRepeatX:
        tiler.Row(x, y, std::min<std::int64_t>(y + h, rect.bottom), 0, clip.left, clip.right);
        break;
      case kRepeatY:
        // The left limit is the anchor itself, so Row finds no partial piece and draws a single
        // column of tiles.
        tiler.Rows(x, y, clip.top, clip.bottom, x, std::min<std::int64_t>(x + w, rect.right));
        break;
      case kNoRepeat:
        tiler.Tile(x, y, std::min<std::int64_t>(x + w, rect.right), std::min<std::int64_t>(y + h, rect.bottom), 0, 0);
        break;
      default:
        tiler.Rows(x, y, clip.top, clip.bottom, clip.left, clip.right);
        break;
    }
  }
  RestoreDC(dc, saved);
}
