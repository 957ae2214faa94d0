// Inside the platform layer: the pixel store behind every bitmap, DIB section
// and window surface. Colours inside are 0x00RRGGBB ("pixel" order, as the
// bytes B, G, R, X of a 32-bit DIB); COLORREF is converted at the edges.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/sys/kernel_object.h"

namespace platform {

using Pixel = std::uint32_t;

constexpr Pixel ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ToColorRef(Pixel p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// The GDI object kinds a handle can name.
class GdiObject : public KernelObject {
 public:
  virtual DWORD Kind() const = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP
  bool stock = false;              // stock objects are never deleted
  int selectedCount = 0;           // bitmaps: selected into a DC
};

// Pictures of 1, 4, 8, 24 or 32 bits per pixel, stored bottom-up or
// top-down as a DIB is; 1, 4 and 8 bits use the colour table.
class Bitmap : public GdiObject {
 public:
  // Answers null when the size or the bit count is not acceptable.
  static std::shared_ptr<Bitmap> Create(int width, int height, int bitsPerPixel, bool topDown);

  DWORD Kind() const override { return OBJ_BITMAP; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bpp_; }
  int Stride() const { return stride_; }
  bool TopDown() const { return topDown_; }
  BYTE* Bits() { return bits_.get(); }
  const BYTE* Bits() const { return bits_.get(); }
  std::size_t ByteCount() const { return byteCount_; }
  std::vector<RGBQUAD>& ColorTable() { return colors_; }
  const std::vector<RGBQUAD>& ColorTable() const { return colors_; }

  // Row y from the top; pixels outside are the caller's fault (callers clip).
  Pixel Get(int x, int y) const;
  void Set(int x, int y, Pixel p);
  // Whether Set stores the pixel as given (32 or 24 bits).
  bool IsTrueColor() const { return bpp_ >= 24; }
  std::uint32_t* Row32(int y) {
    return reinterpret_cast<std::uint32_t*>(bits_.get() + RowOffset(y));
  }
  const std::uint32_t* Row32(int y) const {
    return reinterpret_cast<const std::uint32_t*>(bits_.get() + RowOffset(y));
  }
  // The index of the nearest colour-table entry (for 1, 4 and 8 bits).
  int NearestIndex(Pixel p) const;
  Pixel IndexColor(int index) const;

 private:
  std::size_t RowOffset(int y) const {
    return std::size_t(topDown_ ? y : height_ - 1 - y) * std::size_t(stride_);
  }
  int width_ = 0;
  int height_ = 0;
  int bpp_ = 32;
  int stride_ = 0;
  bool topDown_ = true;
  struct FreeBits {
    void operator()(BYTE* bits) const { std::free(bits); }
  };
  // From calloc: a big picture comes zeroed from the system, not written
  // twice (cleared here, then painted) as a value-initialised vector is.
  std::unique_ptr<BYTE[], FreeBits> bits_;
  std::size_t byteCount_ = 0;
  std::vector<RGBQUAD> colors_;
};

// Largest picture any bitmap may hold: keeps a bad size from exhausting memory.
constexpr int kMaxBitmapSide = 16384;
constexpr std::int64_t kMaxBitmapPixels = 64ll * 1024 * 1024;

}  // namespace platform
