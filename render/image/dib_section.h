// A device-independent bitmap with its colour table, made on the screen's
// device context, with a memory DC that keeps it selected for drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/gdi.h"

class DibSection {
 public:
  DibSection() = default;
  ~DibSection();
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  // `info` holds the 40-byte header and the colour table (2 entries for 1
  // bit, 4 for 2, 16 for 4, 256 for 8, none above); `bits` holds every row
  // at the header's stride. False when the section cannot be made.
  bool Create(const BITMAPINFO& info, const void* bits);
  // Stretches the whole bitmap onto the rectangle with a plain copy.
  void StretchDraw(HDC dc, int x, int y, int width, int height);

  // Drops the bitmap and its DC.
  void Reset();
  // Bytes per row: rows are padded to 32 bits.
  static std::size_t Stride(int bitsPerPixel, int width) {
    return ((std::size_t(bitsPerPixel) * std::size_t(width) + 31) / 32) * 4;
  }

 private:

  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
  int m_width = 0;
  int m_height = 0;
};
