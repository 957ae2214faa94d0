// The text of a list item's marker from its list-style-type and number.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

namespace ListStyle {
constexpr int kDisc = 0;
constexpr int kCircle = 1;
constexpr int kSquare = 2;
constexpr int kDecimal = 3;
constexpr int kLowerRoman = 4;
constexpr int kUpperRoman = 5;
constexpr int kLowerAlpha = 6;
constexpr int kUpperAlpha = 7;
constexpr int kNone = 8;
}  // namespace ListStyle

// Roman numerals stop at 3999 (a longer marker is no number anyone reads).
constexpr std::int32_t kMaxRoman = 3999;

// Roman numerals of n (empty for 0 and below).
WideString ToRoman(std::int32_t n, bool upper);
// The marker text of the textual types: decimal "n.", roman for 1 to 3999,
// a letter from 1 on (27 is a again); other numbers fall back to decimal.
// False, with nothing written, for the bullets and none.
bool MarkerText(int type, std::int32_t number, WideString& text);
