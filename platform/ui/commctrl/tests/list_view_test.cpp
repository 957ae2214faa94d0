// The report list view driven headless: columns, items and sub-items,
// selection with keys and taps, the notifications, deleting, sorting,
// scrolling, and out-of-range indexes that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/commctrl/commctrl.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

// Goes to the control as its child id in Make. The parent checks it in both the WPARAM and idFrom
// of each WM_NOTIFY, so a notification sent under another id fails the test.
constexpr int kId = 13063;

// A flat copy of one notification. The structure behind a WM_NOTIFY pointer belongs to the sender
// and need not outlive the call, so the parent copies the fields out and never keeps the pointer.
struct Note {
  UINT code;
  int item;
  int subItem;
  UINT oldState;
  UINT newState;
  LPARAM param;
  // Whole vectors of notes are compared with EXPECT_EQ, so a field added here takes part in each
  // expected list at once.
  bool operator==(const Note&) const = default;
};

// gtest prints notes through this when a comparison fails. Notification codes are small negative
// numbers kept in a UINT, so the cast shows LVN_ITEMCHANGED as -101 and not as 4294967195.
std::ostream& operator<<(std::ostream& out, const Note& n) {
  return out << "{code " << int(n.code) << " item " << n.item << " sub " << n.subItem << " " << n.oldState << "->"
             << n.newState << " param " << n.param << "}";
}

// Names the codes whose lParam points to an NMLISTVIEW. The parent casts on the strength of this
// answer, so a code that carries another structure, such as LVN_KEYDOWN, must stay out of the
// list.
bool IsItemNote(UINT code) {
  return code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED || code == LVN_INSERTITEM || code == LVN_DELETEITEM ||
         code == LVN_DELETEALLITEMS || code == LVN_COLUMNCLICK;
}

// A dialog-like parent holding a three-column favourites list.
struct ListFixture : testing::Test {
  // Holds just the codes whose structure the parent knows how to read; the rest leave a trace in
  // codes alone. Tests clear the two vectors separately.
  std::vector<Note> notes;
  std::vector<UINT> codes;  // every WM_NOTIFY code, in order
  // Compared with each incoming code. Left at 0 it matches none of the notifications used here, so
  // the parent lets everything happen.
  UINT refuse = 0;          // a notification code the parent answers with 1
  // Declared after the vectors it writes to, so they are built before it and destroyed after it.
  // Notifications that arrive while the window is being torn down still find them alive.
  TestWindow parent{[this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lp);
      EXPECT_EQ(wp, WPARAM(kId));
      EXPECT_EQ(header->idFrom, UINT_PTR(kId));
      codes.push_back(header->code);
      if (IsItemNote(header->code)) {
        auto* change = reinterpret_cast<NMLISTVIEW*>(lp);
        notes.push_back({header->code, change->iItem, change->iSubItem, change->uOldState, change->uNewState,
                         change->lParam});
      } else if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == LVN_ITEMACTIVATE) {
        // Click and activation notes carry an NMITEMACTIVATE. The old and new states are stored as
        // 0, so expected click notes are written with zeros there.
        auto* activate = reinterpret_cast<NMITEMACTIVATE*>(lp);
        notes.push_back({header->code, activate->iItem, activate->iSubItem, 0, 0, activate->lParam});
      }
      // The answer is worked out after recording, so a refused offer still appears in notes and
      // codes.
      return header->code == refuse ? 1 : 0;
    }
    return DefWindowProcW(h, m, wp, lp);
  }};
  HWND list = nullptr;

  // Creates the list with its three columns. SetUp calls it with the default style; a test that
  // needs another style destroys that list first and calls this again, because list holds one
  // handle. It returns void, as the ASSERT macros require.
  void Make(DWORD extraStyle = LVS_SINGLESEL | LVS_SHOWSELALWAYS) {
    list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | extraStyle, 0, 0, 240, 200,
                           parent.hwnd, reinterpret_cast<HMENU>(std::intptr_t{kId}), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The WPARAM is the mask of bits to change and the LPARAM their new values, so this turns on
    // full-row selection and leaves other extended styles as they were.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const char16_t* names[] = {u"Name", u"Address", u"Rate"};
    // The widths add up to 240, the width of the control. Tests that tap or read pixels count on
    // this: column 0 covers x 0 to 107, column 1 covers 108 to 191 and column 2 covers 192 to 239.
    int widths[] = {108, 84, 48};
    for (int i = 0; i < 3; ++i) {
      // The column number is also given as iSubItem, which ties column i to the text that SetText
      // stores under sub-item i.
      LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM, LVCFMT_LEFT, widths[i],
                       const_cast<LPWSTR>(names[i]), 0, i, 0, 0};
      ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column)), i);
    }
  }
  void SetUp() override { Make(); }

  // Adds a row in three messages: one for the name and param, then one for each further column.
  // The later texts go to the returned index, not the requested one, because the two can differ:
  // asking for 99 in a list of two rows gives 2, and a sorted list picks its own place.
  int Insert(int index, const char16_t* name, const char16_t* address = u"", const char16_t* rate = u"",
             LPARAM param = 0) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(name);
    item.lParam = param;
    auto at = int(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    SetText(at, 1, address);
    SetText(at, 2, rate);
    return at;
  }
  // The row travels in the WPARAM and the column in iSubItem. The answer is FALSE when either is
  // out of range.
  BOOL SetText(int index, int subItem, const char16_t* text) {
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<LPWSTR>(text);
    return BOOL(SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
  }
  std::u16string Text(int index, int subItem = 0) {
    // The buffer starts as "x" so that a read that leaves it untouched can be told from one that
    // writes an empty text. The check on row 7 in the out-of-range test depends on this.
    WCHAR buffer[64] = {u'x', 0};
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (int i = 0; i < Count(); ++i) names.push_back(Text(i));
    return names;
  }
  int Count() { return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
  // The search begins after start, so start itself is not reported, and -1 begins at the first
  // row. With LVNI_ABOVE it runs upwards instead. The answer is -1 when nothing matches.
  int Next(int start, UINT flags) { return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(start), flags)); }
  int Selected() { return Next(-1, LVNI_SELECTED); }
  void Key(UINT key) { SendMessageW(list, WM_KEYDOWN, key, 1); }
  // Inserts at 0, 1, 2 and so on, so it is meant for an empty list. Rows get predictable names and
  // params: row 0 is "siteAa" with 100, row 2 is "siteCa" with 102, and row 27 would be "siteBb"
  // with 127. Expected values in the tests are worked out from this pattern.
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      std::u16string name = u"site" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'a' + i / 26);
      Insert(i, name.c_str(), u"http://x", u"0", 100 + i);
    }
  }
  RECT Row(int index) {
    // The left member carries the request in, here LVIR_BOUNDS for the whole row, and the control
    // overwrites it with the real left edge.
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Sends a press and a release at client coordinates straight to the control. A double tap
  // follows the order Windows uses: down, up, double-click, up. The second press therefore arrives
  // as WM_LBUTTONDBLCLK and not as another WM_LBUTTONDOWN.
  void Tap(int x, int y, bool twice = false) {
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    if (twice) {
      SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
      SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    }
  }
  // Keeps the order of arrival, so the result can be compared with an expected sequence.
  std::vector<Note> NotesOf(UINT code) {
    std::vector<Note> found;
    for (const Note& n : notes) {
      if (n.code == code) found.push_back(n);
    }
    return found;
  }
};

TEST_F(ListFixture, ColumnsRoundTrip) {
  WCHAR buffer[32] = {};
  // The width starts at 0 and the sub-item at -1, values the column does not have, so a field the
  // control failed to fill would show up below.
  LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM, 0, 0, buffer, 32, -1, 0, 0};
  ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string(buffer), u"Address");
  EXPECT_EQ(column.cx, 84);
  EXPECT_EQ(column.fmt, LVCFMT_LEFT);
  EXPECT_EQ(column.iSubItem, 1);

  EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, 90));
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 90);
  Insert(0, u"News", u"http://news.example/wap");
  auto textWidth = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"http://news.example/wap")));
  ASSERT_GT(textWidth, 0);
  // LVSCW_AUTOSIZE is -1. Packed as a WORD it arrives as 65535, so the control has to read the low
  // word as a signed number to recognise it.
  EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(WORD(LVSCW_AUTOSIZE), 0)));
  // There is one row, so its address is the widest text in the column; the control adds 6 pixels
  // to it.
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), textWidth + 6);
  // The last column, sized to its header, also fills the room to its right.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, 84);
  EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(WORD(LVSCW_AUTOSIZE_USEHEADER), 0)));
  RECT client{};
  GetClientRect(list, &client);
  // With a client width of 240 the room left is 240 - 108 - 84 = 48. The check is "at least"
  // because the header's own text could ask for more.
  EXPECT_GE(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), client.right - 108 - 84);
}

// The inserts build the order step by step: News alone, then Mail in front of it, then Wiki asked
// for at 99 and placed at 2.
TEST_F(ListFixture, ItemsAndSubItemsRoundTrip) {
  EXPECT_EQ(Insert(0, u"News", u"http://news.example", u"7", 11), 0);
  EXPECT_EQ(Insert(0, u"Mail", u"http://mail.example", u"3", 22), 0);  // in front
  EXPECT_EQ(Insert(99, u"Wiki", u"http://wiki.example", u"10", 33), 2);  // past the end: appended
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Mail", u"News", u"Wiki"}));
  EXPECT_EQ(Text(1, 1), u"http://news.example");
  EXPECT_EQ(Text(2, 2), u"10");

  LVITEMW item{};
  // With just LVIF_PARAM in the mask, the get and the set both leave the row's text alone.
  item.mask = LVIF_PARAM;
  item.iItem = 1;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.lParam, 11);
  item.lParam = 44;
  ASSERT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // Cleared before reading back, so the 44 below can come from nowhere but the control.
  item.lParam = 0;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.lParam, 44);

  // A short buffer gets a truncated, terminated text.
  WCHAR shortBuffer[4] = {};
  LVITEMW textItem{};
  textItem.iSubItem = 1;
  textItem.pszText = shortBuffer;
  textItem.cchTextMax = 4;
  // Row 0 is Mail, whose address starts with "http". Four characters of room hold "htt" and the
  // terminator, and the returned length does not count the terminator.
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&textItem)), 3);
  EXPECT_EQ(std::u16string(shortBuffer), u"htt");

  // Items are only inserted as sub-item 0.
  LVITEMW subInsert{};
  subInsert.mask = LVIF_TEXT;
  subInsert.iSubItem = 1;
  subInsert.pszText = const_cast<LPWSTR>(u"x");
  EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&subInsert)), -1);
  EXPECT_EQ(Count(), 3);
  // The refused insert sent no notification: there are three notes for the three rows.
  EXPECT_EQ(NotesOf(LVN_INSERTITEM).size(), 3u);
}

// Row 0 is selected beforehand so that a stray state change would be visible, and both records are
// cleared so that anything found later was caused by the cases below.
TEST_F(ListFixture, OutOfRangeIndexesAnswerFailureAndChangeNothing) {
  Insert(0, u"News", u"http://news.example", u"7", 1);
  Insert(1, u"Mail", u"http://mail.example", u"3", 2);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
  notes.clear();
  codes.clear();

  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.pszText = const_cast<LPWSTR>(u"changed");
  item.state = LVIS_SELECTED;
  item.stateMask = LVIS_SELECTED;
  // The table rows share this one pointer. The loop rewrites iItem and iSubItem before each send,
  // so each case sees its own indexes through the same structure.
  auto p = reinterpret_cast<LPARAM>(&item);
  RECT rect{};
  // Width 5 differs from the real widths, so a column change that got through would be noticed.
  LVCOLUMNW column{LVCF_WIDTH, 0, 5, nullptr, 0, 0, 0, 0};
  // Messages that take the row or column in the WPARAM use wParam; those that read it from the
  // LVITEMW use itemIndex and subItem. The text in what labels a failure.
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    int itemIndex, subItem;
    LPARAM lParam;
    LRESULT expected;
  };
  // The list has two rows and three columns, so 2 and 3 are the first bad indexes. Where -1 has a
  // meaning of its own, all rows for LVM_SETITEMSTATE and "from the start" for LVM_GETNEXTITEM,
  // the negative cases use -2 and -5 instead. LVM_GETNEXTITEM from row 1 has a valid start but
  // nothing after it.
  const Case cases[] = {
      {"SETITEMTEXT past the end", LVM_SETITEMTEXTW, 2, 0, 0, p, FALSE},
      {"SETITEMTEXT sub-item past the columns", LVM_SETITEMTEXTW, 0, 0, 3, p, FALSE},
      {"SETITEM past the end", LVM_SETITEMW, 0, 2, 0, p, FALSE},
      {"SETITEM negative", LVM_SETITEMW, 0, -1, 0, p, FALSE},
      {"GETITEM past the end", LVM_GETITEMW, 0, 5, 0, p, FALSE},
      {"SETITEMSTATE past the end", LVM_SETITEMSTATE, 2, 0, 0, p, FALSE},
      {"SETITEMSTATE below -1", LVM_SETITEMSTATE, WPARAM(-2), 0, 0, p, FALSE},
      {"GETITEMSTATE past the end", LVM_GETITEMSTATE, 2, 0, 0, LVIS_SELECTED, 0},
      {"DELETEITEM past the end", LVM_DELETEITEM, 2, 0, 0, 0, FALSE},
      {"DELETEITEM negative", LVM_DELETEITEM, WPARAM(-1), 0, 0, 0, FALSE},
      {"GETNEXTITEM past the end", LVM_GETNEXTITEM, 2, 0, 0, LVNI_ALL, -1},
      {"GETNEXTITEM below -1", LVM_GETNEXTITEM, WPARAM(-5), 0, 0, LVNI_ALL, -1},
      {"GETNEXTITEM after the last", LVM_GETNEXTITEM, 1, 0, 0, LVNI_ALL, -1},
      {"ENSUREVISIBLE past the end", LVM_ENSUREVISIBLE, 2, 0, 0, FALSE, FALSE},
      {"GETITEMRECT past the end", LVM_GETITEMRECT, 2, 0, 0, reinterpret_cast<LPARAM>(&rect), FALSE},
      {"SETCOLUMN past the columns", LVM_SETCOLUMNW, 3, 0, 0, reinterpret_cast<LPARAM>(&column), FALSE},
      {"DELETECOLUMN past the columns", LVM_DELETECOLUMN, 3, 0, 0, 0, FALSE},
      {"GETCOLUMNWIDTH past the columns", LVM_GETCOLUMNWIDTH, 3, 0, 0, 0, 0},
      {"SETCOLUMNWIDTH negative", LVM_SETCOLUMNWIDTH, WPARAM(-1), 0, 0, 50, FALSE},
      {"INSERTITEM negative", LVM_INSERTITEMW, 0, -1, 0, p, -1},
      {"INSERTCOLUMN negative", LVM_INSERTCOLUMNW, WPARAM(-1), 0, 0, reinterpret_cast<LPARAM>(&column), -1},
  };
  for (const Case& c : cases) {
    item.iItem = c.itemIndex;
    item.iSubItem = c.subItem;
    EXPECT_EQ(SendMessageW(list, c.message, c.wParam, c.lParam), c.expected) << c.what;
  }
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"News", u"Mail"}));
  EXPECT_EQ(Text(0, 1), u"http://news.example");
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 48);
  // Not even an LVN_ITEMCHANGING offer went out, so the indexes are checked before the parent is
  // asked.
  EXPECT_TRUE(codes.empty());
  // A text read past the end gives an empty text.
  EXPECT_EQ(Text(7), u"");
}

TEST_F(ListFixture, SortedStylesInsertInOrder) {
  DestroyWindow(list);
  Make(LVS_SINGLESEL | LVS_SORTASCENDING);
  // Each row asks for index 0. If that were obeyed the list would read alpha2, gamma, Alpha, beta;
  // the sort style overrides it.
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"alpha2"}) Insert(0, name);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"gamma"}));
  DestroyWindow(list);
  Make(LVS_SINGLESEL | LVS_SORTDESCENDING);
  // Index 5 is past the end and would append in a plain list, giving beta, Alpha, gamma. Here the
  // descending order decides.
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma"}) Insert(5, name);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"gamma", u"beta", u"Alpha"}));
}

// One key sequence and the row that should end up both selected and focused, or -1 for none. The
// name becomes part of the gtest name, so it must be unique and made of letters, digits or
// underscores.
struct KeyCase {
  const char* name;
  std::vector<UINT> keys;
  int selected;
};

class ListKeys : public ListFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(ListKeys, MoveTheOneSelectedAndFocusedRow) {
  Fill(5);
  for (UINT key : GetParam().keys) Key(key);
  EXPECT_EQ(Selected(), GetParam().selected);
  EXPECT_EQ(Next(-1, LVNI_FOCUSED), GetParam().selected);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), GetParam().selected < 0 ? 0 : 1);
  // Change notes must be there exactly when a row was selected: keys that move nothing may not
  // report a change.
  EXPECT_EQ(NotesOf(LVN_ITEMCHANGED).empty(), GetParam().selected < 0);
  size_t keyDowns = 0;
  // The comparison adds 1 for each LVN_KEYDOWN. Each key press has to be reported, including one
  // at the end of the list that moves nothing.
  for (UINT code : codes) keyDowns += code == LVN_KEYDOWN;
  EXPECT_EQ(keyDowns, GetParam().keys.size());
}

// With no focused row, Down and Up both land on row 0. At either end a further step stays put: End
// goes to row 4 of five and Down leaves it there.
INSTANTIATE_TEST_SUITE_P(Cases, ListKeys,
                         testing::Values(KeyCase{"NothingPressed", {}, -1}, KeyCase{"DownSelectsFirst", {VK_DOWN}, 0},
                                         KeyCase{"UpSelectsFirst", {VK_UP}, 0},
                                         KeyCase{"DownDown", {VK_DOWN, VK_DOWN}, 1},
                                         KeyCase{"DownDownUp", {VK_DOWN, VK_DOWN, VK_UP}, 0},
                                         KeyCase{"End", {VK_END}, 4}, KeyCase{"EndThenDownStays", {VK_END, VK_DOWN}, 4},
                                         KeyCase{"EndHome", {VK_END, VK_HOME}, 0},
                                         KeyCase{"HomeThenUpStays", {VK_HOME, VK_UP}, 0},
                                         KeyCase{"OtherKeysOnlyReported", {VK_F1, u'7'}, -1}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ListFixture, SelectionChangeNotifiesInOrder) {
  Fill(3);
  Key(VK_DOWN);
  Key(VK_DOWN);
  constexpr UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // The first Down gives row 0 both states in one change. The second takes them away in two
  // changes and then gives both to row 1. Params are 100 plus the row, as Fill sets them.
  std::vector<Note> expected = {
      {LVN_ITEMCHANGED, 0, 0, 0, both, 100},
      {LVN_ITEMCHANGED, 0, 0, both, LVIS_SELECTED, 100},  // focus leaves row 0
      {LVN_ITEMCHANGED, 0, 0, LVIS_SELECTED, 0, 100},     // then its selection
      {LVN_ITEMCHANGED, 1, 0, 0, both, 101},
  };
  EXPECT_EQ(NotesOf(LVN_ITEMCHANGED), expected);
  // Each change was offered first.
  EXPECT_EQ(NotesOf(LVN_ITEMCHANGING).size(), expected.size());
}

// Covers both ways in: a key press and a direct LVM_SETITEMSTATE. The refusal makes the message
// answer FALSE, and no LVN_ITEMCHANGED follows.
TEST_F(ListFixture, ParentMayRefuseAStateChange) {
  Fill(3);
  refuse = LVN_ITEMCHANGING;
  Key(VK_DOWN);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  EXPECT_FALSE(SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state)));
  EXPECT_EQ(Selected(), -1);
  EXPECT_TRUE(NotesOf(LVN_ITEMCHANGED).empty());
}

TEST_F(ListFixture, SetItemStateKeepsOneSelectionAndClearsAll) {
  Fill(4);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  // In a single-selection list, giving row 3 both states takes both away from row 1.
  SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 3, LVIS_SELECTED | LVIS_FOCUSED), LRESULT(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), 0);
  // Zero in state with LVIS_SELECTED in the mask clears that one bit. Sent to index -1, it applies
  // to all rows, and focus stays on row 3 because it is not in the mask.
  state.state = 0;
  state.stateMask = LVIS_SELECTED;
  EXPECT_TRUE(SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state)));
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(Next(-1, LVNI_FOCUSED), 3);  // focus is a separate state
}

TEST_F(ListFixture, ItemInsertedSelectedTakesTheSelection) {
  Fill(3);
  // Puts selection, focus and the selection mark on row 0 before the new row arrives there.
  Key(VK_DOWN);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
  item.iItem = 0;
  item.pszText = const_cast<LPWSTR>(u"New");
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.lParam = 9;
  ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Next(-1, LVNI_FOCUSED), 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);  // the old row, moved down
  // The mark moves from 0 to 1 with the row it was set on; inserting a selected row does not claim
  // it.
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 1);          // follows its row
}

TEST_F(ListFixture, MultipleSelectionWhenNotSingle) {
  DestroyWindow(list);
  // Leaves out LVS_SINGLESEL, so selecting row 2 does not clear row 0.
  Make(LVS_SHOWSELALWAYS);
  Fill(4);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  EXPECT_EQ(Next(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(Next(0, LVNI_SELECTED), 2);
  EXPECT_EQ(Next(2, LVNI_SELECTED), -1);
  // Searches upwards from row 3 and stops at row 2, the nearest selected row above.
  EXPECT_EQ(Next(3, LVNI_SELECTED | LVNI_ABOVE), 2);
  Key(VK_DOWN);  // the keys leave one row selected
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListFixture, EnterReportsReturnAndActivation) {
  Fill(3);
  Key(VK_DOWN);
  Key(VK_DOWN);
  // Cleared after the moves, so the LVN_KEYDOWN codes of the two Down presses do not mix with
  // those of Enter.
  codes.clear();
  notes.clear();
  Key(VK_RETURN);
  EXPECT_EQ(codes, (std::vector<UINT>{LVN_KEYDOWN, NM_RETURN, LVN_ITEMACTIVATE}));
  // One note against three codes: the parent does not read item fields for LVN_KEYDOWN or
  // NM_RETURN, so the activation alone tells which row was meant.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].item, 1);
  EXPECT_EQ(notes[0].param, 101);
}

TEST_F(ListFixture, DeletingTheSelectedItem) {
  Fill(3);
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 1);
  notes.clear();
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0));
  // The full record is compared, so this also shows that losing the selected row sends no
  // LVN_ITEMCHANGED.
  EXPECT_EQ(notes, (std::vector<Note>{{LVN_DELETEITEM, 1, 0, 0, 0, 101}}));
  EXPECT_EQ(Count(), 2);
  // Selection, focus and mark all go with the deleted row and do not pass to a neighbour. The row
  // that was at 2 is now at 1.
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(Next(-1, LVNI_FOCUSED), -1);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), -1);
  EXPECT_EQ(Text(1), u"siteCa");
  // The owner then selects the row before, as a favourites list does.
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  EXPECT_TRUE(SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state)));
  EXPECT_EQ(Selected(), 0);
}

TEST_F(ListFixture, DeletingAllItemsReportsEach) {
  Fill(3);
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  // The list is announced first with item -1, then each row goes by the index it had before the
  // deletion: 0, 1, 2 and not 0, 0, 0.
  std::vector<Note> expected = {{LVN_DELETEALLITEMS, -1, 0, 0, 0, 0},
                                {LVN_DELETEITEM, 0, 0, 0, 0, 100},
                                {LVN_DELETEITEM, 1, 0, 0, 0, 101},
                                {LVN_DELETEITEM, 2, 0, 0, 0, 102}};
  std::vector<Note> deletes;
  for (const Note& n : notes) {
    if (n.code == LVN_DELETEALLITEMS || n.code == LVN_DELETEITEM) deletes.push_back(n);
  }
  EXPECT_EQ(deletes, expected);
  EXPECT_EQ(Count(), 0);
  // Answering LVN_DELETEALLITEMS with nonzero skips the per-item notes.
  Fill(2);
  // Drops the notes from the inserts, so the single one counted below is LVN_DELETEALLITEMS
  // itself. The nonzero answer silences the row notes but does not stop the deletion.
  notes.clear();
  refuse = LVN_DELETEALLITEMS;
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(notes.size(), 1u);
  EXPECT_EQ(Count(), 0);
}

TEST_F(ListFixture, TapOnHeaderReportsColumnClick) {
  Fill(2);
  // x is 202, inside the third column, and y 2 lies in the header, so the click names column 2 and
  // item -1.
  Tap(108 + 84 + 10, 2);
  EXPECT_EQ(NotesOf(LVN_COLUMNCLICK), (std::vector<Note>{{LVN_COLUMNCLICK, -1, 2, 0, 0, 0}}));
  EXPECT_EQ(Selected(), -1);  // a header tap selects nothing
  // Pressed on one header and let go over another: no click.
  notes.clear();
  // Pressed at x 10 in the first column and released at x 120 in the second. The control must
  // still give up the mouse capture although it reports no click.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 2));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(120, 2));
  EXPECT_TRUE(NotesOf(LVN_COLUMNCLICK).empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

// LVS_NOSORTHEADER makes the header deaf to taps: the same kind of tap that reports a column above
// sends nothing here.
TEST_F(ListFixture, HeaderWithoutSortButtonsReportsNothing) {
  DestroyWindow(list);
  Make(LVS_SINGLESEL | LVS_NOSORTHEADER);
  Tap(10, 2);
  EXPECT_TRUE(NotesOf(LVN_COLUMNCLICK).empty());
}

TEST_F(ListFixture, TapsSelectClickAndDoubleClick) {
  Fill(3);
  RECT second = Row(1);
  // The row's top comes from the control, so the test does not depend on header or row height. x
  // 120 is in the second column, which is why the click reports sub-item 1.
  Tap(120, second.top + 2);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(NotesOf(NM_CLICK), (std::vector<Note>{{NM_CLICK, 1, 1, 0, 0, 101}}));
  notes.clear();
  RECT third = Row(2);
  Tap(10, third.top + 2, true);
  EXPECT_EQ(Selected(), 2);
  // The first press and release make one NM_CLICK. The second press counts as NM_DBLCLK and also
  // activates the row, so neither NM_CLICK nor LVN_ITEMACTIVATE comes twice.
  EXPECT_EQ(NotesOf(NM_CLICK).size(), 1u);
  EXPECT_EQ(NotesOf(NM_DBLCLK), (std::vector<Note>{{NM_DBLCLK, 2, 0, 0, 0, 102}}));
  EXPECT_EQ(NotesOf(LVN_ITEMACTIVATE).size(), 1u);
  // Empty space below the rows clears the selection.
  notes.clear();
  Tap(10, 190);
  EXPECT_EQ(Selected(), -1);
  // A tap that hits no row is still reported, with -1 for both item and sub-item.
  EXPECT_EQ(NotesOf(NM_CLICK), (std::vector<Note>{{NM_CLICK, -1, -1, 0, 0, 0}}));
}

TEST_F(ListFixture, KeysAndEnsureVisibleScroll) {
  Fill(30);
  auto page = int(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // The checks below need a page that is longer than two rows yet shorter than the list, or
  // nothing would scroll.
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 30);
  EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 29, FALSE));
  // Row 29 is brought in at the bottom edge, so the top row is 30 less a page. With a page of 10,
  // that is row 20.
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 30 - page);
  Key(VK_HOME);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  // Home left row 0 selected, so page - 1 steps reach the last visible row without scrolling. The
  // next step has to move the view, and by one row.
  for (int i = 1; i < page; ++i) Key(VK_DOWN);
  EXPECT_EQ(Selected(), page - 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 1);
  Key(VK_END);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 30 - page);
  // A tap hits the row shown under it, not the row of that position at the top.
  RECT shown = Row(29);
  Tap(10, shown.top + 1);
  EXPECT_EQ(Selected(), 29);
  SCROLLINFO bar{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &bar));
  // The scroll bar counts in rows: its range ends at the last index, 29, and its position is the
  // top row.
  EXPECT_EQ(bar.nMax, 29);
  EXPECT_EQ(bar.nPos, 30 - page);
  SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
  // LVM_SCROLL takes pixels, unlike the scroll bar, so the height of one row moves the view by one
  // row.
  EXPECT_TRUE(SendMessageW(list, LVM_SCROLL, 0, Row(0).bottom - Row(0).top));
  EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 1);
}

// LVM_SORTITEMS hands the comparison the params of two rows, not their indexes. A negative answer
// puts the first one ahead, so the larger param comes first.
int CALLBACK_ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : (a < b ? 1 : 0); }

TEST_F(ListFixture, SortItemsKeepsTheSelectionOnItsItem) {
  Fill(4);
  Key(VK_DOWN);  // row 0, param 100
  EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CALLBACK_ByParamDescending)));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"siteDa", u"siteCa", u"siteBa", u"siteAa"}));
  // Params 100 to 103 are now in reverse, which takes the selected row from index 0 to 3.
  // Selection and mark are expected to travel with the row.
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 3);
  // Without a comparison function the sort is refused.
  EXPECT_FALSE(SendMessageW(list, LVM_SORTITEMS, 0, 0));
}

TEST_F(ListFixture, FindItem) {
  Fill(4);
  LVFINDINFOW find{LVFI_STRING, u"SITECA", 0, {0, 0}, 0};
  // The search starts after the given index, so -1 takes in row 0. Case is ignored: "SITECA" finds
  // "siteCa".
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, WPARAM(-1), reinterpret_cast<LPARAM>(&find)), 2);
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)), -1);
  find.flags = LVFI_STRING | LVFI_WRAP;
  // Starting after row 2 there is no match below, but wrapping comes round to row 2 itself.
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, 2, reinterpret_cast<LPARAM>(&find)), 2);
  find.flags = LVFI_PARTIAL | LVFI_STRING;
  find.psz = u"site";
  // All rows begin with "site", so the first match after row 0 is row 1.
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, 0, reinterpret_cast<LPARAM>(&find)), 1);
  find.flags = LVFI_PARAM;
  find.lParam = 103;
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, WPARAM(-1), reinterpret_cast<LPARAM>(&find)), 3);
  find.lParam = 7;
  EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, WPARAM(-1), reinterpret_cast<LPARAM>(&find)), -1);
}

TEST_F(ListFixture, DestroyingTheControlReportsItsItems) {
  Fill(2);
  notes.clear();
  DestroyWindow(list);
  // Destroying the window reports each remaining row to the parent, which lets an owner release
  // whatever it keeps in lParam.
  EXPECT_EQ(NotesOf(LVN_DELETEITEM).size(), 2u);
}

}  // namespace

namespace {

// Reads a colour already drawn in the client area, so painting has to be finished before this is
// called.
COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// One combination of full-row style, focus and window style. Without fullRow the highlight is
// expected to stay off the last column.
struct ShadeCase {
  const char* name;
  bool fullRow;
  bool focused;
  DWORD style;
  int colourOfLastColumn;  // system colour expected right in the selected row's last column
};

class ListShading : public ListFixture, public testing::WithParamInterface<ShadeCase> {};

TEST_P(ListShading, SelectedRowIsHighlighted) {
  const ShadeCase& c = GetParam();
  DestroyWindow(list);
  Make(LVS_SINGLESEL | c.style);
  // Make always turns full-row selection on, so the case without it has to clear the bit here: the
  // mask names it and the value is 0.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, c.fullRow ? LVS_EX_FULLROWSELECT : 0);
  Fill(3);
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  if (c.focused) SetFocus(list);
  // Painting comes through queued messages, so the queue is worked off before any pixel is read.
  Drain();
  RECT row = Row(1);
  int middle = (row.top + row.bottom) / 2;
  // x 236 is near the right edge of the last column, clear of its short text "0", so the pixel is
  // background. The row above must keep the window colour.
  EXPECT_EQ(PixelOf(list, 236, middle), GetSysColor(c.colourOfLastColumn));
  EXPECT_EQ(PixelOf(list, 236, (Row(0).top + Row(0).bottom) / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(PixelOf(list, 236, 2), GetSysColor(COLOR_BTNFACE));  // the header row
}

// A selected row without focus turns grey with LVS_SHOWSELALWAYS and shows no highlight without
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListShading,
    testing::Values(ShadeCase{"FullRowFocused", true, true, 0, COLOR_HIGHLIGHT},
                    ShadeCase{"FullRowUnfocusedShowAlways", true, false, LVS_SHOWSELALWAYS, COLOR_BTNFACE},
                    ShadeCase{"FullRowUnfocusedHidden", true, false, 0, COLOR_WINDOW},
                    ShadeCase{"LabelOnly", false, true, 0, COLOR_WINDOW}),
    [](const testing::TestParamInfo<ShadeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A parent that closes the list as soon as a row is chosen must not leave
// the control working on freed state.
TEST(ListViewLifetime, ParentDestroysTheListInANotification) {
  HWND list = nullptr;
  int changes = 0;
  TestWindow parent([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // The IsWindow test fails while list is still null and again once the window is gone, so the
    // list is destroyed once and changes counts that one time.
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == LVN_ITEMCHANGED && IsWindow(list)) {
      ++changes;
      DestroyWindow(list);
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 200, 100,
                         parent.hwnd, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(u"row");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The destruction happens inside this call, while the control is still handling the key and
  // waiting for its parent's answer. After the notification returns, the control must not touch
  // its state again.
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(changes, 1);
}

}  // namespace
