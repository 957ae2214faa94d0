#include "style/css_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int CssHexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::uint32_t SaturatingAdd(std::uint32_t a, std::uint64_t b) {
  std::uint64_t sum = a + b;
  return sum > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<std::uint32_t>(sum);
}

double ClampCssNumber(double value) {
  constexpr double kLimit = 2147483647.0;
  return std::isnan(value) ? 0 : std::clamp(value, -kLimit, kLimit);
}

namespace {

void AppendCodePoint(WideString& out, char32_t code) {
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    out += u'\xFFFD';
  } else if (code > 0xFFFF) {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
}

}  // namespace

WideString DecodeCssEscapes(WideStringView text) {
  WideString out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i++];
    if (c != '\\' || i == text.size()) {
      out += c;
      continue;
    }
    char16_t next = text[i];
    if (next == '\n' || next == '\f') {
      ++i;
    } else if (next == '\r') {
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    } else if (CssHexDigit(next) >= 0) {
      char32_t code = 0;
      for (int digits = 0; digits < 6 && i < text.size() && CssHexDigit(text[i]) >= 0; ++digits) {
        code = code * 16 + CssHexDigit(text[i++]);
      }
      AppendCodePoint(out, code);
      if (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t' ||
                              text[i] == '\f')) {
        ++i;
      }
    } else {
      out += next;
      ++i;
    }
  }
  return out;
}
