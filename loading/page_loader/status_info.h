// Texts and a code handed to the UI callbacks (load and connection failures).
#pragma once

#include <cstdint>

#include "base/text/inline_buffer.h"

class StatusInfo {
 public:
  static constexpr std::uint32_t kTextLimit = 0x100000;

  StatusInfo(const char* first, std::int32_t code, const char* second = "", const char* third = "")
      : first_(first != nullptr ? first : "", kTextLimit),
        second_(second != nullptr ? second : "", kTextLimit),
        third_(third != nullptr ? third : "", kTextLimit),
        code_(code) {}
  virtual ~StatusInfo() = default;

  const char* First() const { return first_.Data(); }
  const char* Second() const { return second_.Data(); }
  const char* Third() const { return third_.Data(); }
  std::int32_t Code() const { return code_; }

 private:
  InlineBuffer<char, 32> first_;
  InlineBuffer<char, 32> second_;
  InlineBuffer<char, 32> third_;
  std::int32_t code_;
};
