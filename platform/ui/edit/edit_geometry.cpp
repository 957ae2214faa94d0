// Where an edit's text stands in its window: the format rectangle, the
// layout of the lines, scrolling that keeps the caret in view.
#include <algorithm>
#include <memory>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/edit/edit_control.h"

namespace platform {

EditLayout::Measure EditControl::Measurer() const {
  // One device context serves every paragraph of a layout.
  struct Measuring {
    HDC dc;
    HGDIOBJ old;
    explicit Measuring(HGDIOBJ font) : dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, font)) {}
    ~Measuring() {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  };
  auto measuring = std::make_shared<Measuring>(font_ ? font_ : GetStockObject(SYSTEM_FONT));
  // A password measures as its mask, a run at a time.
  const char16_t mask = (Style() & ES_PASSWORD) ? passwordChar_ : 0;
  return [measuring, mask](std::u16string_view text, std::vector<int>& ends) {
    std::u16string masked;
    if (mask) {
      masked.assign(text.size(), mask);
      text = masked;
    }
    ends.assign(text.size(), 0);
    SIZE size{};
    GetTextExtentExPointW(measuring->dc, text.data(), int(text.size()), 0, nullptr, ends.data(), &size);
  };
}

std::u16string EditControl::Shown(std::size_t from, std::size_t to) const {
  if (Style() & ES_PASSWORD) return std::u16string(to - from, passwordChar_);
  return text_.Text().substr(from, to - from);
}

void EditControl::LayoutDue(bool font, bool toCaret) {
  fontDue_ = fontDue_ || font;
  layoutDue_ = true;
  caretDue_ = caretDue_ || toCaret;
  // The window's own bar shows the lines: it follows every change at once.
  if (ownBar_) Settle();
}

void EditControl::ChangeDue(const EditChange& change) {
  if (!layoutDue_) changeDue_ = changeDue_ ? Combine(*changeDue_, change) : change;
  caretDue_ = true;
  if (ownBar_) Settle();
}

void EditControl::Settle() {
  if (fontDue_) {
    fontDue_ = false;
    MeasureFont();
  }
  if (layoutDue_) {
    layoutDue_ = false;
    changeDue_.reset();
    Relayout();
    ClampScroll();
  } else if (changeDue_) {
    const EditChange change = *changeDue_;
    changeDue_.reset();
    layout_.Update(text_.Text(), change, multiLine_, WrapWidth(), Measurer());
    ClampScroll();
  }
  if (caretDue_) {
    caretDue_ = false;
    ScrollToCaret();
  }
}

bool EditControl::KeepsLayoutDue(UINT message) {
  // Messages of the program's own (reflected notifications among them) are
  // not the edit's.
  if (message >= WM_USER) return true;
  switch (message) {
    case WM_NCCREATE: case WM_CREATE: case WM_DESTROY: case WM_NCDESTROY:
    case WM_SETTEXT: case WM_GETTEXT: case WM_GETTEXTLENGTH: case WM_SETFONT: case WM_GETFONT:
    case WM_SIZE: case WM_MOVE: case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED: case WM_SHOWWINDOW:
    case WM_ENABLE: case WM_ERASEBKGND: case WM_SETFOCUS: case WM_KILLFOCUS: case WM_TIMER: case WM_KEYUP:
    case WM_GETDLGCODE: case EM_SETMARGINS: case EM_LIMITTEXT: case EM_GETLIMITTEXT: case EM_SETMODIFY:
    case EM_GETMODIFY: case EM_SETREADONLY: case EM_SETPASSWORDCHAR: case EM_GETPASSWORDCHAR: case EM_GETSEL:
    case EM_CANUNDO: case EM_EMPTYUNDOBUFFER:
      return true;
    default:
      return false;
  }
}

void EditControl::Relayout() { layout_.Build(text_.Text(), multiLine_, WrapWidth(), Measurer()); }

int EditControl::WrapWidth() const {
  if (!multiLine_ || (Style() & ES_AUTOHSCROLL)) return 0;
  const RECT format = FormatRect();
  return std::max<int>(1, format.right - format.left);
}

bool EditControl::Fits(std::size_t start, std::size_t end, std::u16string_view insert) {
  const DWORD style = Style();
  const RECT format = FormatRect();
  if (!multiLine_) {
    if (style & ES_AUTOHSCROLL) return true;
    // The line as it stands, without what goes and with what comes.
    std::vector<int> ends;
    if (!insert.empty()) Measurer()(insert, ends);
    const int width = layout_.Widest() - (layout_.XOf(end) - layout_.XOf(start)) + (ends.empty() ? 0 : ends.back());
    return width < format.right - format.left;  // the caret needs its pixel too
  }
  if (style & ES_AUTOVSCROLL) return true;
  std::u16string candidate = text_.Text();
  candidate.replace(start, end - start, insert);
  EditLayout lines;
  lines.Build(candidate, true, WrapWidth(), Measurer());
  return int(lines.LineCount()) <= VisibleLines();
}

int EditControl::FrameWidth() const {
  return controls::DrawsOwnBorder(window_) || (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 1 : 0;
}

RECT EditControl::FormatRect() const {
  RECT client{};
  GetClientRect(window_, &client);
  const int inset = FrameWidth();
  RECT format{client.left + inset + leftMargin_, client.top + inset, client.right - inset - rightMargin_,
              client.bottom - inset};
  if (multiLine_) {
    format.top += 1;
  } else {
    // One line sits in the middle of the field's height.
    format.top = std::max<LONG>(format.top, (client.bottom - lineHeight_) / 2);
  }
  format.right = std::max(format.right, format.left);
  format.bottom = std::max(format.bottom, format.top);
  return format;
}

int EditControl::VisibleLines() const {
  if (!multiLine_) return 1;
  const RECT format = FormatRect();
  return std::max(1, int(format.bottom - format.top) / lineHeight_);
}

int EditControl::AlignOffset(std::size_t line) const {
  const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
  if (align == ES_LEFT) return 0;
  const RECT format = FormatRect();
  const int free = int(format.right - format.left) - layout_.Line(line).width - 1;
  if (free <= 0) return 0;
  return align == ES_CENTER ? free / 2 : free;
}

POINT EditControl::CaretPoint(std::size_t position) const {
  const RECT format = FormatRect();
  const std::size_t line = layout_.LineOf(position);
  return POINT{LONG(format.left + AlignOffset(line) + layout_.XOnLine(line, position) - scrollX_),
               LONG(format.top + (long(line) - long(firstLine_)) * lineHeight_)};
}

std::size_t EditControl::PositionAt(int x, int y) const {
  const RECT format = FormatRect();
  std::size_t line = 0;
  if (multiLine_) {
    const long row = y < format.top ? -1 : (y - format.top) / lineHeight_;
    line = std::size_t(std::clamp(long(firstLine_) + row, 0L, long(layout_.LineCount()) - 1));
  }
  return layout_.PositionAt(line, x - format.left - AlignOffset(line) + scrollX_);
}

bool EditControl::ScrollsSideways() const { return !multiLine_ || (Style() & ES_AUTOHSCROLL); }

void EditControl::ClampScroll() {
  const RECT format = FormatRect();
  const int width = format.right - format.left;
  scrollX_ = ScrollsSideways() ? std::clamp(scrollX_, 0, std::max(0, layout_.Widest() + 1 - width)) : 0;
  const long lastTop = std::max(0L, long(layout_.LineCount()) - VisibleLines());
  firstLine_ = std::size_t(std::min(long(firstLine_), lastTop));
}

void EditControl::ScrollToCaret() {
  const std::size_t caret = text_.Caret();
  const std::size_t line = layout_.LineOf(caret);
  if (ScrollsSideways()) {
    const RECT format = FormatRect();
    const int width = format.right - format.left;
    const int x = AlignOffset(line) + layout_.XOnLine(line, caret);
    // Jump a quarter of the width past the caret, so typing on does not
    // scroll at every character.
    if (x < scrollX_) scrollX_ = x - width / 4;
    else if (x >= scrollX_ + width) scrollX_ = x - width + 1 + width / 4;
  }
  if (multiLine_) {
    const std::size_t visible = std::size_t(VisibleLines());
    if (line < firstLine_) firstLine_ = line;
    else if (line >= firstLine_ + visible) firstLine_ = line - visible + 1;
  }
  ClampScroll();
  UpdateScrollBar();
}

void EditControl::ScrollLines(int lines) {
  firstLine_ = std::size_t(std::max(0L, long(firstLine_) + lines));
  ClampScroll();
  UpdateScrollBar();
  Invalidate();
}

LRESULT EditControl::ScrollRequest(WORD request, int thumb, bool vertical) {
  const RECT format = FormatRect();
  const int page = vertical ? VisibleLines() : std::max(1, int(format.right - format.left) / averageWidth_);
  const int position = vertical ? int(firstLine_) : scrollX_ / averageWidth_;
  const int end = vertical ? int(layout_.LineCount()) : layout_.Widest() / averageWidth_ + 1;
  int delta = 0;
  switch (request) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = -page; break;
    case SB_PAGEDOWN: delta = page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: delta = thumb - position; break;
    case SB_TOP: delta = -position; break;
    case SB_BOTTOM: delta = end - position; break;
    default: return FALSE;
  }
  const std::size_t firstBefore = firstLine_;
  if (vertical) {
    ScrollLines(delta);
  } else if (ScrollsSideways()) {
    scrollX_ += delta * averageWidth_;
    ClampScroll();
    Invalidate();
  }
  return MAKELRESULT(WORD(short(long(firstLine_) - long(firstBefore))), TRUE);
}

void EditControl::UpdateScrollBar() {
  if (!multiLine_ || !ownBar_ || settingBar_) return;
  settingBar_ = true;  // a bar that appears narrows the client and comes back here
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = int(layout_.LineCount()) - 1;
  info.nPage = UINT(VisibleLines());
  info.nPos = int(firstLine_);
  SetScrollInfo(window_, SB_VERT, &info, TRUE);
  settingBar_ = false;
}

void EditControl::RestartCaret() {
  caretOn_ = focused_;
  if (focused_) SetTimer(window_, kCaretTimer, kCaretBlink, nullptr);
}

void EditControl::Invalidate() { InvalidateRect(window_, nullptr, FALSE); }

}  // namespace platform
