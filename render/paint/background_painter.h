// The background of a box: its background colour over a rectangle, then
// its background picture (the document's decoded style-sheet image),
// placed by background-position and tiled by background-repeat inside the
// rectangle. Background pictures never animate.
#pragma once

#include "platform/gdi/gdi.h"

class AnimatedImage;
class ComputedStyle;
class DocumentView;

void PaintBackground(DocumentView& view, const ComputedStyle& style, const RECT& rect);
void PaintBackgroundImage(HDC dc, AnimatedImage& image, const RECT& rect, const ComputedStyle& style);
