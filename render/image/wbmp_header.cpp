/*
 * Parses and bounds-checks the start of a WBMP file. One offset runs through both integers and
 * ends as the position of the first row. The header is valid only when the result is true, as a
 * failure can leave a side filled in.
 */
#include "render/image/wbmp_header.h"

#include "platform/gdi/imaging.h"

namespace {

// Four bytes hold 28 bits, past every side the imaging library accepts.
constexpr int kMaxIntegerBytes = 4;
// Two zero bytes, at least one byte for each side and one byte of rows.
constexpr std::size_t kMinLength = 5;

bool ReadInteger(const std::uint8_t* data, std::size_t length, std::size_t& at, std::uint32_t& value) {
  value = 0;
  for (int count = 0; count < kMaxIntegerBytes; ++count) {
    if (at >= length) return false;
    const std::uint8_t byte = data[at++];
    // The bytes 0x81 0x00 give (1 << 7) | 0 = 128.
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

bool ReadWbmpHeader(const std::uint8_t* data, std::size_t length, WbmpHeader& header) {
  header = WbmpHeader();
  if (data == nullptr || length < kMinLength || data[0] != 0 || data[1] != 0) return false;
  std::size_t at = 2;
  if (!ReadInteger(data, length, at, header.width) || !ReadInteger(data, length, at, header.height)) return false;
  if (at >= length) return false;
  if (header.width == 0 || header.height == 0) return false;
  if (header.width > kMaxPictureSide || header.height > kMaxPictureSide) return false;
  // Multiplied in 64 bits so that the product cannot wrap before the comparison.
  if (std::uint64_t(header.width) * header.height > kMaxPicturePixels) return false;
  header.bitsOffset = at;
  return true;
}
