// A memory DC over a 32-bit top-down DIB section whose pixels the tests
// read directly, and helpers that build expected pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_test {

// Pixels as the tests write them: 0x00RRGGBB.
constexpr std::uint32_t Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The DIB stays selected into the DC for the object's whole life, so what GDI draws through dc()
// lands in the memory that at() and pixels() read.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height puts row 0 at the top, which lets at() find a pixel as y * width_ + x.
    // At 32 bits a row needs no padding, so that index holds for any width.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    // Written straight to memory, since Px yields the same 0x00RRGGBB layout as the section's
    // pixels.
    for (int i = 0; i < width * height; ++i) bits_[i] = Px(fill);
  }
  ~Canvas() {
    // A bitmap can't be deleted while it is selected, so the DC's first one goes back before the
    // deletions.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  // The top byte carries no colour, so it is masked off before pixels are compared.
  std::uint32_t at(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
  std::vector<std::uint32_t> pixels() const {
    std::vector<std::uint32_t> out(bits_, bits_ + width_ * height_);
    for (auto& p : out) p &= 0xFFFFFF;
    return out;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  HDC dc_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

// An expected picture; ToText shows both pictures as character maps so a
// failure shows where they differ.
struct Picture {
  int width, height;
  std::vector<std::uint32_t> pixels;
  Picture(int w, int h, COLORREF fill) : width(w), height(h), pixels(std::size_t(w * h), Px(fill)) {}
  void Set(int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[std::size_t(y * width + x)] = Px(c);
  }
  // Right and bottom are excluded, as in a RECT: Fill(2, 3, 9, 7) covers columns 2 to 8 and rows 3
  // to 6.
  void Fill(int l, int t, int r, int b, COLORREF c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Set(x, y, c);
  }
};

inline std::string Diff(const Picture& expected, const std::vector<std::uint32_t>& actual) {
  std::string out;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      auto e = expected.pixels[std::size_t(y * expected.width + x)];
      auto a = actual[std::size_t(y * expected.width + x)];
      out += e == a ? '.' : 'X';
    }
    out += '\n';
  }
  return out;
}

// Takes the pixels once, so that the comparison and the map describe the same state.
#define EXPECT_PICTURE(expected, canvas)                                       \
  do {                                                                         \
    auto actual_ = (canvas).pixels();                                          \
    EXPECT_TRUE(actual_ == (expected).pixels) << Diff((expected), actual_);    \
  } while (0)

}  // namespace gdi_test
