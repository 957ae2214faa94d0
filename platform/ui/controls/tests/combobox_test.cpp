// The COMBOBOX class as a drop-down list: choosing with keys open and
// closed, the notices the parent hears, sorted rows with data, refusals of
// bad indexes, taps, and where the list opens.
#include <gtest/gtest.h>

#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

constexpr int kId = 31;

struct Combo {
  Parent parent;
  TestFont font{8};  // rows 8 pixels high, the field 12
  HWND hwnd;
  explicit Combo(DWORD style = 0, RECT r = {10, 10, 90, 70}, int rows = 5) {
    hwnd = parent.Create(u"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_TABSTOP | style, r, kId);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
    for (int i = 0; i < rows; ++i) {
      const std::u16string text = u"item" + std::u16string(1, char16_t(u'0' + i));
      SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetFocus(hwnd);
    parent.Take();
  }
  LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(hwnd, m, w, l); }
  std::vector<WORD> Codes() {
    std::vector<WORD> out;
    for (const Notice& n : parent.Take()) {
      EXPECT_EQ(n.id, kId);
      out.push_back(n.code);
    }
    return out;
  }
  // The open list's window, found where it shows.
  HWND List() {
    RECT r{};
    Send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    return WindowFromPoint(POINT{r.left + 2, r.top + 2});
  }
};

using Codes = std::vector<WORD>;

struct ClosedKeyCase {
  const char* name;
  int start;
  std::vector<UINT> keys;
  LRESULT selected;
  Codes codes;
};

class ClosedComboKeys : public ::testing::TestWithParam<ClosedKeyCase> {};

TEST_P(ClosedComboKeys, StepTheRowAndConfirmEachStep) {
  const ClosedKeyCase& c = GetParam();
  Combo combo;
  combo.Send(CB_SETCURSEL, WPARAM(c.start));
  EXPECT_TRUE(combo.Codes().empty());  // the program's own choice is not announced
  for (UINT k : c.keys) Key(combo.hwnd, k);
  EXPECT_EQ(combo.Send(CB_GETCURSEL), c.selected);
  EXPECT_EQ(combo.Codes(), c.codes);
  EXPECT_FALSE(combo.Send(CB_GETDROPPEDSTATE));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedComboKeys,
    ::testing::Values(
        // Up and Down leave a closed field to the dialog, which moves the focus.
        ClosedKeyCase{"UpAndDownArePassedOn", 2, {VK_DOWN, VK_UP}, 2, {}},
        ClosedKeyCase{"RightSteps", 1, {VK_RIGHT, VK_RIGHT}, 3,
                      {CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE}},
        ClosedKeyCase{"LeftSteps", 2, {VK_LEFT}, 1, {CBN_SELENDOK, CBN_SELCHANGE}},
        ClosedKeyCase{"NothingSelectedFirstStepTakesTheFirstRow", -1, {VK_RIGHT}, 0, {CBN_SELENDOK, CBN_SELCHANGE}},
        ClosedKeyCase{"LeftAtTheTopIsQuiet", 0, {VK_LEFT}, 0, {}},
        ClosedKeyCase{"RightAtTheEndIsQuiet", 4, {VK_RIGHT}, 4, {}},
        ClosedKeyCase{"EndJumps", 0, {VK_END}, 4, {CBN_SELENDOK, CBN_SELCHANGE}},
        ClosedKeyCase{"BackDoesNothingWhileClosed", 2, {VK_ESCAPE}, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComboBox, ActionOpensTheListStepsMoveAndActionAccepts) {
  Combo combo;
  combo.Send(CB_SETCURSEL, 1);
  Key(combo.hwnd, VK_RETURN);
  EXPECT_TRUE(combo.Send(CB_GETDROPPEDSTATE));
  HWND list = combo.List();
  ASSERT_TRUE(list);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(GetFocus(), combo.hwnd);  // the field keeps the focus
  Key(combo.hwnd, VK_DOWN);
  Key(combo.hwnd, VK_DOWN);
  Key(combo.hwnd, VK_RETURN);
  EXPECT_FALSE(combo.Send(CB_GETDROPPEDSTATE));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(combo.Send(CB_GETCURSEL), 3);
  EXPECT_EQ(combo.Codes(), (Codes{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST(ComboBox, BackCancelsAndRestoresTheRowOfTheOpening) {
  Combo combo;
  combo.Send(CB_SETCURSEL, 1);
  Key(combo.hwnd, VK_RETURN);
  Key(combo.hwnd, VK_DOWN);
  Key(combo.hwnd, VK_ESCAPE);
  EXPECT_EQ(combo.Send(CB_GETCURSEL), 1);
  EXPECT_EQ(combo.Codes(), (Codes{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_SELCHANGE, CBN_CLOSEUP}));
}

TEST(ComboBox, LosingTheFocusClosesTheListAsCancelled) {
  Combo combo;
  HWND other = combo.parent.Create(u"BUTTON", u"b", BS_PUSHBUTTON, {0, 100, 20, 110}, 99);
  combo.Send(CB_SHOWDROPDOWN, TRUE);
  SetFocus(other);
  EXPECT_FALSE(combo.Send(CB_GETDROPPEDSTATE));
  EXPECT_EQ(combo.Codes(), (Codes{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
}

TEST(ComboBox, SortedRowsKeepTheirDataAndTheFieldShowsTheChoice) {
  Combo combo(CBS_SORT, {10, 10, 90, 70}, 0);
  const std::pair<const char16_t*, int> rows[] = {{u"Verdana", 3}, {u"arial", 1}, {u"Tahoma", 2}};
  for (const auto& [text, data] : rows) {
    const LRESULT at = combo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    combo.Send(CB_SETITEMDATA, WPARAM(at), data);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(combo.Send(CB_GETITEMDATA, WPARAM(i)), i + 1);
  const LRESULT tahoma = combo.Send(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"tahoma"));
  EXPECT_EQ(tahoma, 1);
  EXPECT_EQ(combo.Send(CB_SETCURSEL, WPARAM(tahoma)), 1);
  char16_t text[16] = {};
  EXPECT_EQ(GetWindowTextW(combo.hwnd, text, 16), 6);
  EXPECT_EQ(std::u16string(text), u"Tahoma");
  EXPECT_EQ(combo.Send(CB_GETLBTEXTLEN, 2), 7);
  combo.Send(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"Verdana");
  EXPECT_EQ(combo.Send(CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"Courier")), CB_ERR);
  EXPECT_EQ(combo.Send(CB_SETCURSEL, WPARAM(-1)), CB_ERR);  // clears, as on the device
  EXPECT_EQ(GetWindowTextLengthW(combo.hwnd), 0);
}

TEST(ComboBox, BadIndexesAnswerErrorAndChangeNothing) {
  Combo combo;
  combo.Send(CB_SETCURSEL, 2);
  combo.Send(CB_SETITEMDATA, 0, 77);
  char16_t buffer[16] = u"untouched";
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  for (const Case& c : {Case{CB_SETCURSEL, 5, 0}, Case{CB_SETCURSEL, WPARAM(-3), 0},
                        Case{CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(buffer)}, Case{CB_GETLBTEXTLEN, 9, 0},
                        Case{CB_GETITEMDATA, 5, 0}, Case{CB_SETITEMDATA, 5, 1}, Case{CB_DELETESTRING, 5, 0},
                        Case{CB_INSERTSTRING, 7, reinterpret_cast<LPARAM>(u"x")}}) {
    EXPECT_EQ(combo.Send(c.message, c.wParam, c.lParam), CB_ERR) << "message " << c.message;
  }
  EXPECT_EQ(combo.Send(CB_GETCOUNT), 5);
  EXPECT_EQ(combo.Send(CB_GETCURSEL), 2);
  EXPECT_EQ(combo.Send(CB_GETITEMDATA, 0), 77);
  EXPECT_EQ(std::u16string(buffer), u"untouched");
  EXPECT_TRUE(combo.Codes().empty());
}

TEST(ComboBox, TapsOpenTheListChooseARowAndClose) {
  Combo combo;
  Tap(combo.hwnd, 5, 5);
  ASSERT_TRUE(combo.Send(CB_GETDROPPEDSTATE));
  HWND list = combo.List();
  ASSERT_TRUE(list);
  // Rows are 8 pixels high inside a one-pixel frame: row 2 spans 17..24.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18));
  SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 26));  // dragged onto row 3
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 26));
  EXPECT_FALSE(combo.Send(CB_GETDROPPEDSTATE));
  EXPECT_EQ(combo.Send(CB_GETCURSEL), 3);
  EXPECT_EQ(combo.Codes(), (Codes{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(GetFocus(), combo.hwnd);
}

TEST(ComboBox, TheCreationHeightIsTheOpenListsHeight) {
  Combo combo(0, {10, 30, 90, 30 + 12 + 24}, 8);  // room for three rows of the eight
  RECT field;
  GetWindowRect(combo.hwnd, &field);
  EXPECT_EQ(field.bottom - field.top, 12);  // the field itself is one row
  combo.Send(CB_SHOWDROPDOWN, TRUE);
  RECT list;
  GetWindowRect(combo.List(), &list);
  EXPECT_EQ(list.top, field.bottom);
  EXPECT_EQ(list.left, field.left);
  EXPECT_EQ(list.bottom - list.top, 3 * 8 + 2);
  // Down past the third row scrolls the open list.
  for (int i = 0; i < 4; ++i) Key(combo.hwnd, VK_DOWN);
  EXPECT_EQ(combo.Send(CB_GETTOPINDEX), 1);
}

TEST(ComboBox, NearTheBottomTheListOpensAbove) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  Parent parent;  // covers the work area from its top
  TestFont font(8);
  HWND combo = parent.Create(u"COMBOBOX", u"", CBS_DROPDOWNLIST, {0, 240, 80, 300}, kId);
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
  for (int i = 0; i < 4; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT field;
  RECT list;
  GetWindowRect(combo, &field);
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
  ASSERT_GT(field.bottom + 4 * 8 + 2, work.bottom);
  EXPECT_EQ(list.bottom, field.top);
  EXPECT_EQ(list.bottom - list.top, 4 * 8 + 2);
}

TEST(ComboBox, DestroyingTheFieldTakesTheListWithIt) {
  Combo combo;
  combo.Send(CB_SHOWDROPDOWN, TRUE);
  HWND list = combo.List();
  ASSERT_TRUE(IsWindow(list));
  DestroyWindow(combo.hwnd);
  EXPECT_FALSE(IsWindow(list));
}

TEST(ComboBox, TellsADialogWhichKeysItWants) {
  Combo combo;
  MSG action{combo.hwnd, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
  MSG back{combo.hwnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
  MSG right{combo.hwnd, WM_KEYDOWN, VK_RIGHT, 1, 0, {0, 0}};
  MSG down{combo.hwnd, WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
  auto code = [&](const MSG* msg) { return combo.Send(WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)); };
  // Closed: Left and Right choose the row; Up and Down (and Back) are the dialog's.
  EXPECT_EQ(code(nullptr), DLGC_WANTCHARS);
  EXPECT_EQ(code(&action), DLGC_WANTCHARS | DLGC_WANTMESSAGE);
  EXPECT_EQ(code(&right), DLGC_WANTCHARS | DLGC_WANTMESSAGE);
  EXPECT_EQ(code(&down), DLGC_WANTCHARS);
  EXPECT_EQ(code(&back), DLGC_WANTCHARS);
  // Open: the list keeps every arrow, and Back closes it.
  combo.Send(CB_SHOWDROPDOWN, TRUE);
  const LRESULT open = DLGC_WANTARROWS | DLGC_WANTCHARS;
  EXPECT_EQ(code(nullptr), open);
  EXPECT_EQ(code(&down), open);
  EXPECT_EQ(code(&back), open | DLGC_WANTMESSAGE);
}

}  // namespace

namespace {

TEST(ComboBox, PictureOfFocusedAndDisabledField) {
  Parent parent;
  TestFont font(4);  // letters 1x2 blocks in 2-pixel cells; the field is 8 pixels high
  HWND combo = parent.Create(u"COMBOBOX", u"", CBS_DROPDOWNLIST, {0, 0, 20, 40}, kId);
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"abc"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  // The focused field shows its row on the highlight bar, beside the arrow.
  EXPECT_EQ(Joined(Picture(combo)),
            "####################\n"
            "#HHHHHHHHHHHH#.....#\n"
            "#HHHHHHHHHHHH#.....#\n"
            "#HH.H.H.HHHHH#.###.#\n"
            "#HH.H.H.HHHHH#..#..#\n"
            "#HHHHHHHHHHHH#.....#\n"
            "#HHHHHHHHHHHH#.....#\n"
            "####################\n");
  SetFocus(parent.window.hwnd);
  EnableWindow(combo, FALSE);  // disabled: grey frame, arrow and text, no bar
  EXPECT_EQ(Joined(Picture(combo)),
            "gggggggggggggggggggg\n"
            "g............g.....g\n"
            "g............g.....g\n"
            "g..g.g.g.....g.ggg.g\n"
            "g..g.g.g.....g..g..g\n"
            "g............g.....g\n"
            "g............g.....g\n"
            "gggggggggggggggggggg\n");
}

}  // namespace
