// Inside the platform layer: clipped pixel work in device coordinates.
#pragma once

#include "platform/gdi/device_context.h"

namespace platform {

// The boolean function of a ternary raster operation over pattern, source
// and destination, applied bit by bit.
Pixel ApplyRop3(DWORD rop, Pixel pattern, Pixel source, Pixel destination);
// Whether the operation reads the pattern, the source or the destination.
bool RopUsesPattern(DWORD rop);
bool RopUsesSource(DWORD rop);
bool RopUsesDestination(DWORD rop);

// The brush's colour at a device pixel (patterns are anchored at 0, 0).
Pixel BrushPixel(const DeviceContext& dc, const Brush& brush, int x, int y);

// Draws one device pixel when it lies inside the clip.
void Plot(DeviceContext& dc, int x, int y, Pixel color);
// Fills [x0, x1) of row y with the brush (clipped).
void FillSpan(DeviceContext& dc, int y, int x0, int x1, const Brush& brush);
// Fills a device rectangle with the brush combined by `rop` (clipped).
void FillDeviceRect(DeviceContext& dc, RECT rect, const Brush& brush, DWORD rop = PATCOPY);
// Draws a line with the pen from a to b (device coordinates); the last
// point is drawn only when asked, as LineTo leaves it out.
void DrawLine(DeviceContext& dc, POINT a, POINT b, const Pen& pen, bool includeLast);

}  // namespace platform
