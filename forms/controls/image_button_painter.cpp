#include "forms/controls/image_button_painter.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/geometry.h"

namespace {

// The longest label drawn.
constexpr int kLabelCharacters = 63;
constexpr int kFocusInset = 3;

}  // namespace

void ImageButtonPainter::Attach(HWND button) {
  m_button = button;
  SendMessageW(button, BM_SETSTYLE, BS_OWNERDRAW, TRUE);
}

void ImageButtonPainter::SetIcon(HICON icon) {
  m_icon = icon;
  if (m_button != nullptr) RedrawWindow(m_button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ImageButtonPainter::Paint(const DRAWITEMSTRUCT& item) const {
  const int width = item.rcItem.right - item.rcItem.left;
  const int height = item.rcItem.bottom - item.rcItem.top;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(item.hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(item.hDC, width, height);
  if (memory == nullptr || bitmap == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  RECT area{0, 0, width, height};
  FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(memory, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  SetBkMode(memory, TRANSPARENT);
  HGDIOBJ oldFont = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0))) {
    oldFont = SelectObject(memory, font);
  }

  char16_t label[kLabelCharacters + 1] = {};
  const int length = GetWindowTextW(item.hwndItem, label, kLabelCharacters + 1);
  SIZE extent{0, 0};
  GetTextExtentPoint32W(memory, label, length, &extent);
  const int x = (width - m_iconWidth - m_gap - extent.cx) / 2 + (pushed ? 1 : 0);
  if (m_icon != nullptr) {
    DrawIconEx(memory, x, (height - m_iconHeight) / 2, m_icon, m_iconWidth, m_iconHeight, 0, nullptr, DI_NORMAL);
  }
  ExtTextOutW(memory, x + m_gap + m_iconWidth, (height - extent.cy) / 2, 0, nullptr, label, static_cast<UINT>(length),
              nullptr);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = area;
    InflateRect(&focus, -kFocusInset, -kFocusInset);
    DrawFocusRect(memory, &focus);
  }
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory, 0, 0, SRCCOPY);

  if (oldFont != nullptr) SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}
