// The EDIT class's keys, pointer, dialog code and clipboard.
#include <algorithm>
#include <climits>

#include "platform/ui/clipboard.h"
#include "platform/ui/controls/button.h"  // the DLGC_ codes
#include "platform/ui/edit/edit_control.h"

namespace platform {

void EditControl::KeyDown(UINT key) {
  const std::size_t caret = text_.Caret();
  const std::size_t line = layout_.LineOf(caret);
  switch (key) {
    case VK_SHIFT:
      shift_ = true;
      return;
    case VK_LEFT:
      // A selection collapses to its start; else one character back.
      if (text_.HasSelection() && !shift_) MoveCaret(text_.SelectionStart());
      else MoveCaret(text_.Previous(caret));
      return;
    case VK_RIGHT:
      if (text_.HasSelection() && !shift_) MoveCaret(text_.SelectionEnd());
      else MoveCaret(text_.Next(caret));
      return;
    case VK_UP:
    case VK_DOWN:
      // A field of one line leaves Up and Down to the dialog or page.
      if (multiLine_) MoveLines(key == VK_UP ? -1 : 1);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      if (multiLine_) MoveLines((key == VK_PRIOR ? -1 : 1) * std::max(1, VisibleLines()));
      return;
    case VK_HOME:
      MoveCaret(layout_.Line(line).start);
      return;
    case VK_END:
      MoveCaret(layout_.PositionAt(line, INT_MAX));  // stays on a wrapped line
      return;
    case VK_DELETE:
      Apply(text_.DeleteForward());
      return;
    default:
      return;
  }
}

LRESULT EditControl::Char(char16_t c) {
  if (c == u'\b') {
    Apply(text_.DeleteBackward());
    return 0;
  }
  if (c == u'\r' || c == u'\n') {
    if (multiLine_) UserInsert(u"\r\n", EditText::Source::Typed);
    return 0;
  }
  if (c < 0x20 || c == 0x7F) return 0;  // Escape, Tab and other controls type nothing
  UserInsert(std::u16string_view(&c, 1), EditText::Source::Typed);
  return 0;
}

void EditControl::MoveCaret(std::size_t position, bool keepColumn) {
  if (shift_ || tracking_) text_.Select(text_.Anchor(), position);
  else text_.Select(position, position);
  if (!keepColumn) column_ = -1;
  RestartCaret();
  ScrollToCaret();
  Invalidate();
}

void EditControl::MoveLines(int lines) {
  const std::size_t caret = text_.Caret();
  const std::size_t line = layout_.LineOf(caret);
  if (column_ < 0) column_ = layout_.XOf(caret) + AlignOffset(line);
  const long target = std::clamp(long(line) + lines, 0L, long(layout_.LineCount()) - 1);
  if (std::size_t(target) == line) return;
  MoveCaret(layout_.PositionAt(std::size_t(target), column_ - AlignOffset(std::size_t(target))), true);
}

void EditControl::PointerDown(WPARAM keys, int x, int y) {
  const HWND window = window_;
  if (GetFocus() != window) {
    SetFocus(window);  // the parent hears EN_SETFOCUS and may do anything
    if (!IsWindow(window) || GetFocus() != window) return;
  }
  const std::size_t position = PositionAt(x, y);
  if (keys & MK_SHIFT) text_.Select(text_.Anchor(), position);
  else text_.Select(position, position);
  tracking_ = true;
  SetCapture(window_);
  column_ = -1;
  RestartCaret();
  ScrollToCaret();
  Invalidate();
}

LRESULT EditControl::DialogCode(const MSG* message) const {
  const LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const bool wantsReturn = multiLine_ && (Style() & ES_WANTRETURN);
  if (!message) return wantsReturn ? code | DLGC_WANTALLKEYS : code;
  // Enter, and the character it makes, stay in an edit that takes lines.
  if ((message->message == WM_KEYDOWN || message->message == WM_CHAR) && message->wParam == VK_RETURN)
    return wantsReturn ? code | DLGC_WANTALLKEYS : code;
  // Up and Down in a field of one line move between the dialog's fields.
  if (message->message == WM_KEYDOWN && (message->wParam == VK_UP || message->wParam == VK_DOWN) && !multiLine_)
    return code & ~DLGC_WANTARROWS;
  return code;
}

bool EditControl::Copy() const {
  // A password never leaves its field.
  if ((Style() & ES_PASSWORD) || !text_.HasSelection()) return false;
  const std::u16string selected = text_.SelectedText();
  if (!OpenClipboard(window_)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(char16_t));
  bool copied = false;
  if (auto* data = static_cast<char16_t*>(GlobalLock(block))) {
    std::copy(selected.begin(), selected.end(), data);
    data[selected.size()] = 0;
    GlobalUnlock(block);
    copied = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  }
  if (!copied && block) GlobalFree(block);
  CloseClipboard();
  return copied;
}

LRESULT EditControl::Paste() {
  if (!OpenClipboard(window_)) return 0;
  std::u16string pasted;
  bool found = false;
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  if (const auto* data = static_cast<const char16_t*>(GlobalLock(block))) {
    // Up to the terminator, and never past the block's end.
    const std::size_t units = GlobalSize(block) / sizeof(char16_t);
    pasted.assign(data, std::find(data, data + units, u'\0'));
    GlobalUnlock(block);
    found = true;
  }
  CloseClipboard();
  if (found) UserInsert(pasted, EditText::Source::Pasted);
  return 0;
}

}  // namespace platform
