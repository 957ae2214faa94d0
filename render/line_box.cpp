#include "render/line_box.h"

#include "render/layout_limits.h"

void LineBox::Init(const Band& band) {
  left = band.left;
  top = band.top;
  right = band.right;
  bottom = band.bottom;
  used = 0;
  free = layout::Sub(right, left);
  flags = kEmpty;
}

void LineBox::Add(std::int32_t w, std::int32_t h) {
  used = layout::Add(used, w);
  flags &= static_cast<std::uint8_t>(~kEmpty);
  free = layout::Sub(free, w);
  if (free < 0) {
    right = layout::Sub(right, free);
    free = 0;
  }
  if (bottom - top < h) bottom = layout::Add(top, h);
}

LineBox& LineList::NewLine(FloatContext& floats, std::int32_t width) {
  SyncBandTop(floats);
  LineBox line;
  line.Init(floats.FindBand(width));
  m_lines.push_back(line);
  m_current = Count() - 1;
  return m_lines.back();
}

LineBox& LineList::CurrentOrNew(FloatContext& floats, std::int32_t width) {
  if (LineBox* line = Current()) return *line;
  return NewLine(floats, width);
}

void LineList::Clear() {
  m_lines.clear();
  m_current = -1;
}

void LineList::SyncBandTop(FloatContext& floats) const {
  if (m_current >= 0) floats.m_band.top = m_lines[m_current].bottom;
}
