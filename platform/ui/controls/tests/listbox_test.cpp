// The LISTBOX class: selection with keys and the pointer in each mode,
// sorted rows with their data, refusals of bad indexes, scrolling, owner
// drawing and its picture.
#include <gtest/gtest.h>

#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

constexpr int kId = 21;

struct List {
  Parent parent;
  TestFont font{8};  // rows 8 pixels high
  HWND hwnd;
  // rows: rows wholly shown.
  explicit List(DWORD style, int rowCount = 5, int rows = 3) {
    hwnd = parent.Create(u"LISTBOX", u"", style, {0, 0, 80, rows * 8}, kId);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
    for (int i = 0; i < rowCount; ++i) {
      const std::u16string text = u"row" + std::u16string(1, char16_t(u'0' + i));
      SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetFocus(hwnd);
    parent.Take();
  }
  LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(hwnd, m, w, l); }
  int SelChanges() {
    const auto n = parent.Take();
    return int(std::count(n.begin(), n.end(), Notice{kId, LBN_SELCHANGE}));
  }
  std::vector<int> Selected() {
    std::vector<int> rows(std::size_t(std::max<LRESULT>(0, Send(LB_GETSELCOUNT))));
    const LRESULT n = Send(LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(std::size_t(std::max<LRESULT>(0, n)));
    return rows;
  }
  std::u16string Text(int i) {
    std::u16string out(std::size_t(std::max<LRESULT>(0, Send(LB_GETTEXTLEN, WPARAM(i)))) + 1, u'\0');
    const LRESULT n = Send(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(out.data()));
    out.resize(std::size_t(std::max<LRESULT>(0, n)));
    return out;
  }
};

struct SingleKeyCase {
  const char* name;
  int start;  // LB_SETCURSEL first; -1 for none
  std::vector<UINT> keys;
  LRESULT selected;
  int notices;
};

class SingleSelectionKeys : public ::testing::TestWithParam<SingleKeyCase> {};

TEST_P(SingleSelectionKeys, MoveTheSelectionAndNotifyOnlyOnChange) {
  const SingleKeyCase& c = GetParam();
  List list(LBS_NOTIFY);
  list.Send(LB_SETCURSEL, WPARAM(c.start));
  EXPECT_EQ(list.SelChanges(), 0);  // the program's own changes are not announced
  for (UINT k : c.keys) Key(list.hwnd, k);
  EXPECT_EQ(list.Send(LB_GETCURSEL), c.selected);
  EXPECT_EQ(list.SelChanges(), c.notices);
  EXPECT_EQ(list.Send(LB_GETCARETINDEX), c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleSelectionKeys,
    ::testing::Values(SingleKeyCase{"FirstStepSelectsTheCaretRow", -1, {VK_DOWN}, 0, 1},
                      SingleKeyCase{"DownTwice", 0, {VK_DOWN, VK_DOWN}, 2, 2},
                      SingleKeyCase{"Up", 2, {VK_UP}, 1, 1},
                      SingleKeyCase{"RightStepsToTheNextRow", 1, {VK_RIGHT}, 2, 1},
                      SingleKeyCase{"LeftStepsToThePreviousRow", 1, {VK_LEFT}, 0, 1},
                      SingleKeyCase{"DownStopsAtTheLastRow", 4, {VK_DOWN, VK_RIGHT}, 4, 0},
                      SingleKeyCase{"UpStopsAtTheFirstRow", 0, {VK_UP, VK_LEFT}, 0, 0},
                      SingleKeyCase{"EndAndHome", 2, {VK_END, VK_HOME}, 0, 2},
                      SingleKeyCase{"PageDownMovesAPageLessOne", 0, {VK_NEXT}, 2, 1},
                      SingleKeyCase{"SpaceOnTheSelectedRowChangesNothing", 3, {VK_SPACE}, 3, 0},
                      SingleKeyCase{"OtherKeysAreLeftAlone", 1, {VK_F1, VK_ESCAPE, VK_RETURN}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListBox, WithoutNotifyStyleTheParentHearsNoSelectionChanges) {
  List list(0);
  Key(list.hwnd, VK_DOWN);
  Key(list.hwnd, VK_DOWN);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 1);
  EXPECT_EQ(list.SelChanges(), 0);
}

TEST(ListBox, MultipleSelectionMovesTheCaretAndFlipsRowsWithSpaceOrAction) {
  List list(LBS_NOTIFY | LBS_MULTIPLESEL);
  Key(list.hwnd, VK_DOWN);
  Key(list.hwnd, VK_RIGHT);
  EXPECT_TRUE(list.Selected().empty());
  EXPECT_EQ(list.SelChanges(), 0);
  EXPECT_EQ(list.Send(LB_GETCARETINDEX), 2);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 2);  // a multiple list answers its caret row
  Key(list.hwnd, VK_SPACE);
  Key(list.hwnd, VK_UP);
  Key(list.hwnd, VK_RETURN);
  EXPECT_EQ(list.Selected(), (std::vector<int>{1, 2}));
  Key(list.hwnd, VK_SPACE);
  EXPECT_EQ(list.Selected(), (std::vector<int>{2}));
  EXPECT_EQ(list.SelChanges(), 3);
  // Tapping a row flips it too.
  RECT row{};
  list.Send(LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  Tap(list.hwnd, row.left + 2, row.top + 2);
  EXPECT_EQ(list.Selected(), (std::vector<int>{0, 2}));
}

TEST(ListBox, ExtendedSelectionWidensFromTheAnchorWhileShiftIsHeld) {
  List list(LBS_NOTIFY | LBS_EXTENDEDSEL);
  Key(list.hwnd, VK_DOWN);  // caret 0 -> 1, selecting it alone
  EXPECT_EQ(list.Selected(), (std::vector<int>{1}));
  SendMessageW(list.hwnd, WM_KEYDOWN, VK_SHIFT, 1);
  Key(list.hwnd, VK_DOWN);
  Key(list.hwnd, VK_DOWN);
  SendMessageW(list.hwnd, WM_KEYUP, VK_SHIFT, 1);
  EXPECT_EQ(list.Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.Send(LB_GETANCHORINDEX), 1);
  Key(list.hwnd, VK_UP);
  EXPECT_EQ(list.Selected(), (std::vector<int>{2}));
  EXPECT_EQ(list.SelChanges(), 4);
}

TEST(ListBox, SortedRowsKeepTheirDataAndTheSelectionFollowsItsRow) {
  List list(LBS_SORT, 0);
  const std::pair<const char16_t*, int> rows[] = {{u"pear", 1}, {u"Apple", 2}, {u"banana", 3}, {u"apple", 4}};
  for (const auto& [text, data] : rows) {
    const LRESULT at = list.Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_GE(at, 0);
    list.Send(LB_SETITEMDATA, WPARAM(at), data);
  }
  // Case is ignored; equal rows keep the order they came in.
  const std::vector<std::pair<std::u16string, LRESULT>> expected = {{u"Apple", 2}, {u"apple", 4}, {u"banana", 3}, {u"pear", 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.Text(i), expected[std::size_t(i)].first);
    EXPECT_EQ(list.Send(LB_GETITEMDATA, WPARAM(i)), expected[std::size_t(i)].second);
  }
  list.Send(LB_SETCURSEL, 2);  // banana
  EXPECT_EQ(list.Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Aardvark")), 0);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 3);
  EXPECT_EQ(list.Send(LB_GETITEMDATA, 3), 3);
  EXPECT_EQ(list.Send(LB_DELETESTRING, 0), 4);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 2);
  EXPECT_EQ(list.Send(LB_DELETESTRING, 2), 3);  // removing the selected row leaves none selected
  EXPECT_EQ(list.Send(LB_GETCURSEL), LB_ERR);
  // Inserting at a place does not sort.
  EXPECT_EQ(list.Send(LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zebra")), 0);
  EXPECT_EQ(list.Text(0), u"zebra");
  EXPECT_EQ(list.Send(LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"PEAR")), 3);
  EXPECT_EQ(list.Send(LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"ap")), 1);
  EXPECT_EQ(list.Send(LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(u"ap")), 2);  // searching after row 1
  EXPECT_EQ(list.Send(LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"kiwi")), LB_ERR);
}

struct BadCase {
  const char* name;
  DWORD style;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class BadIndexes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadIndexes, AnswerErrorAndChangeNothing) {
  const BadCase& c = GetParam();
  List list(c.style | LBS_NOTIFY);
  for (int i = 0; i < 5; ++i) list.Send(LB_SETITEMDATA, WPARAM(i), 100 + i);
  if (c.style & LBS_MULTIPLESEL) list.Send(LB_SETSEL, TRUE, 1);
  else list.Send(LB_SETCURSEL, 1);
  std::u16string buffer(64, u'x');
  const LPARAM l = c.lParam == -2 ? reinterpret_cast<LPARAM>(buffer.data()) : c.lParam;
  EXPECT_EQ(SendMessageW(list.hwnd, c.message, c.wParam, l), LB_ERR);
  EXPECT_EQ(list.Send(LB_GETCOUNT), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.Send(LB_GETITEMDATA, WPARAM(i)), 100 + i);
    EXPECT_EQ(list.Text(i), u"row" + std::u16string(1, char16_t(u'0' + i)));
    EXPECT_EQ(list.Send(LB_GETSEL, WPARAM(i)), i == 1 ? 1 : 0);
  }
  EXPECT_EQ(buffer, std::u16string(64, u'x'));
  EXPECT_EQ(list.SelChanges(), 0);
}

constexpr DWORD kMulti = LBS_MULTIPLESEL;

INSTANTIATE_TEST_SUITE_P(
    Cases, BadIndexes,
    ::testing::Values(BadCase{"SetCurSelPastEnd", 0, LB_SETCURSEL, 5, 0},
                      BadCase{"SetCurSelNegative", 0, LB_SETCURSEL, WPARAM(-7), 0},
                      BadCase{"SetCurSelInMultipleList", kMulti, LB_SETCURSEL, 2, 0},
                      BadCase{"SetSelInSingleList", 0, LB_SETSEL, TRUE, 2},
                      BadCase{"SetSelPastEnd", kMulti, LB_SETSEL, TRUE, 9},
                      BadCase{"GetSelPastEnd", 0, LB_GETSEL, 5, 0},
                      BadCase{"GetTextPastEnd", 0, LB_GETTEXT, 5, -2},
                      BadCase{"GetTextLenNegative", 0, LB_GETTEXTLEN, WPARAM(-1), 0},
                      BadCase{"GetItemDataPastEnd", 0, LB_GETITEMDATA, 5, 0},
                      BadCase{"SetItemDataPastEnd", 0, LB_SETITEMDATA, 5, 7},
                      BadCase{"DeletePastEnd", 0, LB_DELETESTRING, 5, 0},
                      BadCase{"InsertPastEnd", 0, LB_INSERTSTRING, 6, reinterpret_cast<LPARAM>(u"late")},
                      BadCase{"SetCaretPastEnd", 0, LB_SETCARETINDEX, 5, 0},
                      BadCase{"SetTopPastEnd", 0, LB_SETTOPINDEX, 5, 0},
                      BadCase{"GetSelCountInSingleList", 0, LB_GETSELCOUNT, 0, 0},
                      BadCase{"GetSelItemsInSingleList", 0, LB_GETSELITEMS, 4, -2},
                      BadCase{"RangeInSingleList", 0, LB_SELITEMRANGEEX, 0, 4},
                      BadCase{"FindMissing", 0, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"nothing")},
                      BadCase{"SelectMissing", 0, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"zz")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListBox, RangeMessagesSelectAndClearRowsOfAMultipleList) {
  List list(kMulti);
  EXPECT_EQ(list.Send(LB_SELITEMRANGEEX, 1, 3), 0);
  EXPECT_EQ(list.Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.Send(LB_SELITEMRANGEEX, 4, 0), 0);  // from the last row down to 0: all cleared
  EXPECT_TRUE(list.Selected().empty());
  list.Send(LB_SETSEL, TRUE, -1);
  EXPECT_EQ(list.Send(LB_GETSELCOUNT), 5);
  list.Send(LB_SELITEMRANGE, FALSE, MAKELPARAM(0, 2));
  EXPECT_EQ(list.Selected(), (std::vector<int>{3, 4}));
  std::vector<int> two(2, -1);
  EXPECT_EQ(list.Send(LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(two.data())), 1);  // no more than asked
  EXPECT_EQ(two, (std::vector<int>{3, -1}));
}

TEST(ListBox, ClearingTheSelectionAnswersErrorButClears) {
  List list(0);
  list.Send(LB_SETCURSEL, 3);
  EXPECT_EQ(list.Send(LB_SETCURSEL, WPARAM(-1)), LB_ERR);
  EXPECT_EQ(list.Send(LB_GETCURSEL), LB_ERR);
}

TEST(ListBox, LongListsScrollToKeepTheCaretRowInView) {
  List list(LBS_NOTIFY | WS_VSCROLL, 10, 3);
  list.Send(LB_SETCURSEL, 0);
  for (int i = 0; i < 5; ++i) Key(list.hwnd, VK_DOWN);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 5);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 3);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list.hwnd, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 9);
  EXPECT_EQ(info.nPage, 3u);
  EXPECT_EQ(info.nPos, 3);
  SendMessageW(list.hwnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 6);
  SendMessageW(list.hwnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 7);  // no further than the last page
  SendMessageW(list.hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 2);
  Key(list.hwnd, VK_HOME);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 0);
  list.Send(LB_SETCURSEL, 9);  // the program's selection is brought into view too
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 7);
}

TEST(ListBox, OneRowListShowsTheCurrentRow) {
  List list(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 4, 1);
  for (int i = 0; i < 3; ++i) Key(list.hwnd, VK_RIGHT);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 2);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 2);
  Key(list.hwnd, VK_LEFT);
  EXPECT_EQ(list.Send(LB_GETTOPINDEX), 1);
}

TEST(ListBox, PointerSelectsDragsAndDoubleTapNotifies) {
  List list(LBS_NOTIFY, 5, 5);
  Tap(list.hwnd, 10, 2 * 8 + 3);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 2);
  EXPECT_EQ(list.SelChanges(), 1);
  SendMessageW(list.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 3));
  SendMessageW(list.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 8 + 3));
  SendMessageW(list.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 8 + 3));
  EXPECT_EQ(list.Send(LB_GETCURSEL), 1);
  EXPECT_EQ(list.SelChanges(), 2);
  SendMessageW(list.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 4 * 8 + 3));  // no button: nothing
  EXPECT_EQ(list.Send(LB_GETCURSEL), 1);
  SendMessageW(list.hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 3 * 8 + 3));
  SendMessageW(list.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 3 * 8 + 3));
  EXPECT_EQ(list.parent.Take(), (std::vector<Notice>{{kId, LBN_SELCHANGE}, {kId, LBN_DBLCLK}}));
  EXPECT_EQ(list.Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(10, 4 * 8 + 1)), MAKELRESULT(4, 0));
}

TEST(ListBox, TappingBelowTheLastRowChangesNothing) {
  List list(LBS_NOTIFY, 2, 5);
  list.Send(LB_SETCURSEL, 0);
  Tap(list.hwnd, 10, 4 * 8 + 2);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 0);
  EXPECT_EQ(list.SelChanges(), 0);
  EXPECT_EQ(HIWORD(list.Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(10, 4 * 8 + 2))), 1);
}

TEST(ListBox, TypedCharacterMovesToTheNextRowBeginningWithIt) {
  List list(LBS_NOTIFY, 0);
  for (const char16_t* t : {u"alpha", u"beta", u"bravo", u"charlie"}) list.Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(list.hwnd, WM_CHAR, u'b', 1);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 1);
  SendMessageW(list.hwnd, WM_CHAR, u'B', 1);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 2);
  SendMessageW(list.hwnd, WM_CHAR, u'b', 1);
  EXPECT_EQ(list.Send(LB_GETCURSEL), 1);  // wraps
  EXPECT_EQ(list.SelChanges(), 3);
}

TEST(ListBox, OwnerDrawnRowsAreMeasuredAndDrawnByTheParentWithTheirData) {
  Parent parent;
  parent.measuredHeight = 10;
  HWND list = parent.Create(u"LISTBOX", u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                            {0, 0, 60, 25}, kId);
  ASSERT_EQ(parent.measured.size(), 1u);
  EXPECT_EQ(parent.measured[0].CtlType, UINT(ODT_LISTBOX));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 10);
  for (int i = 0; i < 4; ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
    SendMessageW(list, LB_SETITEMDATA, WPARAM(i), 50 + i);
  }
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  ui_test::Drain();
  parent.drawn.clear();
  InvalidateRect(list, nullptr, TRUE);
  ui_test::Drain();
  ASSERT_EQ(parent.drawn.size(), 3u);  // rows 0 and 1 whole, row 2 in part
  for (UINT i = 0; i < 3; ++i) {
    const DRAWITEMSTRUCT& d = parent.drawn[i];
    EXPECT_EQ(d.CtlType, UINT(ODT_LISTBOX));
    EXPECT_EQ(d.CtlID, UINT(kId));
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemData, 50 + i);
    EXPECT_EQ(d.rcItem.top, LONG(i * 10));
    EXPECT_EQ(d.itemState & ODS_SELECTED, i == 1 ? UINT(ODS_SELECTED) : 0u);
  }
}

TEST(ListBox, IsAsHighAsItsWholeRowsUnlessToldOtherwise) {
  struct Case {
    DWORD style;
    int askedHeight;
    int height;
  };
  // Rows 8 pixels high (the test font); a border adds a pixel above and below.
  for (const Case& c : {Case{0, 30, 24}, Case{WS_BORDER, 30, 26}, Case{0, 5, 8}, Case{LBS_NOINTEGRALHEIGHT, 30, 30},
                        Case{WS_BORDER, 26, 26}}) {
    Parent parent;
    TestFont font(8);
    HWND list = parent.Create(u"LISTBOX", u"", c.style, {0, 0, 60, 60}, kId);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
    MoveWindow(list, 0, 0, 60, c.askedHeight, TRUE);
    RECT r;
    GetWindowRect(list, &r);
    EXPECT_EQ(r.bottom - r.top, c.height) << "style " << c.style << " asked " << c.askedHeight;
  }
}

TEST(ListBox, OwnerDrawnRowsWithoutStringsKeepTheCallersValue) {
  Parent parent;
  HWND list = parent.Create(u"LISTBOX", u"", LBS_OWNERDRAWFIXED, {0, 0, 60, 25}, kId);
  SendMessageW(list, LB_ADDSTRING, 0, 0x1234);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 0x1234);
}

TEST(ListBox, AnswersWhatADialogNeeds) {
  List list(0);
  EXPECT_EQ(list.Send(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);
  EXPECT_EQ(list.Send(WM_GETFONT), reinterpret_cast<LRESULT>(list.font.font));
  EXPECT_EQ(list.Send(LB_GETITEMHEIGHT), 8);
}

TEST(ListBox, PictureOfTheSelectedRowEnabledAndDisabled) {
  List list(WS_BORDER, 3, 3);
  TestFont small(4);  // letters 1x2 blocks in 2-pixel cells
  list.Send(WM_SETFONT, reinterpret_cast<WPARAM>(small.font), TRUE);
  MoveWindow(list.hwnd, 0, 0, 12, 14, TRUE);
  list.Send(LB_SETCURSEL, 1);
  SetFocus(list.parent.window.hwnd);  // no focus mark in the picture
  EXPECT_EQ(Joined(Picture(list.hwnd)),
            "############\n"
            "#..........#\n"
            "#..#.#.#.#.#\n"
            "#..#.#.#.#.#\n"
            "#..........#\n"
            "#HHHHHHHHHH#\n"
            "#HH.H.H.H.H#\n"
            "#HH.H.H.H.H#\n"
            "#HHHHHHHHHH#\n"
            "#..........#\n"
            "#..#.#.#.#.#\n"
            "#..#.#.#.#.#\n"
            "#..........#\n"
            "############\n");
  EnableWindow(list.hwnd, FALSE);  // disabled: grey frame and text, the selection a light bar
  EXPECT_EQ(Joined(Picture(list.hwnd)),
            "gggggggggggg\n"
            "g..........g\n"
            "g..g.g.g.g.g\n"
            "g..g.g.g.g.g\n"
            "g..........g\n"
            "goooooooooog\n"
            "googogogogog\n"
            "googogogogog\n"
            "goooooooooog\n"
            "g..........g\n"
            "g..g.g.g.g.g\n"
            "g..g.g.g.g.g\n"
            "g..........g\n"
            "gggggggggggg\n");
}

}  // namespace

namespace {

TEST(ListBox, PictureOfTheFocusMarkOnTheCaretRow) {
  List list(LBS_MULTIPLESEL, 3, 3);
  TestFont small(4);
  list.Send(WM_SETFONT, reinterpret_cast<WPARAM>(small.font), TRUE);
  MoveWindow(list.hwnd, 0, 0, 10, 12, TRUE);
  list.Send(LB_SETSEL, TRUE, 0);
  list.Send(LB_SETCARETINDEX, 2);
  // Row 0 selected; the focused list marks its caret row with a dotted frame.
  EXPECT_EQ(Joined(Picture(list.hwnd)),
            "HHHHHHHHHH\n"
            "HH.H.H.H.H\n"
            "HH.H.H.H.H\n"
            "HHHHHHHHHH\n"
            "..........\n"
            "..#.#.#.#.\n"
            "..#.#.#.#.\n"
            "..........\n"
            "#.#.#.#.#.\n"
            "..#.#.#.##\n"
            "#.#.#.#.#.\n"
            ".#.#.#.#.#\n");
}

}  // namespace
