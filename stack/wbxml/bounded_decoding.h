// A whole WBXML document to text within a bound: the decoder writes into a
// buffer of the caller's, which is no larger than the bound, whatever the
// document asks for (a string table referenced a hundred thousand times
// would otherwise ask for gigabytes).
#pragma once

#include <cstdint>
#include <vector>

#include "stack/wbxml/wbxml_decoder.h"

// Decodes `input` into *text, which starts at `initial` bytes and doubles
// while the decoder runs out of room, up to `limit` bytes; kWbxmlOutputFull
// then means that the document's text is longer than the limit. *text holds
// exactly what was written; *charset (optional) as DecodeWbxml gives it.
WbxmlResult DecodeWbxmlWithin(const uint8_t* input, uint32_t inputLength, uint32_t initial, uint32_t limit,
                              std::vector<char>* text, int32_t* charset);
