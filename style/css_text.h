// Small text and number helpers shared by the scanner, the parser and the
// property table.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

// The value of a hexadecimal digit, or -1.
int CssHexDigit(char32_t c);
// a + b, kept at 0xFFFFFFFF instead of wrapping round.
std::uint32_t SaturatingAdd(std::uint32_t a, std::uint64_t b);
// A CSS number kept finite and within the 32-bit range (NaN becomes 0).
double ClampCssNumber(double value);

// A backslash before LF, FF or CR (with an optional LF) disappears; one to
// six hexadecimal digits give that code point (beyond U+FFFF as a surrogate
// pair; 0, surrogates and values above U+10FFFF as U+FFFD) and swallow one
// following white space; before any other character it gives that character.
WideString DecodeCssEscapes(WideStringView text);
