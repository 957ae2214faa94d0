// The widths of one font's characters and its height, asked of the device
// once each. Layout measures every word of a page; each measuring call
// through the device context costs a handle lookup and a font selection,
// which took more time than the measuring itself.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/gdi/gdi.h"

class FontMetrics {
 public:
  explicit FontMetrics(HFONT font) : m_font(font) { m_latin.fill(kUnknown); }

  // The run's width and the font's height, as the device measures them.
  // The font is selected into the DC when the device is asked.
  SIZE Measure(HDC dc, const char16_t* text, int length);
  // Each character's advance into `advances`, the widths Measure sums;
  // false (and `advances` unfinished) for a run holding a character outside
  // the basic plane, which the device measures only with its neighbour.
  bool Advances(HDC dc, const char16_t* text, int length, std::int32_t* advances);

 private:
  static constexpr std::int32_t kUnknown = -1;

  std::int32_t AdvanceOf(HDC dc, char16_t c);
  // From the Latin table at hand, else as AdvanceOf; kUnknown for a
  // character outside the basic plane (or half of one).
  std::int32_t Advance(HDC dc, char16_t c);

  // Past this many other characters a font measures them each time: the
  // widths of one font stay small whatever a page writes in it.
  static constexpr std::size_t kMaxOthers = 4096;

  HFONT m_font;
  std::int32_t m_height = kUnknown;
  std::array<std::int32_t, 256> m_latin;
  std::unordered_map<char16_t, std::int32_t> m_others;
};
