// Decoding of CSS escapes in token text.
#pragma once

#include "platform/sys/wide_string.h"

// A backslash before LF, FF or CR (with an optional LF) disappears; one to
// six hexadecimal digits give that code point (beyond U+FFFF as a surrogate
// pair; 0, surrogates and values above U+10FFFF as U+FFFD) and swallow one
// following white space; before any other character it gives that character.
WideString DecodeCssEscapes(WideStringView text);
