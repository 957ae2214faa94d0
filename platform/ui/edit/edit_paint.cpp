// Drawing an edit: the parent's colours, the frame, the lines with the
// selection marked, and the caret.
#include <algorithm>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/edit/edit_control.h"

namespace platform {

void EditControl::Paint(HDC dc) {
  RECT client{};
  GetClientRect(window_, &client);
  const DWORD style = Style();
  const bool enabled = IsWindowEnabled(window_);
  const int saved = SaveDC(dc);
  SelectObject(dc, font_ ? font_ : GetStockObject(SYSTEM_FONT));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  // The parent may colour the field; a read-only or disabled one asks as a static.
  const UINT request = (!enabled || (style & ES_READONLY)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  FillRect(dc, &client, controls::ParentColours(window_, dc, request));
  const int frame = FrameWidth();
  if (frame) controls::Frame(dc, client, COLOR_WINDOWFRAME);
  const COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);

  // Text scrolled aside stays out of the margins and off the frame.
  const RECT format = FormatRect();
  IntersectClipRect(dc, format.left, client.top + frame, format.right, client.bottom - frame);
  SetBkMode(dc, TRANSPARENT);
  const bool showSelection = text_.HasSelection() && (focused_ || (style & ES_NOHIDESEL));
  const std::size_t first = multiLine_ ? firstLine_ : 0;
  const std::size_t last = std::min(layout_.LineCount(), first + std::size_t(VisibleLines()) + 1);
  for (std::size_t line = first; line < last; ++line) PaintLine(dc, line, text, showSelection);

  if (focused_ && caretOn_) {
    const POINT at = CaretPoint(text_.Caret());
    const RECT caret{at.x, at.y, at.x + 1, at.y + lineHeight_};
    HBRUSH ink = CreateSolidBrush(text);
    FillRect(dc, &caret, ink);
    DeleteObject(ink);
  }
  RestoreDC(dc, saved);
}

void EditControl::PaintLine(HDC dc, std::size_t line, COLORREF text, bool showSelection) {
  const EditLine& l = layout_.Line(line);
  const POINT origin = CaretPoint(l.start);
  // Only what the field shows is drawn, a line's height either side to
  // spare for glyphs that reach out of their cells: a line of millions of
  // characters costs what a screenful does.
  const RECT format = FormatRect();
  const int spare = 2 * lineHeight_;
  const auto [first, last] = layout_.Between(line, format.left - spare - origin.x, format.right + spare - origin.x);
  const std::size_t from = showSelection ? std::clamp(text_.SelectionStart(), first, last) : last;
  const std::size_t to = showSelection ? std::clamp(text_.SelectionEnd(), first, last) : last;
  auto draw = [&](std::size_t a, std::size_t b, bool selected) {
    if (a >= b) return;
    const int x = origin.x + layout_.XOnLine(line, a);
    if (selected) {
      const RECT mark{x, origin.y, origin.x + layout_.XOnLine(line, b), origin.y + lineHeight_};
      FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, text);
    }
    const std::u16string shown = Shown(a, b);
    ExtTextOutW(dc, x, origin.y, 0, nullptr, shown.data(), UINT(shown.size()), nullptr);
  };
  draw(first, from, false);
  draw(from, to, true);
  draw(to, last, false);
}

}  // namespace platform
