// WBXML (WML, SI, SL; versions 1.1 to 1.3) to XML text, in one pass.
#pragma once

#include <cstdint>

enum WbxmlResult : int32_t {
  kWbxmlOk = 0,
  kWbxmlTruncated = -1,          // input ended early, or no root element
  kWbxmlOutputFull = -2,         // retry with a larger output buffer
  kWbxmlBadVersion = -3,
  kWbxmlUnsupportedPublicId = -4,
  kWbxmlBadStringTable = -5,     // string table not ended by a 0 byte
  kWbxmlBadStringOffset = -6,
  kWbxmlBadTag = -7,
  kWbxmlBadAttributeStart = -8,
  kWbxmlBadAttributeValue = -9,
  kWbxmlUnknownPublicId = -11,
};

// Decodes `input` into `output`. On entry *outputLength is the capacity of
// `output`; on return it is the number of bytes written (a 0 byte follows them
// when there is room). *charset (optional) receives the document's MIBenum,
// 106 when it gave none. Needs no allocation for documents nested up to 64
// elements deep; deeper ones keep their open elements on the heap, never on
// the thread's stack.
WbxmlResult DecodeWbxml(const uint8_t* input, uint32_t inputLength, char* output,
                        uint32_t* outputLength, int32_t* charset);

// A short English description of a result, for diagnostics.
const char* WbxmlResultText(WbxmlResult result);
