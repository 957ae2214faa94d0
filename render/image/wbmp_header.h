// The header of a type 0 WBMP: two zero bytes, then the width and the
// height as multi-byte integers (7 bits a byte, most significant first, the
// high bit set on every byte but the last).
#pragma once

#include <cstddef>
#include <cstdint>

struct WbmpHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t bitsOffset = 0;  // the first row
};

// False for a header that is cut short, has an integer of more than four
// bytes, a zero side, or a size past the imaging library's limits; a file
// whose rows stop early is still read (the missing rows stay zero).
bool ReadWbmpHeader(const std::uint8_t* data, std::size_t length, WbmpHeader& header);
