// Reads a screen snapshot written by the headless screen (PNG) and counts
// the pixels of one colour: enough to tell whether something was drawn, and
// where.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/geometry.h"
#include "platform/gdi/picture.h"
#include "testing/peer_process.h"

// Pixels of `colour` (a COLORREF, red in the low byte) inside `area` (frame
// pixels, clipped to the picture); 0 when the PNG does not read.
inline std::size_t CountSnapshotPixelsIn(const std::string& path, std::uint32_t colour, const RECT& area) {
  const std::string bytes = ReadFileText(path);
  platform::Picture picture;
  if (FAILED(platform::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), picture))) return 0;
  const std::uint32_t wanted = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  const int left = std::max<int>(0, area.left), right = std::min<int>(picture.width, area.right);
  const int top = std::max<int>(0, area.top), bottom = std::min<int>(picture.height, area.bottom);
  std::size_t count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      count += (picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] & 0xFFFFFF) == wanted;
    }
  }
  return count;
}

// Pixels of `colour` in the whole PNG.
inline std::size_t CountSnapshotPixels(const std::string& path, std::uint32_t colour) {
  return CountSnapshotPixelsIn(path, colour, RECT{0, 0, INT_MAX, INT_MAX});
}
