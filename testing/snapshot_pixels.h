// Reads a screen snapshot written by the headless screen (PNG) and counts
// the pixels of one colour: enough to tell whether something was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/picture.h"
#include "testing/peer_process.h"

// Pixels of `colour` (a COLORREF, red in the low byte) in the PNG; 0 when it does not read.
inline std::size_t CountSnapshotPixels(const std::string& path, std::uint32_t colour) {
  const std::string bytes = ReadFileText(path);
  platform::Picture picture;
  if (FAILED(platform::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), picture))) return 0;
  const std::uint32_t wanted = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  std::size_t count = 0;
  for (std::uint32_t pixel : picture.pixels) count += (pixel & 0xFFFFFF) == wanted;
  return count;
}
