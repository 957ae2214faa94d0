/*
 * Draws list bullets and horizontal rules as plain GDI shapes in the view's memory DC, picking the
 * bullet from the style's list keyword.
 */
#include "render/paint/shape_painter.h"

#include "render/document_view.h"
#include "render/paint/solid_tools.h"
#include "render/paint/text_painter.h"
#include "render/style_values.h"

namespace {

constexpr int kDisc = 0;
constexpr int kCircle = 1;
constexpr int kSquare = 2;

}  // namespace

void PaintListMarker(DocumentView& view, const ComputedStyle& style, const RECT& rect) {
  HDC dc = view.GetMemoryDC();
  const CssValue* image = style.GetValue(kListStyleImage);
  if (dc == nullptr || (image != nullptr && CssKind::IsUri(image->m_kind))) return;
  // The fallback -1 matches no case, so a style without a list type draws nothing.
  switch (StyleKeyword(style, kListStyleType, -1)) {
    case kDisc: {
      // The shape is outlined with the pen and filled with the brush, so both must be black for a
      // solid bullet. They are released at the end of the case.
      SolidTools black(dc, 0);
      Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
      break;
    }
    case kCircle:
      Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
      break;
    case kSquare: {
      SolidTools black(dc, 0);
      Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
      break;
    }
    default:
      break;
  }
}

void PaintRule(DocumentView& view, const ComputedStyle& style, const RECT& rect) {
  HDC dc = view.GetMemoryDC();
  if (dc == nullptr) return;
  SolidTools colour(dc, ColorRefOf(style.GetColor()));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}
