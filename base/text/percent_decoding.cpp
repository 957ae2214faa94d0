/*
 * Decodes in one pass from left to right, so decoded bytes are never read again as escapes:
 * "%2541" gives "%41".
 */
#include "base/text/percent_decoding.h"

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view bytes, std::vector<std::size_t>* from) {
  std::string decoded;
  decoded.reserve(bytes.size());
  if (from != nullptr) {
    from->clear();
    from->reserve(bytes.size() + 1);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (from != nullptr) from->push_back(i);
    // Both digits must lie inside the text, so a trailing "%4" is copied unchanged.
    if (bytes[i] == '%' && i + 2 < bytes.size() && HexDigitValue(bytes[i + 1]) >= 0 &&
        HexDigitValue(bytes[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigitValue(bytes[i + 1]) * 16 + HexDigitValue(bytes[i + 2]));
      i += 2;
    } else {
      decoded += bytes[i];
    }
  }
  // This entry closes the last range: "a%41b" leaves 0, 1, 4, 5.
  if (from != nullptr) from->push_back(bytes.size());
  return decoded;
}
