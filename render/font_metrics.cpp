#include "render/font_metrics.h"

namespace {

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }

}  // namespace

std::int32_t FontMetrics::AdvanceOf(HDC dc, char16_t c) {
  std::int32_t* known = c < m_latin.size() ? &m_latin[c] : nullptr;
  if (known == nullptr) {
    auto it = m_others.find(c);
    if (it != m_others.end()) return it->second;
  } else if (*known != kUnknown) {
    return *known;
  }
  SelectObject(dc, m_font);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, &c, 1, &size);
  m_height = size.cy;
  if (known != nullptr) return *known = size.cx;
  if (m_others.size() < kMaxOthers) m_others.emplace(c, size.cx);
  return size.cx;
}

std::int32_t FontMetrics::Advance(HDC dc, char16_t c) {
  const std::int32_t known = c < m_latin.size() ? m_latin[c] : kUnknown;
  if (known != kUnknown) return known;
  return IsSurrogate(c) ? kUnknown : AdvanceOf(dc, c);
}

SIZE FontMetrics::Measure(HDC dc, const char16_t* text, int length) {
  SIZE size{0, 0};
  if (dc == nullptr) return size;
  std::int32_t width = 0;
  for (int i = 0; i < length; ++i) {
    const std::int32_t advance = Advance(dc, text[i]);
    if (advance == kUnknown) {
      // A character outside the basic plane (or half of one) is measured
      // with its neighbour, as the device pairs them.
      SelectObject(dc, m_font);
      GetTextExtentPoint32W(dc, text, length, &size);
      m_height = size.cy;
      return size;
    }
    width += advance;
  }
  if (m_height == kUnknown) {
    SelectObject(dc, m_font);
    GetTextExtentPoint32W(dc, text, 0, &size);
    m_height = size.cy;
  }
  return SIZE{width, m_height};
}

bool FontMetrics::Advances(HDC dc, const char16_t* text, int length, std::int32_t* advances) {
  if (dc == nullptr) return false;
  for (int i = 0; i < length; ++i) {
    advances[i] = Advance(dc, text[i]);
    if (advances[i] == kUnknown) return false;
  }
  return true;
}
