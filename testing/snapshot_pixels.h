// Reads a screen snapshot written by the headless screen (PNG) and counts
// the pixels of one colour, or finds where they are: enough to tell whether
// something was drawn, and where.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/geometry.h"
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

// Pixels of `colour` (a COLORREF, red in the low byte) in the PNG; 0 when it does not read.
inline std::size_t CountSnapshotPixels(const std::string& path, std::uint32_t colour) {
  platform::Picture picture;
  if (!ReadSnapshot(path, picture)) return 0;
  std::size_t count = 0;
  for (std::uint32_t pixel : picture.pixels) count += IsSnapshotColour(pixel, colour);
  return count;
}

// The smallest rectangle that holds every pixel of `colour` inside `area`
// (frame pixels); empty when there is none or the PNG does not read.
inline RECT SnapshotPixelBounds(const std::string& path, std::uint32_t colour, const RECT& area) {
  platform::Picture picture;
  RECT bounds{0, 0, 0, 0};
  if (!ReadSnapshot(path, picture)) return bounds;
  bool found = false;
  for (int y = std::max(0, int(area.top)); y < std::min(picture.height, int(area.bottom)); ++y) {
    for (int x = std::max(0, int(area.left)); x < std::min(picture.width, int(area.right)); ++x) {
      if (!IsSnapshotColour(picture.pixels[std::size_t(y) * picture.width + x], colour)) continue;
      bounds = found ? RECT{std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                            std::max<LONG>(bounds.right, x + 1), std::max<LONG>(bounds.bottom, y + 1)}
                     : RECT{x, y, x + 1, y + 1};
      found = true;
    }
  }
  return bounds;
}
