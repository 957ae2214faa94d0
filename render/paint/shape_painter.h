// The bullets of list items and the horizontal rule.
#pragma once

#include "platform/gdi/gdi.h"

class ComputedStyle;
class DocumentView;

// disc: a black filled circle; circle: a circle in the DC's pen and brush;
// square: a black filled square; nothing for other types or when the list
// has a marker picture.
void PaintListMarker(DocumentView& view, const ComputedStyle& style, const RECT& rect);
// A rectangle filled and outlined in the element's colour.
void PaintRule(DocumentView& view, const ComputedStyle& style, const RECT& rect);
