// The WSP encoding forms, written to the end of a byte vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes/byte_writer.h"
#include "stack/wsp/uintvar.h"

constexpr uint32_t kMaxShortInteger = 127;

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
  void Uintvar(uint32_t v) { Insert(out_.size(), UintvarOf(v)); }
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
  // Puts the Value-length of everything written since `mark` in front of it:
  // one octet below 31, else 31 and a Uintvar.
  void InsertValueLength(size_t mark) {
    const size_t length = out_.size() - mark;
    if (length < 31) {
      out_.insert(out_.begin() + static_cast<long>(mark), static_cast<uint8_t>(length));
      return;
    }
    Insert(mark, UintvarOf(static_cast<uint32_t>(length)));
    out_.insert(out_.begin() + static_cast<long>(mark), 0x1F);
  }

  std::vector<uint8_t>& out_;

 private:
  struct Encoded {
    uint8_t bytes[ByteWriter::kMaxUintvarOctets];
    size_t size;
  };
  static Encoded UintvarOf(uint32_t v) {
    Encoded encoded{};
    ByteWriter writer(encoded.bytes);
    writer.Uintvar(v, kUintvarOctets);
    encoded.size = writer.Written();
    return encoded;
  }
  void Insert(size_t at, const Encoded& encoded) {
    out_.insert(out_.begin() + static_cast<long>(at), encoded.bytes, encoded.bytes + encoded.size);
  }
};
