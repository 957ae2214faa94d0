// The four border sides of a box with their styles: solid, double, dotted,
// dashed, and the 3D styles (groove, ridge, inset, outset) in shades of the
// side's colour.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "render/render_box.h"

class ComputedStyle;
class DocumentView;

enum class BorderSide { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

struct BorderShades {
  std::uint32_t dark = 0;   // 0xRRGGBB
  std::uint32_t light = 0;
};

// Draws left, top, right and bottom around `borderRect` with the given
// widths; a side whose colour is transparent or whose width is not
// positive is skipped.
void PaintBorders(DocumentView& view, const ComputedStyle& style, const RECT& borderRect, const BoxEdges& widths);
// One side between the outer and the inner edge (pixel positions).
void PaintBorderSide(HDC dc, const RECT& inner, const RECT& outer, int borderStyle, std::uint32_t colour,
                     std::uint32_t reference, BorderSide side);
// The dark and light shades of `colour` against the brightness of `reference`.
BorderShades Get3DShades(std::uint32_t reference, std::uint32_t colour);
