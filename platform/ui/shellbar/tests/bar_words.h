// Bar resource words as the little-endian bytes a resource holds.
#pragma once

#include <vector>

#include "platform/sys/win_types.h"

inline std::vector<BYTE> BarBytes(const std::vector<WORD>& words) {
  std::vector<BYTE> bytes;
  for (WORD w : words) bytes.insert(bytes.end(), {BYTE(w & 0xFF), BYTE(w >> 8)});
  return bytes;
}
