// A pen and a solid brush of one colour, selected into a device context for
// one scope and deleted at its end.
#pragma once

#include "platform/gdi/gdi.h"

class SolidTools {
 public:
  SolidTools(HDC dc, COLORREF colour, int penStyle = PS_SOLID)
      : m_dc(dc),
        m_pen(CreatePen(penStyle, 1, colour)),
        m_brush(CreateSolidBrush(colour)),
        m_oldPen(SelectObject(dc, m_pen)),
        m_oldBrush(SelectObject(dc, m_brush)) {}
  ~SolidTools() {
    SelectObject(m_dc, m_oldPen);
    SelectObject(m_dc, m_oldBrush);
    DeleteObject(m_pen);
    DeleteObject(m_brush);
  }
  SolidTools(const SolidTools&) = delete;
  SolidTools& operator=(const SolidTools&) = delete;

  HBRUSH Brush() const { return m_brush; }

 private:
  HDC m_dc;
  HPEN m_pen;
  HBRUSH m_brush;
  HGDIOBJ m_oldPen;
  HGDIOBJ m_oldBrush;
};
