// The EDIT window driven by messages: typing and keys, selection, undo,
// the clipboard, notifications to the parent, filters and styles.
#include <gtest/gtest.h>

#include "platform/ui/controls/button.h"
#include "platform/ui/edit/tests/edit_test.h"

using namespace edit_test;

namespace {

constexpr DWORD kField = WS_BORDER | ES_AUTOHSCROLL;

TEST(EditTyping, KeysEditTheTextAndEachChangeIsNotified) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20);
  ASSERT_TRUE(edit);
  parent.Take();
  Type(edit, u"helo");
  Key(edit, VK_LEFT);
  Type(edit, u"l");
  EXPECT_EQ(Text(edit), u"hello");
  PostKey(edit, VK_END);
  PostKey(edit, VK_BACK);  // the Back key the soft-key bar hands on
  EXPECT_EQ(Text(edit), u"hell");
  Key(edit, VK_HOME);
  Key(edit, VK_DELETE);
  EXPECT_EQ(Text(edit), u"ell");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(0)));
  // Each of the seven changes: EN_UPDATE, then EN_CHANGE; moves alone say nothing.
  std::vector<WORD> expected;
  for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {EN_UPDATE, EN_CHANGE});
  EXPECT_EQ(Codes(parent.Take()), expected);
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST(EditTyping, ControlCharactersTypeNothing) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"ab");
  parent.Take();
  Type(edit, u"\x1b\t\r");
  EXPECT_EQ(Text(edit), u"ab");
  EXPECT_TRUE(parent.Take().empty());
}

struct SelectionCase {
  const char* name;
  std::vector<std::pair<UINT, int>> keys;  // key and count; shifted when count < 0
  DWORD start, end;
};

class EditSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(EditSelection, ShiftArrowsHomeAndEnd) {
  const SelectionCase& c = GetParam();
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"abcdef");
  SendMessageW(edit, EM_SETSEL, 3, 3);
  for (auto [key, count] : c.keys) {
    if (count < 0) Shifted(edit, key, -count);
    else for (int i = 0; i < count; ++i) Key(edit, key);
  }
  EXPECT_EQ(Selection(edit), std::make_pair(c.start, c.end));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditSelection,
    ::testing::Values(SelectionCase{"ShiftLeft", {{VK_LEFT, -2}}, 1, 3},
                      SelectionCase{"ShiftRight", {{VK_RIGHT, -2}}, 3, 5},
                      SelectionCase{"ShiftHome", {{VK_HOME, -1}}, 0, 3},
                      SelectionCase{"ShiftEnd", {{VK_END, -1}}, 3, 6},
                      SelectionCase{"LeftCollapsesToStart", {{VK_RIGHT, -2}, {VK_LEFT, 1}}, 3, 3},
                      SelectionCase{"RightCollapsesToEnd", {{VK_LEFT, -2}, {VK_RIGHT, 1}}, 3, 3},
                      SelectionCase{"ShiftBackOverAnchor", {{VK_RIGHT, -1}, {VK_LEFT, -3}}, 1, 3},
                      SelectionCase{"UpDownLeaveOneLineAlone", {{VK_UP, 1}, {VK_DOWN, 1}}, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditSelectionMessages, SetSelSelectsAllDropsAndReplaces) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"hello world");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(11)));
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 11));
  SendMessageW(edit, EM_SETSEL, 9, 2);  // the caret goes to the second end
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(2), DWORD(9)));
  SendMessageW(edit, EM_SETSEL, WPARAM(-1), 0);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(2), DWORD(2)));
  SendMessageW(edit, EM_SETSEL, 6, 11);
  Type(edit, u"there");
  EXPECT_EQ(Text(edit), u"hello there");
  SendMessageW(edit, EM_SETSEL, 0, 5);
  parent.Take();
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"hi"));
  EXPECT_EQ(Text(edit), u"hi there");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(2), DWORD(2)));
  EXPECT_EQ(Codes(parent.Take()), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"hello there");
}

TEST(EditUndo, OneLevelTogglesBetweenUndoAndRedo) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"start");
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  SendMessageW(edit, EM_SETSEL, 5, 5);
  Type(edit, u" more");
  ASSERT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessageW(edit, WM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"start");
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"start more");
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"start");
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessageW(edit, EM_UNDO, 0, 0));
  SetWindowTextW(edit, u"fresh");
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
}

TEST(EditUndo, WritingBackTheSameTextKeepsTheUndoStep) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20);
  Type(edit, u"typed");
  parent.Take();
  // What a form does after each key: read the text, write it back, reselect.
  const std::u16string text = Text(edit);
  SetWindowTextW(edit, text.c_str());
  SendMessageW(edit, EM_SETSEL, 5, 5);
  EXPECT_TRUE(parent.Take().empty());
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
  ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"");
}

TEST(EditClipboard, CopyCutPasteAndClear) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"copy this text");
  SendMessageW(edit, EM_SETSEL, 5, 9);
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(FromClipboard(), u"this");
  EXPECT_EQ(Text(edit), u"copy this text");
  SendMessageW(edit, EM_SETSEL, 0, 5);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(FromClipboard(), u"copy ");
  EXPECT_EQ(Text(edit), u"this text");
  SendMessageW(edit, EM_SETSEL, 9, 9);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), u"this textcopy ");
  SendMessageW(edit, EM_SETSEL, 4, 9);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(edit), u"thiscopy ");
  ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"this textcopy ");
}

TEST(EditClipboard, PastePastTheLimitKeepsWhatWasTypedAndSaysMaxText) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20);
  SendMessageW(edit, EM_LIMITTEXT, 6, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 6);
  Type(edit, u"abc");
  PutOnClipboard(u"12345");
  parent.Take();
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), u"abc123");
  EXPECT_EQ(Codes(parent.Take()), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  Type(edit, u"x");
  EXPECT_EQ(Text(edit), u"abc123");
  EXPECT_EQ(Codes(parent.Take()), (std::vector<WORD>{EN_MAXTEXT}));
  // Text a program sets is not held to the limit.
  SetWindowTextW(edit, u"longer than six");
  EXPECT_EQ(Text(edit), u"longer than six");
}

TEST(EditClipboard, PasteWithoutTextChangesNothing) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"same");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  parent.Take();
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), u"same");
  EXPECT_TRUE(parent.Take().empty());
}

TEST(EditNumber, RefusesLettersButTakesDigits) {
  Parent parent;
  HWND edit = parent.Create(kField | ES_NUMBER, 200, 20);
  parent.Take();
  Type(edit, u"1a2-3");
  EXPECT_EQ(Text(edit), u"123");
  PutOnClipboard(u"45x");
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), u"123");
  EXPECT_EQ(Codes(parent.Take()).size(), 6u);  // three digits, each EN_UPDATE and EN_CHANGE
}

TEST(EditCase, UpperCaseStyleConvertsTypedAndSetText) {
  Parent parent;
  HWND edit = parent.Create(kField | ES_UPPERCASE, 200, 20, u"abc");
  Type(edit, u"d");
  EXPECT_EQ(Text(edit), u"DABC");
}

TEST(EditPassword, ShowsTheMaskButAnswersTheTextAndNeverCopiesIt) {
  Parent parent;
  HWND edit = parent.Create(kField | ES_PASSWORD, 200, 20);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
  Type(edit, u"s3cret");
  EXPECT_EQ(Text(edit), u"s3cret");
  PutOnClipboard(u"before");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(FromClipboard(), u"before");
  EXPECT_EQ(Text(edit), u"s3cret");
  SendMessageW(edit, EM_SETPASSWORDCHAR, u'#', 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), u'#');
  SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
  EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD);
}

TEST(EditReadOnly, RefusesEditsButCopies) {
  Parent parent;
  HWND edit = parent.Create(kField | ES_READONLY, 200, 20, u"fixed text");
  parent.Take();
  SendMessageW(edit, EM_SETSEL, 0, 5);
  Type(edit, u"x");
  PostKey(edit, VK_BACK);
  Key(edit, VK_DELETE);
  SendMessageW(edit, WM_CUT, 0, 0);  // copies; the text stays
  EXPECT_EQ(FromClipboard(), u"fixed");
  SendMessageW(edit, WM_PASTE, 0, 0);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(edit), u"fixed text");
  EXPECT_TRUE(parent.Take().empty());
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  Type(edit, u"F");
  EXPECT_EQ(Text(edit), u"F text");
}

TEST(EditNotifications, FocusAndSetText) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20);
  parent.Take();
  SetFocus(edit);
  SetFocus(parent.window());
  SetWindowTextW(edit, u"set");
  EXPECT_EQ(parent.Take(), (std::vector<Notice>{{kEditId, EN_SETFOCUS},
                                                {kEditId, EN_KILLFOCUS},
                                                {kEditId, EN_UPDATE},
                                                {kEditId, EN_CHANGE}}));
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST(EditNotifications, ParentMayDestroyTheEditOnChange) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20);
  // A second parent procedure: destroy the edit at its first change.
  static HWND victim;
  victim = edit;
  auto destroyer = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE && IsWindow(victim)) DestroyWindow(victim);
    return DefWindowProcW(window, message, wParam, lParam);
  };
  SetWindowLongPtrW(parent.window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+destroyer));
  Type(edit, u"x");
  EXPECT_FALSE(IsWindow(edit));
}

TEST(EditDialogCode, ArrowsAndReturnByKind) {
  Parent parent;
  HWND single = parent.Create(kField, 200, 20);
  HWND area = parent.Create(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 200, 60);
  HWND plainArea = parent.Create(ES_MULTILINE | ES_AUTOVSCROLL, 200, 60);
  constexpr LRESULT kBase = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  constexpr LRESULT kAllKeys = DLGC_WANTALLKEYS;
  auto code = [](HWND edit, UINT key) {
    MSG msg{edit, WM_KEYDOWN, key, 1, 0, {}};
    return SendMessageW(edit, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
  };
  EXPECT_EQ(SendMessageW(single, WM_GETDLGCODE, 0, 0), kBase);
  EXPECT_EQ(SendMessageW(area, WM_GETDLGCODE, 0, 0), kBase | kAllKeys);
  EXPECT_EQ(code(single, VK_DOWN), kBase & ~DLGC_WANTARROWS);  // the dialog moves on
  EXPECT_EQ(code(area, VK_DOWN), kBase);
  EXPECT_EQ(code(area, VK_RETURN), kBase | kAllKeys);
  EXPECT_EQ(code(plainArea, VK_RETURN), kBase);
  EXPECT_EQ(code(area, VK_ESCAPE), kBase);  // Back still cancels a dialog
}

TEST(EditMultiLine, LinesWrapAndReturnStartsALine) {
  Parent parent;
  // 20 characters a line: 162 wide less the border and two 1-pixel margins.
  HWND edit = parent.Create(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_BORDER, 166, 100);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
  Type(edit, u"the quick brown fox jumps");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), 20);
  Type(edit, u"\rover");
  EXPECT_EQ(Text(edit), u"the quick brown fox jumps\r\nover");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, WPARAM(-1), 0), 2);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 27, 0), 4);
  WCHAR line[32] = {8};
  EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 5);
  EXPECT_EQ(std::u16string(line, 5), u"jumps");
  // Up keeps the column: from the end of "over" to "jump|s".
  Key(edit, VK_UP);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(24), DWORD(24)));
  Key(edit, VK_UP);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(4), DWORD(4)));
  Key(edit, VK_UP);  // nothing above the first line
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(4), DWORD(4)));
  Key(edit, VK_END);  // the end of a wrapped line stays on it
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, WPARAM(-1), 0), 0);
  Key(edit, VK_HOME);
  Shifted(edit, VK_DOWN, 3);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(27)));
  Shifted(edit, VK_END);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(31)));
  // One typing run, line breaks and all, is one undo step; the lines follow.
  ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(edit), u"");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
  ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
}

TEST(EditMultiLine, SingleLineNeverTakesALineBreak) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20);
  Type(edit, u"a\rb");
  EXPECT_EQ(Text(edit), u"ab");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST(EditMultiLine, CaretLineScrollsIntoView) {
  Parent parent;
  HWND edit = parent.Create(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 160, 50);  // three lines of 16
  Type(edit, u"1\r2\r3\r4\r5");
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);  // EM_SETSEL does not scroll
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(SendMessageW(edit, EM_LINESCROLL, 0, 1));
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  SendMessageW(edit, EM_LINESCROLL, 0, 100);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
}

TEST(EditMultiLine, WithoutAutoScrollTakesOnlyWhatItShows) {
  Parent parent;
  HWND edit = parent.Create(ES_MULTILINE | ES_WANTRETURN, 160, 34);  // two lines
  parent.Take();
  Type(edit, u"1\r2\r3");
  EXPECT_EQ(Text(edit), u"1\r\n23");
  const auto codes = Codes(parent.Take());
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
}

TEST(EditScroll, OneLineFieldKeepsTheCaretInView) {
  Parent parent;
  // 80 pixels inside a 1-pixel border with no margins: ten characters.
  HWND edit = parent.Create(kField, 82, 20);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  Type(edit, u"abcdefghijklmnopqrst");
  const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GE(first, 10);
  const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, 19, 0);
  EXPECT_GE(GET_X_LPARAM(at), 1);
  EXPECT_LE(GET_X_LPARAM(at) + kCharWidth, 81);
  Key(edit, VK_HOME);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), 1);
  Key(edit, VK_END);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), first);
  EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 20, 0), -1);  // past the last character
}

TEST(EditScroll, MultiLineWithScrollBarKeepsItInStep) {
  Parent parent;
  HWND edit = parent.Create(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, 160, 50);
  Type(edit, u"1\r2\r3\r4\r5\r6");
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 5);
  EXPECT_EQ(info.nPage, 3u);
  EXPECT_EQ(info.nPos, 3);
  parent.Take();
  SendMessageW(edit, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 2);
  EXPECT_EQ(Codes(parent.Take()), (std::vector<WORD>{EN_VSCROLL}));
  SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_PAGEDOWN, 0), MAKELRESULT(3, TRUE));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(16), DWORD(16)));  // scrolling leaves the caret
}

struct AlignCase {
  const char* name;
  DWORD style;
  int x;  // of the first character
};

class EditAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(EditAlign, ShortTextStandsWhereTheStyleSays) {
  Parent parent;
  HWND edit = parent.Create(WS_BORDER | GetParam().style, 100, 20, u"ab");  // 98 inside the border
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  EXPECT_EQ(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), GetParam().x);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditAlign,
                         ::testing::Values(AlignCase{"Left", ES_LEFT, 1}, AlignCase{"Center", ES_CENTER, 1 + 40},
                                           AlignCase{"Right", ES_RIGHT, 1 + 81}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditScroll, WithoutAutoHScrollTheFieldTakesOnlyWhatFits) {
  Parent parent;
  // 81 pixels inside the border: ten characters and the caret after them.
  HWND edit = parent.Create(WS_BORDER, 83, 20);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  parent.Take();
  Type(edit, u"0123456789ab");
  EXPECT_EQ(Text(edit), u"0123456789");
  const auto codes = Codes(parent.Take());
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
}

TEST(EditPointer, TapPutsTheCaretAndDragSelects) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"pointer text");
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1 + 3 * kCharWidth, 10));
  EXPECT_EQ(GetFocus(), edit);
  SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1 + 7 * kCharWidth + 2, 10));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(1 + 7 * kCharWidth + 2, 10));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(3), DWORD(7)));
  EXPECT_EQ(GetCapture(), nullptr);
  const LRESULT hit = SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(1 + 5 * kCharWidth, 10));
  EXPECT_EQ(LOWORD(hit), 5);
  EXPECT_EQ(HIWORD(hit), 0);
}

TEST(EditQueries, LineLengthOfTheCaretLineAndMargins) {
  Parent parent;
  HWND edit = parent.Create(kField, 200, 20, u"field");
  SendMessageW(edit, EM_SETSEL, 5, 5);
  // At the end of a one-line field the caret stands at the line's length.
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, WPARAM(-1), 0), 5);
  SendMessageW(edit, EM_SETSEL, 1, 3);
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, WPARAM(-1), 0), 3);  // what is not selected
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 4));
  EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(3, 4));
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(format.left, 1 + 3);
  EXPECT_EQ(format.right, 200 - 1 - 4);
  // A new font (a form restyles its fields often) keeps margins given in pixels.
  SendMessageW(edit, WM_SETFONT, SendMessageW(edit, WM_GETFONT, 0, 0), TRUE);
  EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(3, 4));
  SendMessageW(edit, EM_SETMARGINS, EC_USEFONTINFO, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(kCharWidth / 4, kCharWidth / 4));
  EXPECT_EQ(SendMessageW(edit, EM_LIMITTEXT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), LRESULT(kEditLargestLimit));
}

TEST(EditClass, RegisteredAsABuiltInClass) {
  WNDCLASSW info{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"edit", &info));
  EXPECT_EQ(info.lpfnWndProc, &platform::EditWindowProc);
  EXPECT_GE(info.cbWndExtra, int(sizeof(void*)));
}

}  // namespace
