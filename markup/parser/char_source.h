// Byte input of the markup parser.
#pragma once

#include <cstddef>
#include <string_view>

// A byte of the input as Peek and Next give it.
inline signed char SourceByte(char c) { return c == 0 ? -1 : static_cast<signed char>(c); }

// Reads a byte range in memory that outlives the source. The parser asks
// for every byte of a page through it, so its calls are plain inline ones.
//
// Peek and Next give the current byte as a signed value (bytes 0x80..0xFF are
// negative) and 0 at the end of the input. A NUL byte inside the input comes
// as -1 so that 0 always means the end. Next consumes the byte, except at the
// end.
class CharSource {
 public:
  CharSource(const char* begin, const char* end) : position_(begin), end_(end) {}
  CharSource(const char* data, std::size_t length) : CharSource(data, data + length) {}

  signed char Peek() const { return position_ < end_ ? SourceByte(*position_) : 0; }
  signed char Next() { return position_ < end_ ? SourceByte(*position_++) : 0; }
  // The bytes that follow, none only at the end (raw: a NUL is 0 here), so
  // that a reader can look through a run of them at once and Skip the
  // `count` it takes.
  std::string_view Ahead() const { return {position_, static_cast<std::size_t>(end_ - position_)}; }
  void Skip(std::size_t count) { position_ += count; }

 private:
  const char* position_;
  const char* end_;
};
