// Byte input of the markup parser.
#pragma once

#include <cstddef>
#include <string_view>

// A byte of the input as Peek and Next give it.
inline signed char SourceByte(char c) { return c == 0 ? -1 : static_cast<signed char>(c); }

// Peek and Next give the current byte as a signed value (bytes 0x80..0xFF are
// negative) and 0 at the end of the input. A NUL byte inside the input comes
// as -1 so that 0 always means the end. Next consumes the byte, except at the
// end.
class CharSource {
 public:
  virtual ~CharSource() = default;
  virtual signed char Peek() = 0;
  virtual signed char Next() = 0;
  // The bytes that follow, as many as are at hand in one piece and none
  // only at the end (raw: a NUL is 0 here), so that a reader can look
  // through a run of them at once and Skip the `count` it takes.
  virtual std::string_view Ahead() = 0;
  virtual void Skip(std::size_t count) = 0;
};

// Reads a byte range in memory that outlives the source.
class MemoryCharSource : public CharSource {
 public:
  MemoryCharSource(const char* begin, const char* end) : position_(begin), end_(end) {}
  MemoryCharSource(const char* data, std::size_t length) : MemoryCharSource(data, data + length) {}

  signed char Peek() override { return position_ < end_ ? SourceByte(*position_) : 0; }
  signed char Next() override { return position_ < end_ ? SourceByte(*position_++) : 0; }
  std::string_view Ahead() override { return {position_, static_cast<std::size_t>(end_ - position_)}; }
  void Skip(std::size_t count) override { position_ += count; }

 private:
  const char* position_;
  const char* end_;
};
