#include "render/image/dib_section.h"

#include <cstdlib>
#include <cstring>

DibSection::~DibSection() { Reset(); }

void DibSection::Reset() {
  if (m_dc != nullptr) {
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
    m_dc = nullptr;
  }
  if (m_bitmap != nullptr) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_width = m_height = 0;
}

bool DibSection::Create(const BITMAPINFO& info, const void* bits) {
  Reset();
  void* pixels = nullptr;
  m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (m_bitmap == nullptr || pixels == nullptr) {
    Reset();
    return false;
  }
  const BITMAPINFOHEADER& header = info.bmiHeader;
  m_width = header.biWidth;
  m_height = std::abs(header.biHeight);
  if (bits != nullptr) std::memcpy(pixels, bits, Stride(header.biBitCount, m_width) * std::size_t(m_height));
  m_dc = CreateCompatibleDC(nullptr);
  if (m_dc == nullptr) {
    Reset();
    return false;
  }
  m_previous = SelectObject(m_dc, m_bitmap);
  return true;
}

void DibSection::StretchDraw(HDC dc, int x, int y, int width, int height) {
  if (m_dc == nullptr) return;
  StretchBlt(dc, x, y, width, height, m_dc, 0, 0, m_width, m_height, SRCCOPY);
}
