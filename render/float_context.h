// The band of one layout pass: the horizontal room the box being laid out
// may use and the vertical position it has reached, the bottom margin still
// to collapse, and the areas of floating boxes. A layout pass makes one,
// resets it to the view and hands it down the box tree; nothing keeps it
// afterwards (the geometry it produced lives in the boxes).
#pragma once

#include <cstdint>
#include <vector>

class BoxModelMemo;

struct FloatArea {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint8_t onLeft = 0;
};

struct Band {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t Width() const { return right - left; }
};

class FloatContext {
 public:
  // Band (0, 0, width, height), nothing pending, no float area, not measuring.
  void Reset(std::int32_t viewWidth, std::int32_t viewHeight);
  // The first band at or below the current top at least `width` wide; when
  // none is, the last one tried. Its bottom equals its top.
  Band FindBand(std::int32_t width) const;

  Band m_band;
  std::int32_t m_pendingBottomMargin = 0;
  // Sorted by bottom edge. No box of this browser floats, so it stays empty
  // unless a caller adds areas; the band search serves them all the same.
  std::vector<FloatArea> m_floatAreas;
  // Set while a table cell measures its narrowest layout.
  std::uint8_t m_measuring = 0;
  // The pass's spacing by style; none outside a layout pass.
  BoxModelMemo* m_boxModels = nullptr;
};
