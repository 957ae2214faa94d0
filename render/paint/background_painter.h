// The background of a box: its background colour over a rectangle.
#pragma once

#include "platform/gdi/gdi.h"

class ComputedStyle;
class DocumentView;

void PaintBackground(DocumentView& view, const ComputedStyle& style, const RECT& rect);
