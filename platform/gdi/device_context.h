// Inside the platform layer: device contexts and the drawing objects behind
// GDI handles, shared by drawing, text and the window manager.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi.h"

namespace platform {

class FontFace;

class Brush : public GdiObject {
 public:
  DWORD Kind() const override { return OBJ_BRUSH; }
  UINT style = BS_SOLID;
  Pixel color = 0;
  std::shared_ptr<Bitmap> pattern;  // BS_PATTERN
};

class Pen : public GdiObject {
 public:
  DWORD Kind() const override { return OBJ_PEN; }
  int style = PS_SOLID;
  int width = 1;
  Pixel color = 0;
};

class Font : public GdiObject {
 public:
  DWORD Kind() const override { return OBJ_FONT; }
  LOGFONTW logFont{};
  // Realized on first use: the face at its pixel size.
  std::shared_ptr<FontFace> Face();

 private:
  std::shared_ptr<FontFace> face_;
};

class Icon : public KernelObject {
 public:
  std::shared_ptr<Bitmap> color;
  std::shared_ptr<Bitmap> mask;
  bool shared = false;  // loaded with LR_SHARED: DestroyIcon leaves it
};

// What SaveDC keeps.
struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;
  HGDIOBJ penHandle = nullptr;
  HGDIOBJ brushHandle = nullptr;
  HGDIOBJ fontHandle = nullptr;
  HGDIOBJ bitmapHandle = nullptr;
  Pixel textColor = 0;
  Pixel bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  POINT viewportOrg{0, 0};
  POINT position{0, 0};
  std::optional<RECT> userClip;     // device coordinates
  std::vector<RECT> userExcludes;   // device coordinates
};

class DeviceContext : public KernelObject {
 public:
  ~DeviceContext() override;
  bool memory = true;
  // Window DCs: the window's place in its surface and the visible part of it
  // (device coordinates), less the children that clip.
  POINT windowOrigin{0, 0};
  RECT baseClip{0, 0, 0, 0};
  std::vector<RECT> baseExcludes;
  HANDLE window = nullptr;  // the window that owns a window DC
  DcState state;
  std::vector<DcState> saved;

  Bitmap* Surface() const { return state.bitmap.get(); }
  // Logical to device coordinates.
  int DeviceX(int x) const { return x + state.viewportOrg.x + windowOrigin.x; }
  int DeviceY(int y) const { return y + state.viewportOrg.y + windowOrigin.y; }
  // The box every drawing is limited to (device coordinates, inside the surface).
  RECT ClipBox() const;
  // Whether a device pixel inside ClipBox() may be drawn.
  bool Visible(int x, int y) const;
  bool HasExcludes() const { return !baseExcludes.empty() || !state.userExcludes.empty(); }
};

// The device rectangle between two logical corners given in any order.
RECT DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom);

// Handles to and from objects.
std::shared_ptr<DeviceContext> LookupDC(HDC dc);
HDC RegisterDC(std::shared_ptr<DeviceContext> dc);
template <typename T>
std::shared_ptr<T> LookupGdi(HGDIOBJ object) {
  return LookupHandleAs<T>(reinterpret_cast<HANDLE>(object));
}

// A DC over a window surface, for the window manager.
HDC CreateSurfaceDC(std::shared_ptr<Bitmap> surface, POINT origin, RECT clip, std::vector<RECT> excludes,
                    HANDLE window);
// The default font of new DCs (the system's proportional face).
HGDIOBJ DefaultFontHandle();

}  // namespace platform
