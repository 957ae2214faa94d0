// The EDIT window procedure and the messages that change or query the text.
#include "platform/ui/edit/edit_control.h"

#include <algorithm>
#include <vector>

#include "platform/ui/controls/control_support.h"

namespace platform {
namespace {

// Tells the parent; answers whether the edit still exists afterwards.
bool Notify(HWND window, WORD code) {
  controls::Notify(window, code);
  return IsWindow(window);
}

std::u16string_view Terminated(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// A position argument: -1 (or any negative) stands for "none given".
int PositionArgument(WPARAM value) { return int(INT_PTR(value)); }

}  // namespace

EditControl::EditControl(HWND window, const CREATESTRUCTW& create)
    : window_(window), multiLine_((create.style & ES_MULTILINE) != 0), ownBar_((create.style & WS_VSCROLL) != 0) {
  text_.SetMultiLine(multiLine_);
  text_.SetFits(
      [this](std::size_t start, std::size_t end, std::u16string_view insert) { return Fits(start, end, insert); });
  SyncFilters();
  text_.SetText(Terminated(create.lpszName));
  LayoutDue(true, false);
}

DWORD EditControl::Style() const { return DWORD(GetWindowLongW(window_, GWL_STYLE)); }

void EditControl::SyncFilters() {
  const DWORD style = Style();
  text_.SetNumberOnly(style & ES_NUMBER);
  text_.SetReadOnly(style & ES_READONLY);
  text_.SetCase((style & ES_UPPERCASE) ? EditText::Case::Upper
                : (style & ES_LOWERCASE) ? EditText::Case::Lower
                                         : EditText::Case::Any);
}

LRESULT EditControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The style may have changed since (SetWindowLong, EM_SETREADONLY): the
  // filters follow it before the text can change.
  const bool keepsDue = KeepsLayoutDue(message);
  if (!keepsDue || message == WM_SETTEXT) SyncFilters();
  if (!keepsDue) Settle();
  switch (message) {
    case WM_SETTEXT:
      return SetText(reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer || int(wParam) <= 0) return 0;
      const std::size_t count = std::min(text_.Length(), std::size_t(wParam) - 1);
      std::copy_n(text_.Text().begin(), count, buffer);
      buffer[count] = 0;
      return LRESULT(count);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(text_.Length());
    case WM_SETFONT:
      SetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
      LayoutDue(false, true);
      Invalidate();
      return 0;
    case WM_ENABLE:
      Invalidate();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole window
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (HDC dc = BeginPaint(window_, &paint)) {
        Paint(dc);
        EndPaint(window_, &paint);
      }
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      RestartCaret();
      Invalidate();
      Notify(window_, EN_SETFOCUS);
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kCaretTimer);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      shift_ = false;
      caretOn_ = false;
      KillTimer(window_, kCaretTimer);
      Invalidate();
      Notify(window_, EN_KILLFOCUS);
      return 0;
    case WM_TIMER:
      if (wParam != kCaretTimer) return 0;
      caretOn_ = !caretOn_;
      Invalidate();
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(reinterpret_cast<const MSG*>(lParam));
    case WM_KEYDOWN:
      KeyDown(UINT(wParam));
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) shift_ = false;
      return 0;
    case WM_CHAR:
      return Char(char16_t(wParam));
    case WM_LBUTTONDOWN:
      PointerDown(wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_ && GetCapture() == window_)
        MoveCaret(PositionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (tracking_) {
        tracking_ = false;
        if (GetCapture() == window_) ReleaseCapture();
      }
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      ScrollRequest(LOWORD(wParam), short(HIWORD(wParam)), message == WM_VSCROLL);
      Notify(window_, message == WM_VSCROLL ? EN_VSCROLL : EN_HSCROLL);
      return 0;

    case WM_COPY:
      Copy();
      return 0;
    case WM_CUT:
      if (Copy()) Apply(text_.DeleteSelection());
      return 0;
    case WM_CLEAR:
      Apply(text_.DeleteSelection());
      return 0;
    case WM_PASTE:
      return Paste();
    case WM_UNDO:
    case EM_UNDO:
      if (!text_.Undo()) return FALSE;
      Changed();
      return TRUE;
    case EM_CANUNDO:
      return text_.CanUndo();
    case EM_EMPTYUNDOBUFFER:
      text_.EmptyUndo();
      return 0;

    case EM_GETSEL: {
      const std::size_t start = text_.SelectionStart();
      const std::size_t end = text_.SelectionEnd();
      if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = DWORD(start);
      if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = DWORD(end);
      return end > 0xFFFF ? -1 : MAKELRESULT(WORD(start), WORD(end));
    }
    case EM_SETSEL: {
      const int start = PositionArgument(wParam);
      const int end = PositionArgument(WPARAM(lParam));
      if (start == -1) {
        text_.Select(text_.Caret(), text_.Caret());  // only drops the selection
      } else {
        const std::size_t length = text_.Length();
        text_.Select(start < 0 ? length : std::size_t(start), end < 0 ? length : std::size_t(end));
      }
      column_ = -1;
      RestartCaret();
      Invalidate();
      return 0;
    }
    case EM_REPLACESEL:
      return ReplaceSelection(reinterpret_cast<LPCWSTR>(lParam), wParam != 0);
    case EM_SCROLLCARET:
      ScrollToCaret();
      Invalidate();
      return TRUE;
    case EM_LIMITTEXT:
      text_.SetLimit(wParam == 0 ? kEditLargestLimit : std::size_t(wParam));
      return 0;
    case EM_GETLIMITTEXT:
      return LRESULT(text_.Limit());
    case EM_GETMODIFY:
      return text_.Modified();
    case EM_SETMODIFY:
      text_.SetModified(wParam != 0);
      return 0;
    case EM_SETREADONLY: {
      const DWORD style = Style();
      SetWindowLongW(window_, GWL_STYLE, LONG(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      Invalidate();
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      if (multiLine_) return 0;  // a multi-line edit never masks
      const DWORD style = Style();
      if (wParam) passwordChar_ = char16_t(wParam);
      SetWindowLongW(window_, GWL_STYLE, LONG(wParam ? style | ES_PASSWORD : style & ~ES_PASSWORD));
      LayoutDue(false, true);
      Invalidate();
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return (Style() & ES_PASSWORD) ? passwordChar_ : 0;
    case EM_SETMARGINS:
      SetMargins(wParam, LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(WORD(leftMargin_), WORD(rightMargin_));
    case EM_GETRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = FormatRect();
      return 0;

    case EM_GETLINECOUNT:
      return LRESULT(layout_.LineCount());
    case EM_LINEINDEX: {
      const int line = PositionArgument(wParam);
      if (line < 0) return LRESULT(layout_.Line(layout_.LineOf(text_.Caret())).start);
      return std::size_t(line) < layout_.LineCount() ? LRESULT(layout_.Line(std::size_t(line)).start) : -1;
    }
    case EM_LINEFROMCHAR: {
      const int position = PositionArgument(wParam);
      return LRESULT(layout_.LineOf(position < 0 ? text_.SelectionStart() : std::size_t(position)));
    }
    case EM_LINELENGTH:
      return LineLength(PositionArgument(wParam));
    case EM_GETLINE:
      return GetLine(multiLine_ ? std::size_t(wParam) : 0, reinterpret_cast<LPWSTR>(lParam));
    case EM_GETFIRSTVISIBLELINE:
      return multiLine_ ? LRESULT(firstLine_) : LRESULT(layout_.PositionAt(0, scrollX_));
    case EM_LINESCROLL:
      if (!multiLine_) return FALSE;
      if (ScrollsSideways()) scrollX_ += int(INT_PTR(wParam)) * averageWidth_;
      ScrollLines(int(lParam));
      return TRUE;
    case EM_SCROLL:
      if (!multiLine_) return FALSE;
      return ScrollRequest(WORD(wParam), 0, true);
    case EM_POSFROMCHAR: {
      if (wParam >= text_.Length()) return -1;
      const POINT point = CaretPoint(std::size_t(wParam));
      return MAKELRESULT(WORD(point.x), WORD(point.y));
    }
    case EM_CHARFROMPOS: {
      const std::size_t position = PositionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return MAKELRESULT(WORD(position), WORD(layout_.LineOf(position)));
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

LRESULT EditControl::SetText(LPCWSTR text) {
  // Writing back the text already shown (as a form does after each key)
  // keeps the user's undo step and selection.
  const std::u16string_view given = Terminated(text);
  if (given == text_.Text()) return TRUE;
  text_.SetText(given);
  scrollX_ = 0;
  firstLine_ = 0;
  Changed();
  return TRUE;
}

LRESULT EditControl::ReplaceSelection(LPCWSTR text, bool undoable) {
  Apply(text_.Insert(Terminated(text), EditText::Source::Program, undoable));
  return 0;
}

bool EditControl::UserInsert(std::u16string_view text, EditText::Source source) {
  const EditText::Outcome outcome = text_.Insert(text, source);
  // Only a character the number filter turns away is worth a beep; a
  // read-only field stays quiet, as a display should.
  if (outcome.refused && !text_.ReadOnly()) MessageBeep(MB_OK);
  return Apply(outcome);
}

bool EditControl::Apply(const EditText::Outcome& outcome) {
  const HWND window = window_;
  if (outcome.changed && !Changed()) return false;
  if (outcome.limited) return Notify(window, EN_MAXTEXT);
  return true;
}

bool EditControl::Changed() {
  const HWND window = window_;
  column_ = -1;
  ChangeDue(text_.LastChange());
  RestartCaret();
  Invalidate();
  return Notify(window, EN_UPDATE) && Notify(window, EN_CHANGE);
}

void EditControl::SetMargins(WPARAM which, int left, int right) {
  // EC_USEFONTINFO: a quarter of the font's average character, following
  // later fonts; margins given in pixels stay through font changes.
  fontMargins_ = which == EC_USEFONTINFO;
  if (fontMargins_) {
    leftMargin_ = rightMargin_ = std::max(1, averageWidth_ / 4);
  } else {
    if (which & EC_LEFTMARGIN) leftMargin_ = left;
    if (which & EC_RIGHTMARGIN) rightMargin_ = right;
  }
  LayoutDue(false, true);
  Invalidate();
}

void EditControl::SetFont(HFONT font, bool redraw) {
  // A page gives its fields their font again at every layout: the same
  // font measures the same, and the text lies as it did.
  if (font != font_) {
    font_ = font;
    LayoutDue(true, false);
  }
  if (redraw) Invalidate();
}

void EditControl::MeasureFont() {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  lineHeight_ = std::max<int>(1, metrics.tmHeight);
  averageWidth_ = std::max<int>(1, metrics.tmAveCharWidth);
  if (fontMargins_) leftMargin_ = rightMargin_ = std::max(1, averageWidth_ / 4);
}

LRESULT EditControl::LineLength(int position) const {
  if (position >= 0) {
    const EditLine& line = layout_.Line(layout_.LineOf(std::size_t(position)));
    return LRESULT(line.end - line.start);
  }
  // -1: what is not selected on the lines the selection touches.
  const EditLine& first = layout_.Line(layout_.LineOf(text_.SelectionStart()));
  const EditLine& last = layout_.Line(layout_.LineOf(text_.SelectionEnd()));
  if (!text_.HasSelection()) return LRESULT(first.end - first.start);
  const std::size_t before = text_.SelectionStart() - first.start;
  const std::size_t after = last.end > text_.SelectionEnd() ? last.end - text_.SelectionEnd() : 0;
  return LRESULT(before + after);
}

LRESULT EditControl::GetLine(std::size_t line, LPWSTR buffer) const {
  if (!buffer || line >= layout_.LineCount()) return 0;
  const std::size_t room = *reinterpret_cast<const WORD*>(buffer);  // the size comes in the first character
  const EditLine& l = layout_.Line(line);
  const std::size_t count = std::min(room, l.end - l.start);
  std::copy_n(text_.Text().begin() + std::ptrdiff_t(l.start), count, buffer);
  return LRESULT(count);
}

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (!create) return FALSE;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new EditControl(window, *create)));
    // The edit answers for its text itself: the window keeps no second copy
    // of what may be millions of characters.
    CREATESTRUCTW nameless = *create;
    nameless.lpszName = nullptr;
    return DefWindowProcW(window, message, wParam, reinterpret_cast<LPARAM>(&nameless));
  }
  auto* edit = reinterpret_cast<EditControl*>(GetWindowLongPtrW(window, 0));
  if (!edit) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, 0, 0);
    delete edit;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return edit->Handle(message, wParam, lParam);
}

}  // namespace platform
