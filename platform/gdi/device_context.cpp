// Device contexts: creation, the selected objects, saved states, the
// viewport origin, clipping and colours.
#include "platform/gdi/device_context.h"

#include <algorithm>

#include "platform/gdi/stock_objects.h"
#include "platform/screen/screen.h"

namespace platform {

DeviceContext::~DeviceContext() = default;

// Starts from the surface and narrows it by the window's visible part, then by the user's clip
// rectangle. Without a bitmap the box is empty, so callers that clip to it draw nothing. Excluded
// rectangles are not subtracted here; Visible tests them pixel by pixel.
RECT DeviceContext::ClipBox() const {
  RECT box{0, 0, 0, 0};
  if (!state.bitmap) return box;
  RECT surface{0, 0, state.bitmap->Width(), state.bitmap->Height()};
  RECT base = memory ? surface : baseClip;
  IntersectRect(&box, &surface, &base);
  if (state.userClip) IntersectRect(&box, &box, &*state.userClip);
  return box;
}

// Checks only the excluded rectangles, so the point must already lie inside ClipBox(). Right and
// bottom edges are exclusive: a rectangle from 0 to 10 hides pixel 9 but not pixel 10.
bool DeviceContext::Visible(int x, int y) const {
  POINT p{x, y};
  for (const RECT& r : baseExcludes)
    if (PtInRect(&r, p)) return false;
  for (const RECT& r : state.userExcludes)
    if (PtInRect(&r, p)) return false;
  return true;
}

std::shared_ptr<DeviceContext> LookupDC(HDC dc) {
  return LookupHandleAs<DeviceContext>(reinterpret_cast<HANDLE>(dc));
}

HDC RegisterDC(std::shared_ptr<DeviceContext> dc) {
  return reinterpret_cast<HDC>(RegisterHandle(std::move(dc)));
}

namespace {

// Each handle is stored beside its object: the handle is what SelectObject hands back, the shared
// pointer is what drawing uses and what keeps the object alive. The bitmap is left to the caller.
void SetDefaults(DeviceContext& dc) {
  dc.state.penHandle = GetStockObject(BLACK_PEN);
  dc.state.pen = LookupGdi<Pen>(dc.state.penHandle);
  dc.state.brushHandle = GetStockObject(WHITE_BRUSH);
  dc.state.brush = LookupGdi<Brush>(dc.state.brushHandle);
  dc.state.fontHandle = DefaultFontHandle();
  dc.state.font = LookupGdi<Font>(dc.state.fontHandle);
}

}  // namespace

// The surface is set without a handle, so GetCurrentObject answers null for the bitmap of such a
// DC. Clearing memory makes ClipBox honour the clip given here and makes SelectObject refuse other
// bitmaps.
HDC CreateSurfaceDC(std::shared_ptr<Bitmap> surface, POINT origin, RECT clip, std::vector<RECT> excludes,
                    HANDLE window) {
  auto dc = std::make_shared<DeviceContext>();
  SetDefaults(*dc);
  dc->memory = false;
  dc->state.bitmap = std::move(surface);
  dc->windowOrigin = origin;
  dc->baseClip = clip;
  dc->baseExcludes = std::move(excludes);
  dc->window = window;
  return RegisterDC(std::move(dc));
}

RECT DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
  // Sorting the corners first means the result is never inverted: corners (10, 0) and (2, 5) give
  // left 2 and right 10 before the origins are added.
  return RECT{dc.DeviceX(std::min(left, right)), dc.DeviceY(std::min(top, bottom)),
              dc.DeviceX(std::max(left, right)), dc.DeviceY(std::max(top, bottom))};
}

}  // namespace platform

using namespace platform;

HDC CreateCompatibleDC(HDC /*dc*/) {
  auto dc = std::make_shared<DeviceContext>();
  SetDefaults(*dc);
  // A new memory DC starts on the stock bitmap, so it has a surface even before the caller selects
  // one.
  dc->state.bitmapHandle = StockBitmapHandle();
  dc->state.bitmap = LookupGdi<Bitmap>(dc->state.bitmapHandle);
  return RegisterDC(std::move(dc));
}

BOOL DeleteDC(HDC dc) {
  if (!LookupDC(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return ReleaseHandle(reinterpret_cast<HANDLE>(dc)) ? TRUE : FALSE;
}

int SaveDC(HDC handle) {
  auto dc = LookupDC(handle);
  if (!dc) return 0;
  // The whole state is copied, including its shared pointers, so saved objects stay alive even if
  // others are selected meanwhile. The window origin, base clip and base excludes are outside the
  // state and are not saved.
  dc->saved.push_back(dc->state);
  // The depth after the push is the level to give RestoreDC: 1 for the first save, 2 for the next.
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int level) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  int count = int(dc->saved.size());
  // Negative levels count back from the newest save. With three saved, -1 becomes 3 and -3 becomes
  // 1, while -4 becomes 0 and is refused below.
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return FALSE;
  dc->state = dc->saved[std::size_t(level - 1)];
  // The restored level is dropped along with those above it, so restoring level 2 of 3 leaves one.
  // The state has to be copied out before this line destroys it.
  dc->saved.resize(std::size_t(level - 1));
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  auto dc = LookupDC(handle);
  SIZE screen = ScreenSize();
  switch (index) {
    case HORZRES:
      return screen.cx;
    case VERTRES:
      return screen.cy;
    case BITSPIXEL:
      // Only this index looks at the DC; the others answer for the screen even when the handle is
      // not valid.
      return dc && dc->state.bitmap ? dc->state.bitmap->BitsPerPixel() : 32;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return ScreenDpi();
    default:
      return 0;
  }
}

DWORD GetObjectType(HGDIOBJ object) {
  auto any = LookupHandle(reinterpret_cast<HANDLE>(object));
  // Drawing objects and device contexts are separate branches under KernelObject, so each needs
  // its own cast. A handle to anything else, such as an icon, ends in the error below.
  if (auto gdi = std::dynamic_pointer_cast<GdiObject>(any)) return gdi->Kind();
  if (auto dc = std::dynamic_pointer_cast<DeviceContext>(any)) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// Swaps one object into the DC and answers the handle it replaced, which the caller can select
// again later to undo the change.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = LookupDC(handle);
  auto gdi = LookupGdi<GdiObject>(object);
  if (!dc || !gdi) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = dc->state;
  HGDIOBJ previous = nullptr;
  switch (gdi->Kind()) {
    case OBJ_PEN:
      previous = s.penHandle;
      // The static casts here rely on Kind() having named the exact class, so a new subclass must
      // not reuse the kind of another.
      s.pen = std::static_pointer_cast<Pen>(gdi);
      s.penHandle = object;
      break;
    case OBJ_BRUSH:
      previous = s.brushHandle;
      s.brush = std::static_pointer_cast<Brush>(gdi);
      s.brushHandle = object;
      break;
    case OBJ_FONT:
      previous = s.fontHandle;
      s.font = std::static_pointer_cast<Font>(gdi);
      s.fontHandle = object;
      break;
    case OBJ_BITMAP:
      if (!dc->memory) return nullptr;  // only memory DCs take bitmaps
      previous = s.bitmapHandle;
      s.bitmap = std::static_pointer_cast<Bitmap>(gdi);
      s.bitmapHandle = object;
      s.userClip.reset();  // the clip region of a memory DC follows its bitmap
      s.userExcludes.clear();
      break;
    default:
      return nullptr;
  }
  return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT kind) {
  auto dc = LookupDC(handle);
  if (!dc) return nullptr;
  switch (kind) {
    case OBJ_PEN:
      return dc->state.penHandle;
    case OBJ_BRUSH:
      return dc->state.brushHandle;
    case OBJ_FONT:
      return dc->state.fontHandle;
    case OBJ_BITMAP:
      return dc->state.bitmapHandle;
    default:
      return nullptr;
  }
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) {
  auto dc = LookupDC(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.viewportOrg;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewportOrg;
  // Clip rectangles already set are kept in device coordinates, so they stay in place when the
  // origin moves.
  dc->state.viewportOrg = POINT{x, y};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT previous) {
  auto dc = LookupDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewportOrg;
  dc->state.viewportOrg.x += dx;
  dc->state.viewportOrg.y += dy;
  return TRUE;
}

namespace {

int RegionKind(const DeviceContext& dc) {
  RECT box = dc.ClipBox();
  if (IsRectEmpty(&box)) return NULLREGION;
  // One excluded rectangle is enough to count as complex, wherever it lies.
  return dc.HasExcludes() ? COMPLEXREGION : SIMPLEREGION;
}

}  // namespace

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDC(handle);
  if (!dc) return RGN_ERROR;
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  // Repeated calls can only shrink the clip. If the rectangles do not meet, an empty one is
  // stored, which blocks all drawing, unlike an unset userClip, which sets no limit.
  if (dc->state.userClip) IntersectRect(&r, &r, &*dc->state.userClip);
  dc->state.userClip = r;
  return RegionKind(*dc);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDC(handle);
  if (!dc) return RGN_ERROR;
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  // Empty rectangles are not kept, since a single entry makes HasExcludes() true and forces the
  // blits to test every pixel.
  if (!IsRectEmpty(&r)) dc->state.userExcludes.push_back(r);
  return RegionKind(*dc);
}

int GetClipBox(HDC handle, LPRECT rect) {
  auto dc = LookupDC(handle);
  if (!dc || !rect) return RGN_ERROR;
  RECT box = dc->ClipBox();
  if (IsRectEmpty(&box)) {
    SetRectEmpty(rect);
    return NULLREGION;
  }
  // Undoes DeviceX and DeviceY to give logical coordinates: with a window origin of 100 and a
  // viewport origin of 10, device column 110 is reported as 0.
  OffsetRect(&box, -(dc->state.viewportOrg.x + dc->windowOrigin.x),
             -(dc->state.viewportOrg.y + dc->windowOrigin.y));
  *rect = box;
  return RegionKind(*dc);
}

namespace {

// The field is a pointer to a DcState member, so one body serves both colours. Red comes in as
// COLORREF 0x0000FF, is stored as pixel 0xFF0000, and is turned back when it is returned as the
// previous colour.
template <typename Field>
COLORREF SwapColor(HDC handle, COLORREF color, Field field) {
  auto dc = LookupDC(handle);
  if (!dc) return CLR_INVALID;
  Pixel previous = dc->state.*field;
  dc->state.*field = ToPixel(color);
  return ToColorRef(previous);
}

template <typename Field>
COLORREF ReadColor(HDC handle, Field field) {
  auto dc = LookupDC(handle);
  return dc ? ToColorRef(dc->state.*field) : CLR_INVALID;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) { return SwapColor(dc, color, &DcState::textColor); }
COLORREF GetTextColor(HDC dc) { return ReadColor(dc, &DcState::textColor); }
// Both colours also steer blits between monochrome and colour surfaces, so changing one affects
// more than text.
COLORREF SetBkColor(HDC dc, COLORREF color) { return SwapColor(dc, color, &DcState::bkColor); }
COLORREF GetBkColor(HDC dc) { return ReadColor(dc, &DcState::bkColor); }

int SetBkMode(HDC handle, int mode) {
  auto dc = LookupDC(handle);
  // 0 is neither of the two modes, so it can mark a failure; an unknown mode leaves the state as
  // it was.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = dc->state.bkMode;
  dc->state.bkMode = mode;
  return previous;
}

int GetBkMode(HDC handle) {
  auto dc = LookupDC(handle);
  return dc ? dc->state.bkMode : 0;
}
