// Reads a screen snapshot written by the headless screen (PNG) and counts
// the pixels of one colour, or finds where they are: enough to tell whether
// something was drawn, and where.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/picture.h"
#include "testing/peer_process.h"

// The snapshot's pixels; false when it does not read.
inline bool ReadSnapshot(const std::string& path, platform::Picture& picture) {
  const std::string bytes = ReadFileText(path);
  return SUCCEEDED(platform::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), picture));
}

// Whether a snapshot pixel (0xAARRGGBB) has `colour` (a COLORREF, red in the low byte).
inline bool IsSnapshotColour(std::uint32_t pixel, std::uint32_t colour) {
  const std::uint32_t wanted = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  return (pixel & 0xFFFFFF) == wanted;
}

// Calls `visit(x, y)` for every pixel of `colour` inside `area` (frame
// pixels, clipped to the picture); false when the PNG does not read.
template <typename Visit>
bool VisitSnapshotPixels(const std::string& path, std::uint32_t colour, const RECT& area, Visit visit) {
  platform::Picture picture;
  if (!ReadSnapshot(path, picture)) return false;
  const int left = std::max<int>(0, area.left), right = std::min<int>(picture.width, area.right);
  const int top = std::max<int>(0, area.top), bottom = std::min<int>(picture.height, area.bottom);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (IsSnapshotColour(picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)], colour)) {
        visit(x, y);
      }
    }
  }
  return true;
}

// Pixels of `colour` inside `area`; 0 when the PNG does not read.
inline std::size_t CountSnapshotPixelsIn(const std::string& path, std::uint32_t colour, const RECT& area) {
  std::size_t count = 0;
  VisitSnapshotPixels(path, colour, area, [&](int, int) { ++count; });
  return count;
}

// Pixels of `colour` in the whole PNG.
inline std::size_t CountSnapshotPixels(const std::string& path, std::uint32_t colour) {
  return CountSnapshotPixelsIn(path, colour, RECT{0, 0, INT_MAX, INT_MAX});
}

// The smallest rectangle that holds every pixel of `colour` inside `area`;
// empty when there is none or the PNG does not read.
inline RECT SnapshotPixelBounds(const std::string& path, std::uint32_t colour, const RECT& area) {
  RECT bounds{0, 0, 0, 0};
  bool found = false;
  VisitSnapshotPixels(path, colour, area, [&](int x, int y) {
    bounds = found ? RECT{std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                          std::max<LONG>(bounds.right, x + 1), std::max<LONG>(bounds.bottom, y + 1)}
                   : RECT{x, y, x + 1, y + 1};
    found = true;
  });
  return bounds;
}

// The pixels of `rect` as COLORREF values (red in the low byte), rows
// top-down; empty when the rectangle is empty or not wholly in the picture.
// Two places of one snapshot compare equal when they show the same thing,
// without a stored picture that a change of font would break.
inline std::vector<std::uint32_t> SnapshotRegion(const platform::Picture& picture, const RECT& rect) {
  std::vector<std::uint32_t> region;
  if (rect.left < 0 || rect.top < 0 || rect.right > picture.width || rect.bottom > picture.height ||
      rect.left >= rect.right || rect.top >= rect.bottom) {
    return region;
  }
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    for (LONG x = rect.left; x < rect.right; ++x) {
      const std::uint32_t pixel = picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
      region.push_back(((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF));
    }
  }
  return region;
}

// Pixels of `colour` (a COLORREF) among them.
inline std::size_t CountColour(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
  std::size_t count = 0;
  for (std::uint32_t pixel : pixels) count += pixel == (colour & 0xFFFFFF);
  return count;
}
