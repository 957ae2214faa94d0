#include "stack/wbxml/bounded_decoding.h"

#include <algorithm>

WbxmlResult DecodeWbxmlWithin(const uint8_t* input, uint32_t inputLength, uint32_t initial, uint32_t limit,
                              std::vector<char>* text, int32_t* charset) {
  uint32_t capacity = std::min(std::max<uint32_t>(initial, 1), limit);
  for (;;) {
    text->resize(capacity);
    uint32_t written = capacity;
    const WbxmlResult result = DecodeWbxml(input, inputLength, text->data(), &written, charset);
    if (result != kWbxmlOutputFull || capacity >= limit) {
      text->resize(written);
      return result;
    }
    capacity = capacity > limit / 2 ? limit : capacity * 2;
  }
}
