// Bounds of page geometry. Lengths from a style are clamped and every sum of
// coordinates saturates, so that a hostile length (a margin of two billion
// pixels, a width of 1e9 %) gives a large page, never an overflow.
#pragma once

#include <algorithm>
#include <cstdint>

namespace layout {

// A single resolved length, in pixels, lies within +-kMaxLength.
constexpr std::int32_t kMaxLength = 1 << 24;
// Page coordinates lie within +-kCoordLimit, so the difference of any two
// still fits in 32 bits.
constexpr std::int32_t kCoordLimit = (1 << 30) - 1;

constexpr std::int32_t Clamp(std::int64_t value, std::int32_t limit = kCoordLimit) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -limit, limit));
}
constexpr std::int32_t Add(std::int32_t a, std::int32_t b) { return Clamp(std::int64_t(a) + b); }
constexpr std::int32_t Add(std::int32_t a, std::int32_t b, std::int32_t c) {
  return Clamp(std::int64_t(a) + b + c);
}
constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) { return Clamp(std::int64_t(a) - b); }
// A double clamped to a length; NaN gives 0.
inline std::int32_t LengthFromDouble(double value) {
  if (!(value == value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, -double(kMaxLength), double(kMaxLength)));
}

}  // namespace layout
