// Inside the platform layer: the stock objects, made once and never deleted.
#pragma once

#include "platform/gdi/gdi.h"

namespace platform {

HGDIOBJ StockBitmapHandle();  // the 1x1 monochrome bitmap of a new memory DC
HGDIOBJ DefaultFontHandle();

}  // namespace platform
