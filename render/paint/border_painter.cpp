/*
 * Draws the four sides of a border, each in its own style and colour. PaintBorders turns the box
 * and its widths into an outer and an inner edge and calls PaintBorderSide for each side, which
 * picks the shades of the 3D styles or branches to the dashed and double painters. Both edges are
 * inclusive pixel positions, unlike the usual half-open rectangles, so additions of one appear
 * wherever a thickness or a fill is computed. Drawing holds the pen and brush while a side or a
 * part of it is drawn.
 */
#include "render/paint/border_painter.h"

#include <algorithm>
#include <array>

#include "render/document_view.h"
#include "render/paint/solid_tools.h"
#include "render/paint/text_painter.h"
#include "render/style_values.h"

namespace {

enum BorderStyle { kNone = 0, kHidden, kDotted, kDashed, kSolid, kDouble, kGroove, kRidge, kInset, kOutset };

// Mixes three parts of weighted luma with one part of the plain mean, in integers from 0 to 255:
// white gives (255 * 3 + 255) * 25 / 100 = 255.
int Brightness(std::uint32_t c) {
  const int r = int(c >> 16) & 0xFF;
  const int g = int(c >> 8) & 0xFF;
  const int b = int(c) & 0xFF;
  const int luma = 299 * r + 587 * g + 114 * b;
  return (luma / 1000 * 3 + (r + g + b) / 3) * 25 / 100;
}

// Moves each component by factor percent of its distance to 255 or to 0, so no component can leave
// its byte while factor is within 0 to 100. A component of 128 becomes 191 when lightened by 50
// and 90 when darkened by 30.
std::uint32_t Shade(std::uint32_t c, int factor, bool light) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int component = int(c >> shift) & 0xFF;
    const int shaded = light ? component + (255 - component) * factor / 100 : component - component * factor / 100;
    out |= std::uint32_t(shaded) << shift;
  }
  return out;
}

bool Vertical(BorderSide side) { return side == BorderSide::kLeft || side == BorderSide::kRight; }

// The side's mitred shape between the outer and the inner edge.
std::array<POINT, 4> SideShape(BorderSide side, const RECT& outer, const RECT& inner) {
  // Neighbouring sides use the same outer and inner corner points, so they meet along the diagonal
  // between them.
  switch (side) {
    case BorderSide::kLeft:
      return {{{inner.left, inner.top}, {inner.left, inner.bottom}, {outer.left, outer.bottom}, {outer.left, outer.top}}};
    case BorderSide::kTop:
      return {{{inner.left, inner.top}, {inner.right, inner.top}, {outer.right, outer.top}, {outer.left, outer.top}}};
    case BorderSide::kRight:
      return {{{inner.right, inner.top},
               {inner.right, inner.bottom},
               {outer.right, outer.bottom},
               {outer.right, outer.top}}};
    case BorderSide::kBottom:
      break;
  }
  return {{{inner.left, inner.bottom}, {inner.right, inner.bottom}, {outer.right, outer.bottom}, {outer.left, outer.bottom}}};
}

// Whether the outer and inner edge of the side coincide (or cross).
bool IsThin(BorderSide side, const RECT& outer, const RECT& inner) {
  // A side one pixel wide has its inner edge on its outer edge, because both are inclusive; a side
  // of width 0 has it one pixel further out.
  switch (side) {
    case BorderSide::kLeft: return inner.left <= outer.left;
    case BorderSide::kTop: return inner.top <= outer.top;
    case BorderSide::kRight: return inner.right >= outer.right;
    case BorderSide::kBottom: break;
  }
  return inner.bottom >= outer.bottom;
}

// Keeps the pen and brush selected for its own lifetime, so the DC gets its former tools back when
// the object goes out of scope.
class Drawing {
 public:
  Drawing(HDC dc, std::uint32_t colour, int penStyle = PS_SOLID) : m_dc(dc), m_tools(dc, ColorRefOf(colour), penStyle) {}

  // A line along the side's edge of `edge`, one pixel longer at its end,
  // never past the border box (`outer`, inclusive).
  void LineAlong(BorderSide side, const RECT& edge, const RECT& outer) const {
    switch (side) {
      case BorderSide::kLeft:
      case BorderSide::kRight: {
        const LONG x = side == BorderSide::kLeft ? edge.left : edge.right;
        // A neighbouring side of width 0 puts the inner edge one pixel outside the border box; the
        // limits at both ends keep the line from running out there.
        MoveToEx(m_dc, x, std::max(edge.top, outer.top), nullptr);
        // LineTo leaves out its end point, so the extra one is what paints the last pixel.
        LineTo(m_dc, x, std::min(edge.bottom, outer.bottom) + 1);
        break;
      }
      case BorderSide::kTop:
      case BorderSide::kBottom: {
        const LONG y = side == BorderSide::kTop ? edge.top : edge.bottom;
        MoveToEx(m_dc, std::max(edge.left, outer.left), y, nullptr);
        LineTo(m_dc, std::min(edge.right, outer.right) + 1, y);
        break;
      }
    }
  }
  void Shape(BorderSide side, const RECT& outer, const RECT& inner) const {
    // The mitred shape would collapse here, so the side becomes a plain line.
    if (IsThin(side, outer, inner)) return LineAlong(side, inner, outer);
    const std::array<POINT, 4> points = SideShape(side, outer, inner);
    Polygon(m_dc, points.data(), 4);
  }
  void Fill(const RECT& rect) const { FillRect(m_dc, &rect, m_tools.Brush()); }

 private:
  HDC m_dc;
  SolidTools m_tools;
};

void PaintDouble(HDC dc, const RECT& inner, const RECT& outer, std::uint32_t colour, BorderSide side) {
  Drawing drawing(dc, colour);
  if (IsThin(side, outer, inner)) return drawing.LineAlong(side, inner, outer);
  // Thirds of every side's thickness, so the corner joints shrink too.
  const LONG left = (inner.left - outer.left + 1) / 3;
  const LONG top = (inner.top - outer.top + 1) / 3;
  const LONG right = (outer.right - inner.right + 1) / 3;
  const LONG bottom = (outer.bottom - inner.bottom + 1) / 3;
  const LONG third = Vertical(side) ? (side == BorderSide::kLeft ? left : right)
                                    : (side == BorderSide::kTop ? top : bottom);
  // The two bands are each a third thick, counted inclusively, hence the corrections by one. For a
  // left side from 0 to 8 the outer band covers 0 to 2 and the inner one 6 to 8.
  const RECT outerThirdInside{outer.left + left - 1, outer.top + top - 1, outer.right - right + 1,
                              outer.bottom - bottom + 1};
  const RECT innerThirdOutside{inner.left - left + 1, inner.top - top + 1, inner.right + right - 1,
                               inner.bottom + bottom - 1};
  // Sides under 9 pixels get a one-pixel line on each edge instead of bands, so a side of 6 paints
  // pixels 0 and 5 and leaves 4 open.
  if (third < 3) {
    drawing.LineAlong(side, outer, outer);
    drawing.LineAlong(side, inner, outer);
    return;
  }
  drawing.Shape(side, outer, outerThirdInside);
  drawing.Shape(side, innerThirdOutside, inner);
}

void PaintDashes(HDC dc, const RECT& inner, const RECT& outer, std::uint32_t colour, BorderSide side, int factor) {
  RECT band = outer;  // inclusive pixel positions
  switch (side) {
    case BorderSide::kLeft: band.right = inner.left; break;
    case BorderSide::kTop: band.bottom = inner.top; break;
    case BorderSide::kRight: band.left = inner.right; break;
    case BorderSide::kBottom: band.top = inner.bottom; break;
  }
  const bool vertical = Vertical(side);
  const std::int64_t thickness = std::max<std::int64_t>(
      1, vertical ? std::int64_t(band.right) - band.left + 1 : std::int64_t(band.bottom) - band.top + 1);
  const std::int64_t length =
      vertical ? std::int64_t(band.bottom) - band.top + 1 : std::int64_t(band.right) - band.left + 1;
  std::int64_t gap = thickness;
  std::int64_t dash = factor * thickness;
  // When two dashes and a gap do not fit, the side is split into thirds and the first dash takes
  // the remainder. A length of 10 gives a gap of 3 and a dash of 4, so the second dash starts at 7
  // and is cut at the end.
  if (gap + 2 * dash > length && length > 3) {
    gap = length / 3;
    dash = length - 2 * (length / 3);
  } else {
    const float n = float(length - dash) / float(gap + dash);
    gap = n > 0 ? std::int64_t((float(length) - float(dash) * n - float(dash)) / n) : 0;
  }
  // A one-pixel side with room for its dashes still has dash equal to factor and is drawn as a
  // single line with a dotted or dashed pen.
  if (dash == factor) {
    Drawing drawing(dc, colour, factor == 1 ? PS_DOT : PS_DASH);
    drawing.LineAlong(vertical ? BorderSide::kLeft : BorderSide::kTop, band, band);
    return;
  }
  Drawing drawing(dc, colour);
  const std::int64_t start = vertical ? band.top : band.left;
  const std::int64_t end = vertical ? std::int64_t(band.bottom) + 1 : std::int64_t(band.right) + 1;
  // Only the dashes inside the clip box are drawn: a long side has many.
  RECT clip{0, 0, 0, 0};
  std::int64_t from = start;
  std::int64_t to = end;
  // If the clip box cannot be read, the whole side is drawn.
  if (GetClipBox(dc, &clip) != 0) {
    from = std::max(from, std::int64_t(vertical ? clip.top : clip.left));
    to = std::min(to, std::int64_t(vertical ? clip.bottom : clip.right));
  }
  // The dash is at least 1 in both branches above, so the step is positive and the loop ends.
  const std::int64_t step = dash + gap;
  // Starting a whole number of steps from the side's start keeps the pattern in place when only a
  // part is repainted. With a step of 8 and the clip beginning 50 pixels in, the first dash starts
  // at 48.
  for (std::int64_t position = start + std::max<std::int64_t>(0, (from - start) / step) * step;
       position < end && position < to; position += step) {
    const std::int64_t stop = std::min(position + dash, end);
    // FillRect leaves out the right and bottom edges, so the inclusive band needs one more across
    // its thickness, while stop is already exclusive.
    const RECT piece = vertical ? RECT{band.left, LONG(position), band.right + 1, LONG(stop)}
                                : RECT{LONG(position), band.top, LONG(stop), band.bottom + 1};
    drawing.Fill(piece);
  }
}

// A side without a colour value of its own takes the element's text colour. The caller must check
// the flag first, since a transparent side also gets that colour back.
std::uint32_t SideColour(const ComputedStyle& style, CssPropertyId id, bool& transparent) {
  const CssValue* value = style.GetValue(id);
  transparent = value != nullptr && value->m_kind == CssKind::kTransparent;
  if (value != nullptr && value->m_kind == CssKind::kColor) return static_cast<std::uint32_t>(value->m_int);
  return style.GetColor();
}

}  // namespace

// The reference sets how strong the shading is and only colour is shaded. Dark references use 30
// and 50 percent, bright ones 45 and 70, and those between slide with the brightness: 51 gives 33
// and 54.
BorderShades Get3DShades(std::uint32_t reference, std::uint32_t colour) {
  const int b = Brightness(reference);
  int dark;
  int light;
  if (b < 51) {
    dark = 30;
    light = 50;
    // Darkening black by a percentage leaves it black, so a grey stands in and both shades stay
    // visible: 0x60 darkens to 68 and lightens to 175.
    if (Brightness(colour) == 0) colour = 0x606060;
  } else if (b > 204) {
    dark = 45;
    light = 70;
    if (Brightness(colour) == 254) colour = 0xC0C0C0;
  } else {
    dark = 30 + b * 15 / 255;
    light = 50 + b * 20 / 255;
  }
  return BorderShades{Shade(colour, dark, false), Shade(colour, light, true)};
}

void PaintBorderSide(HDC dc, const RECT& inner, const RECT& outer, int borderStyle, std::uint32_t colour,
                     std::uint32_t reference, BorderSide side) {
  switch (borderStyle) {
    case kNone:
    case kHidden:
      return;
    case kGroove:
    case kRidge:
    case kInset:
    case kOutset: {
      const BorderShades shades = Get3DShades(reference, colour);
      const bool leftOrTop = side == BorderSide::kLeft || side == BorderSide::kTop;
      const bool raised = borderStyle == kRidge || borderStyle == kOutset;
      // Raised styles are light on the left and top and dark on the right and bottom, and sunken
      // ones the reverse. Ridge is drawn exactly like outset, and groove like inset.
      colour = leftOrTop == raised ? shades.light : shades.dark;
      break;
    }
    case kDotted:
      return PaintDashes(dc, inner, outer, colour, side, 1);
    case kDashed:
      return PaintDashes(dc, inner, outer, colour, side, 3);
    case kDouble:
      return PaintDouble(dc, inner, outer, colour, side);
    default:
      break;
  }
  // Solid, the 3D styles and unknown style numbers end here. The temporary keeps its tools
  // selected until the shape is drawn.
  Drawing(dc, colour).Shape(side, outer, inner);
}

void PaintBorders(DocumentView& view, const ComputedStyle& style, const RECT& borderRect, const BoxEdges& widths) {
  HDC dc = view.GetMemoryDC();
  if (dc == nullptr) return;
  // Without a background colour of its own, the box is shaded as if it stood on white.
  const std::uint32_t reference = style.GetBackgroundKind() == 2 ? style.GetBackgroundColor() : 0xFFFFFF;
  const RECT outer{borderRect.left, borderRect.top, borderRect.right - 1, borderRect.bottom - 1};
  // The inner edge is the innermost pixel that still belongs to each side. A box from 0 to 100
  // with widths of 3 has outer columns 0 and 99 and inner columns 2 and 97.
  const RECT inner{borderRect.left + widths.left - 1, borderRect.top + widths.top - 1, borderRect.right - widths.right,
                   borderRect.bottom - widths.bottom};
  struct Side {
    BorderSide side;
    std::int32_t width;
    CssPropertyId colour;
    CssPropertyId style;
  };
  const Side sides[] = {{BorderSide::kLeft, widths.left, kBorderLeftColor, kBorderLeftStyle},
                        {BorderSide::kTop, widths.top, kBorderTopColor, kBorderTopStyle},
                        {BorderSide::kRight, widths.right, kBorderRightColor, kBorderRightStyle},
                        {BorderSide::kBottom, widths.bottom, kBorderBottomColor, kBorderBottomStyle}};
  // Sides overlap in the corner pixels, so the order of the table decides which colour stays
  // there: the later side wins.
  for (const Side& side : sides) {
    bool transparent = false;
    const std::uint32_t colour = SideColour(style, side.colour, transparent);
    if (transparent || side.width <= 0) continue;
    PaintBorderSide(dc, inner, outer, StyleKeyword(style, side.style, kNone), colour, reference, side.side);
  }
}
