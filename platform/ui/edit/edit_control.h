// Inside the EDIT class: the state of one edit window and its handling of
// messages, over the text model and the line layout.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/edit/edit.h"
#include "platform/ui/edit/edit_layout.h"
#include "platform/ui/edit/edit_text.h"

namespace platform {

class EditControl {
 public:
  EditControl(HWND window, const CREATESTRUCTW& create);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static constexpr UINT_PTR kCaretTimer = 1;
  static constexpr UINT kCaretBlink = 500;  // milliseconds

  DWORD Style() const;
  void SyncFilters();

  // Text changes. Each answers whether the window still exists after the
  // parent has been told (it may destroy the edit on a notification).
  bool UserInsert(std::u16string_view text, EditText::Source source);
  bool Apply(const EditText::Outcome& outcome);  // EN_ notices for a change or a refusal
  bool Changed();  // lays the new text out, shows the caret, notifies
  LRESULT SetText(LPCWSTR text);
  LRESULT ReplaceSelection(LPCWSTR text, bool undoable);

  // Keys and the pointer.
  void KeyDown(UINT key);
  LRESULT Char(char16_t c);
  void MoveCaret(std::size_t position, bool keepColumn = false);
  void MoveLines(int lines);
  void PointerDown(WPARAM keys, int x, int y);
  std::size_t PositionAt(int x, int y) const;
  LRESULT DialogCode(const MSG* message) const;

  // Clipboard.
  bool Copy() const;
  LRESULT Paste();

  // Geometry and scrolling. A change of the text, font, size or margins
  // measures and lays the lines out again and scrolls to the caret only
  // when the edit is next drawn or asked about them: a page of many fields
  // gives each its font, margins, size and text before any of them shows.
  void LayoutDue(bool font, bool toCaret);
  void ChangeDue(const EditChange& change);  // lays out again only the lines the change touched
  void Settle();  // does what is due
  // A message that reads no line or scroll position and changes no text but by WM_SETTEXT.
  static bool KeepsLayoutDue(UINT message);
  void Relayout();
  int WrapWidth() const;  // 0 when the lines never wrap
  EditLayout::Measure Measurer() const;
  bool Fits(std::size_t start, std::size_t end, std::u16string_view insert);
  int FrameWidth() const;  // the 1-pixel frame of WS_BORDER or WS_EX_CLIENTEDGE
  RECT FormatRect() const;
  int VisibleLines() const;
  int AlignOffset(std::size_t line) const;
  POINT CaretPoint(std::size_t position) const;  // client coordinates
  bool ScrollsSideways() const;
  void ScrollToCaret();
  void ClampScroll();
  void ScrollLines(int lines);
  LRESULT ScrollRequest(WORD request, int thumb, bool vertical);
  void UpdateScrollBar();
  void SetMargins(WPARAM which, int left, int right);
  void SetFont(HFONT font, bool redraw);
  void MeasureFont();  // line height, average width and font margins of font_
  std::u16string Shown(std::size_t from, std::size_t to) const;  // as drawn: masked for a password

  // Painting and the caret.
  void Paint(HDC dc);
  void PaintLine(HDC dc, std::size_t line, COLORREF text, bool showSelection);
  void RestartCaret();
  void Invalidate();

  // Line queries of the EM_ messages.
  LRESULT LineLength(int position) const;
  LRESULT GetLine(std::size_t line, LPWSTR buffer) const;

  HWND window_;
  bool multiLine_;
  bool ownBar_;  // created with WS_VSCROLL: the window's bar shows the lines
  EditText text_;
  EditLayout layout_;
  HFONT font_ = nullptr;  // as set by WM_SETFONT; null: the system font
  int lineHeight_ = 16;
  int averageWidth_ = 8;
  int leftMargin_ = 0;
  int rightMargin_ = 0;
  bool fontMargins_ = true;  // the margins follow the font (EC_USEFONTINFO)
  char16_t passwordChar_ = u'*';
  int scrollX_ = 0;
  std::size_t firstLine_ = 0;
  int column_ = -1;  // the x that Up and Down keep
  bool focused_ = false;
  bool caretOn_ = false;
  bool shift_ = false;
  bool tracking_ = false;
  bool settingBar_ = false;
  bool fontDue_ = false;
  bool layoutDue_ = false;
  std::optional<EditChange> changeDue_;  // when no whole layout is due
  bool caretDue_ = false;
};

}  // namespace platform
