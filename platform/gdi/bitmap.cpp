#include "platform/gdi/bitmap.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Bitmap> Bitmap::Create(int width, int height, int bitsPerPixel, bool topDown) {
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      std::int64_t(width) * height > kMaxBitmapPixels) {
    return nullptr;
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
      bitsPerPixel != 32) {
    return nullptr;
  }
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width_ = width;
  bitmap->height_ = height;
  bitmap->bpp_ = bitsPerPixel;
  bitmap->topDown_ = topDown;
  bitmap->stride_ = ((bitsPerPixel * width + 31) / 32) * 4;
  bitmap->byteCount_ = std::size_t(bitmap->stride_) * std::size_t(height);
  // One byte at least, so that an empty picture's bits are not mistaken for a failed allocation.
  bitmap->bits_.reset(static_cast<BYTE*>(std::calloc(std::max<std::size_t>(bitmap->byteCount_, 1), 1)));
  if (!bitmap->bits_) return nullptr;
  if (bitsPerPixel <= 8) {
    bitmap->colors_.assign(std::size_t(1) << bitsPerPixel, RGBQUAD{0, 0, 0, 0});
    if (bitsPerPixel == 1) bitmap->colors_[1] = RGBQUAD{255, 255, 255, 0};
  }
  return bitmap;
}

Pixel Bitmap::IndexColor(int index) const {
  if (index < 0 || std::size_t(index) >= colors_.size()) return 0;
  const RGBQUAD& q = colors_[std::size_t(index)];
  return (Pixel(q.rgbRed) << 16) | (Pixel(q.rgbGreen) << 8) | q.rgbBlue;
}

int Bitmap::NearestIndex(Pixel p) const {
  int best = 0;
  long bestDistance = -1;
  const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    const RGBQUAD& q = colors_[i];
    long dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = int(i);
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

Pixel Bitmap::Get(int x, int y) const {
  const BYTE* row = bits_.get() + RowOffset(y);
  switch (bpp_) {
    case 32:
      return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    case 24: {
      const BYTE* p = row + 3 * x;
      return (Pixel(p[2]) << 16) | (Pixel(p[1]) << 8) | p[0];
    }
    case 8:
      return IndexColor(row[x]);
    case 4:
      return IndexColor((row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF);
    default:
      return IndexColor((row[x / 8] >> (7 - (x & 7))) & 1);
  }
}

void Bitmap::Set(int x, int y, Pixel p) {
  BYTE* row = bits_.get() + RowOffset(y);
  switch (bpp_) {
    case 32:
      reinterpret_cast<std::uint32_t*>(row)[x] = p & 0xFFFFFF;
      return;
    case 24: {
      BYTE* q = row + 3 * x;
      q[0] = BYTE(p);
      q[1] = BYTE(p >> 8);
      q[2] = BYTE(p >> 16);
      return;
    }
    case 8:
      row[x] = BYTE(NearestIndex(p));
      return;
    case 4: {
      int shift = (x & 1) ? 0 : 4;
      row[x / 2] = BYTE((row[x / 2] & ~(0xF << shift)) | (NearestIndex(p) << shift));
      return;
    }
    default: {
      BYTE bit = BYTE(0x80 >> (x & 7));
      if (NearestIndex(p)) row[x / 8] |= bit;
      else row[x / 8] &= BYTE(~bit);
      return;
    }
  }
}

}  // namespace platform
