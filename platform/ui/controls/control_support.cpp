#include "platform/ui/controls/control_support.h"

#include <string>

namespace platform::controls {

void Notify(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

HBRUSH ParentColours(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  LRESULT brush = parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(control))
                         : 0;
  if (!brush) brush = DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  return reinterpret_cast<HBRUSH>(brush);
}

HFONT FontOrSystem(HFONT font) {
  return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int LineHeight(HWND control, HFONT font) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, FontOrSystem(font));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return metrics.tmHeight > 0 ? int(metrics.tmHeight) : 16;
}

void Frame(HDC dc, const RECT& rect, int colourIndex) {
  FrameRect(dc, &rect, GetSysColorBrush(colourIndex));
}

bool DrawsOwnBorder(HWND control) {
  const DWORD style = DWORD(GetWindowLongW(control, GWL_STYLE));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, DWORD(GetWindowLongW(control, GWL_EXSTYLE)));
  return (style & WS_BORDER) && frame.left == 0;
}

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(std::size_t(length) + 1, u'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(std::size_t(copied > 0 ? copied : 0));
  return text;
}

}  // namespace platform::controls
