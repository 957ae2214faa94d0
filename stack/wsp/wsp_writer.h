// The WSP encoding forms, written to the end of a byte vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr uint32_t kMaxShortInteger = 127;

// A Uintvar: 7 bits per byte, most significant first, bit 7 on all but the last.
inline size_t UintvarBytes(uint32_t v, uint8_t* out) {
  size_t n = 1;
  for (uint32_t rest = v >> 7; rest; rest >>= 7) ++n;
  for (size_t i = n; i-- > 0; v >>= 7) out[i] = static_cast<uint8_t>((v & 0x7F) | (i + 1 < n ? 0x80 : 0));
  return n;
}

class WspWriter {
 protected:
  explicit WspWriter(std::vector<uint8_t>* out) : out_(*out) {}

  void Byte(uint8_t b) { out_.push_back(b); }
  void ShortInteger(uint32_t v) { Byte(static_cast<uint8_t>(v | 0x80)); }
  void LongInteger(uint32_t v) {
    uint8_t bytes[4];
    int n = 0;
    for (uint32_t rest = v; rest; rest >>= 8) bytes[n++] = static_cast<uint8_t>(rest);
    Byte(static_cast<uint8_t>(n));
    while (n > 0) Byte(bytes[--n]);
  }
  void IntegerValue(uint32_t v) {
    if (v <= kMaxShortInteger) {
      ShortInteger(v);
    } else {
      LongInteger(v);
    }
  }
  void Uintvar(uint32_t v) {
    uint8_t bytes[5];
    out_.insert(out_.end(), bytes, bytes + UintvarBytes(v, bytes));
  }
  void Raw(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
  void TextString(std::string_view text) {
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80) Byte(0x7F);
    Raw(text);
    Byte(0);
  }
  void QuotedString(std::string_view text) {
    Byte('"');
    Raw(text);
    Byte(0);
  }
  // Puts the Value-length of everything written since `mark` in front of it.
  void InsertValueLength(size_t mark) {
    size_t length = out_.size() - mark;
    uint8_t prefix[6];
    size_t n = 1;
    if (length < 31) {
      prefix[0] = static_cast<uint8_t>(length);
    } else {
      prefix[0] = 0x1F;
      n += UintvarBytes(static_cast<uint32_t>(length), prefix + 1);
    }
    out_.insert(out_.begin() + static_cast<long>(mark), prefix, prefix + n);
  }

  std::vector<uint8_t>& out_;
};
