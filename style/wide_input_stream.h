// A source of UTF-16 text that the CSS scanner reads in pieces.
#pragma once

#include <cstddef>

#include "platform/sys/wide_string.h"

class WideInputStream {
 public:
  virtual ~WideInputStream() = default;
  // Copies up to `capacity` characters; 0 at the end or after a failure.
  virtual std::size_t Read(char16_t* buffer, std::size_t capacity) = 0;
};

// A stream over text in memory; the text must outlive the stream.
class WideTextStream : public WideInputStream {
 public:
  explicit WideTextStream(WideStringView text) : m_text(text) {}
  std::size_t Read(char16_t* buffer, std::size_t capacity) override;

 private:
  WideStringView m_text;
  std::size_t m_position = 0;
};
