// Byte input of the markup parser.
#pragma once

#include <cstddef>

// Peek and Next give the current byte as a signed value (bytes 0x80..0xFF are
// negative) and 0 at the end of the input. A NUL byte inside the input comes
// as -1 so that 0 always means the end. Next consumes the byte, except at the
// end.
class CharSource {
 public:
  virtual ~CharSource() = default;
  virtual signed char Peek() = 0;
  virtual signed char Next() = 0;
};

// Reads a byte range in memory that outlives the source.
class MemoryCharSource : public CharSource {
 public:
  MemoryCharSource(const char* begin, const char* end) : position_(begin), end_(end) {}
  MemoryCharSource(const char* data, std::size_t length) : MemoryCharSource(data, data + length) {}

  signed char Peek() override { return position_ < end_ ? Convert(*position_) : 0; }
  signed char Next() override { return position_ < end_ ? Convert(*position_++) : 0; }

 private:
  static signed char Convert(char c) { return c == 0 ? -1 : static_cast<signed char>(c); }

  const char* position_;
  const char* end_;
};
