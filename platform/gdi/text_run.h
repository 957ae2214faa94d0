// Inside the platform layer: measuring and drawing one run of UTF-16 text
// in a DC's selected font.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/font_face.h"

namespace platform {

FontFace& SelectedFace(DeviceContext& dc);
// Decodes the code point at text[i] and how many units it takes (1 or 2).
char32_t CodePointAt(const WCHAR* text, int length, int i, int& units);
// Width of the run; `cumulative` (when given) gets the width after each unit.
int MeasureRun(FontFace& face, const WCHAR* text, int length, int* cumulative);
// Draws the run with its cell's top-left at the logical point (x, y), in the
// text colour, clipped to `clip` (device coordinates) and the DC's clip.
// `dx` (when given) holds each unit's advance.
void DrawRun(DeviceContext& dc, FontFace& face, int x, int y, const WCHAR* text, int length, const int* dx,
             const RECT* clip);

}  // namespace platform
