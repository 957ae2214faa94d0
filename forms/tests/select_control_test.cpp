// The select list shown on the headless screen: a one-row list box of the
// node's entries with its spinner beside it, both children of the host
// window. The rows and the node's entries always agree, the list shows the
// node's selection, and every choice the user makes with Left/Right, the
// spinner or the action key reaches the node and its variables.
#include <gtest/gtest.h>

#include "forms/controls/select_control.h"
#include "forms/nodes/select_node.h"
#include "forms/tests/shown_form.h"
#include "loading/settings/settings_store.h"
#include "markup/dom/focus_manager.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/listbox.h"
#include "render/paint/text_painter.h"
#include "render/replaced_box.h"

namespace {

constexpr UINT kLeft = 0x25;
constexpr UINT kUp = 0x26;
constexpr UINT kRight = 0x27;
constexpr UINT kDown = 0x28;
constexpr UINT kSpace = 0x20;

RECT InHost(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The shown page's select with the id: its control, list and spinner.
struct Select {
  Select(ShownForm& page, const char* id)
      : node(dynamic_cast<SelectNode*>(page.Find(id))),
        control(dynamic_cast<SelectControl*>(page.ControlOf(id))),
        list(control != nullptr ? control->GetWindowHandle() : nullptr),
        spinner(control != nullptr ? control->GetSpinner() : nullptr) {}

  int Row() const { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char16_t text[128] = {};
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(platform::ToUtf8(text));
    }
    return rows;
  }
  // The node's selection as 0 and 1 per entry.
  std::string Chosen() const {
    std::string chosen;
    for (const OptionEntry& entry : node->GetEntries()) chosen += entry.item && entry.item->IsSelected() ? '1' : '0';
    return chosen;
  }
  // The list's selection, the same way.
  std::string Shown() const {
    std::string shown;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) shown += SendMessageW(list, LB_GETSEL, i, 0) > 0 ? '1' : '0';
    return shown;
  }
  // A tap on the spinner's right (next) or left (previous) arrow.
  void Tap(bool next) const {
    RECT own{};
    GetClientRect(spinner, &own);
    const int x = next ? own.right - 2 : 1;
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 2));
    SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(x, 2));
  }

  SelectNode* node;
  SelectControl* control;
  HWND list;
  HWND spinner;
};

SIZE MeasureIn(ShownForm& page, SelectNode& node, const char16_t* text) {
  return MeasureText(*page.view, text, *node.GetComputedStyle());
}

void ExpectSpinnerBesideList(const Select& select) {
  const RECT list = InHost(select.list);
  const RECT spinner = InHost(select.spinner);
  EXPECT_EQ(spinner.left, list.right);
  EXPECT_EQ(spinner.top, list.top);
  EXPECT_EQ(spinner.bottom, list.bottom);
  EXPECT_GT(spinner.right, spinner.left);
}

TEST(SelectControlTest, TheListShowsTheNodesSelectionAndCommitsTheOptionItShowsByItself) {
  struct Case {
    const char* name;
    std::string page;
    int row;             // the current row shown
    const char* chosen;  // the node's selection per entry
    const char* value;   // the select's variable
  } cases[] = {
      {"wml_none_marked_shows_and_commits_the_first",
       WmlDeck("<p><select id=\"s\" name=\"v\"><option value=\"a\">A</option><option value=\"b\">B</option>"
               "</select></p>"),
       0, "10", "a"},
      {"xhtml_none_marked_shows_and_commits_the_first",
       XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>one</option><option>two</option>"
                 "</select></p></form>"),
       0, "10", "one"},
      {"third_selected_shows_the_third_row",
       XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>1</option><option>2</option>"
                 "<option selected=\"selected\">3</option></select></p></form>"),
       2, "001", "3"},
      {"wml_ivalue_picks_the_row",
       WmlDeck("<p><select id=\"s\" name=\"v\" ivalue=\"2\"><option value=\"a\">A</option>"
               "<option value=\"b\">B</option></select></p>"),
       1, "01", "b"},
      {"a_group_label_first_shows_its_first_option",
       XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><optgroup label=\"G\"><option>a</option>"
                 "<option>b</option></optgroup></select></p></form>"),
       1, "010", "a"},
      {"a_select_without_options_shows_nothing",
       XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"></select></p></form>"), -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(c.page);
    Select select(page, "s");
    ASSERT_NE(select.list, nullptr);
    EXPECT_EQ(select.Row(), c.row);
    EXPECT_EQ(select.Chosen(), c.chosen);
    EXPECT_EQ(page.Value("s"), c.value);
    // The variables agree with the list after a relayout too.
    page.Show(true);
    EXPECT_EQ(select.Row(), c.row);
    EXPECT_EQ(page.Value("s"), c.value);
  }
}

TEST(SelectControlTest, RowsAreTheNodesEntriesWithGroupsIndented) {
  struct Case {
    const char* name;
    const char* options;
    std::vector<std::string> rows;
    std::vector<LRESULT> data;
  } cases[] = {
      {"options", "<option>a</option><option>b</option>", {"a", "b"}, {0, 0}},
      {"group", "<optgroup label=\"G\"><option>a</option><option>b</option></optgroup>", {"G", "   a", "   b"},
       {1, 0, 0}},
      {"option_after_a_group", "<optgroup label=\"G\"><option>a</option></optgroup><option>z</option>",
       {"G", "   a", "z"}, {1, 0, 0}},
      {"two_groups", "<optgroup label=\"G\"><option>a</option></optgroup><optgroup label=\"H\"><option>b</option>"
                     "</optgroup>",
       {"G", "   a", "H", "   b"}, {1, 0, 1, 0}},
      {"an_empty_group", "<optgroup label=\"E\"></optgroup><option>a</option>", {"E", "a"}, {1, 0}},
      // The span gives no row, the option inside it does: rows and entries agree.
      {"an_option_inside_other_markup", "<option>a</option><span><option>b</option></span><option>c</option>",
       {"a", "b", "c"}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(XhtmlPage(std::string("<form action=\"x\"><p><select id=\"s\" name=\"v\">") + c.options +
                             "</select></p></form>"));
    Select select(page, "s");
    ASSERT_NE(select.list, nullptr);
    const std::vector<std::string> rows = select.Rows();
    // Whatever the markup, one row per entry: a row's index is its entry's.
    const std::vector<OptionEntry>& entries = select.node->GetEntries();
    ASSERT_EQ(rows.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].item != nullptr) {
        EXPECT_EQ(rows[i].substr(rows[i].find_first_not_of(' ')), platform::ToUtf8(entries[i].item->GetText()));
      }
    }
    EXPECT_EQ(rows, c.rows);
    for (std::size_t i = 0; i < c.data.size(); ++i) {
      EXPECT_EQ(SendMessageW(select.list, LB_GETITEMDATA, i, 0), c.data[i]) << i;
    }
    // Choosing the last row chooses the last entry.
    if (!entries.empty() && entries.back().item != nullptr) {
      SendMessageW(select.list, LB_SETCURSEL, entries.size() - 1, 0);
      SendMessageW(page.view->GetHostWindow(), WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(select.list));
      page.Pump();
      EXPECT_TRUE(entries.back().item->IsSelected());
      EXPECT_EQ(page.Value("s"), platform::ToUtf8(entries.back().item->GetText()));
    }
  }
}

TEST(SelectControlTest, AWmlGroupRowShowsTheGroupsTitle) {
  ShownForm page(WmlDeck("<p><select id=\"s\" name=\"v\"><optgroup title=\"G\"><option value=\"a\">a</option>"
                         "</optgroup></select></p>"));
  Select select(page, "s");
  ASSERT_NE(select.list, nullptr);
  EXPECT_EQ(select.Rows(), (std::vector<std::string>{"G", "   a"}));
}

TEST(SelectControlTest, TheListIsItsWidestRowPlusFortyAndOneRowHighWithTheSpinnerBeside) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>a</option>"
                           "<optgroup label=\"G\"><option>a much longer one</option></optgroup></select>"
                           "<select id=\"m\" name=\"w\" multiple=\"multiple\"><option>a</option><option>b</option>"
                           "</select><select id=\"e\" name=\"x\"></select></p></form>"),
                 600);
  Select single(page, "s");
  Select multiple(page, "m");
  Select empty(page, "e");
  ASSERT_NE(single.list, nullptr);
  const std::int32_t rowHeight = MeasureIn(page, *single.node, u"(").cy + 5;
  const RECT list = InHost(single.list);
  EXPECT_EQ(list.right - list.left, MeasureIn(page, *single.node, u"   a much longer one").cx + 40);
  EXPECT_EQ(list.bottom - list.top, rowHeight);
  // Its one row fills it: no part of the next row shows below.
  EXPECT_EQ(SendMessageW(single.list, LB_GETITEMHEIGHT, 0, 0), rowHeight);
  // A multiple select without a size is four rows in the node and one row high on the page.
  EXPECT_EQ(multiple.node->GetSize(), 4);
  const RECT many = InHost(multiple.list);
  EXPECT_EQ(many.bottom - many.top, rowHeight);
  // Without options the list keeps its first size.
  const RECT none = InHost(empty.list);
  EXPECT_EQ(none.right - none.left, MeasureIn(page, *empty.node, u"M").cx + 8);
  EXPECT_EQ(none.bottom - none.top, rowHeight);
  for (const Select* select : {&single, &multiple, &empty}) {
    ASSERT_NE(select->spinner, nullptr);
    char16_t name[32] = {};
    GetClassNameW(select->spinner, name, 32);
    EXPECT_EQ(platform::ToUtf8(name), "msctls_updown32");
    EXPECT_NE(GetWindowLongW(select->spinner, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetParent(select->spinner), page.view->GetHostWindow());
    EXPECT_EQ(GetParent(select->list), page.view->GetHostWindow());
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(select->spinner, UDM_GETBUDDY, 0, 0)), select->list);
    EXPECT_TRUE(IsWindowVisible(select->list));
    EXPECT_TRUE(IsWindowVisible(select->spinner));
    ExpectSpinnerBesideList(*select);
    // The list stands where layout put the box; the box keeps room for the spinner.
    const RECT placed = static_cast<ReplacedBox*>(select->node->GetBox())->GetPlacedRect();
    const RECT shown = InHost(select->list);
    EXPECT_EQ(shown.left, placed.left);
    EXPECT_EQ(shown.top, placed.top);
    EXPECT_EQ(InHost(select->spinner).right, placed.right);
  }
  // The next select starts after the spinner, never under it.
  EXPECT_GE(InHost(multiple.list).left, InHost(single.spinner).right);
}

TEST(SelectControlTest, AMultipleListShowsTheSelectionRowByRow) {
  struct Case {
    const char* name;
    const char* options;
    const char* shown;
  } cases[] = {
      {"two_of_three", "<option selected=\"selected\">a</option><option>b</option><option selected=\"selected\">c"
                       "</option>",
       "101"},
      {"none", "<option>a</option><option>b</option>", "00"},
      {"one_row_unselected", "<option>a</option>", "0"},
      {"in_a_group", "<optgroup label=\"G\"><option>a</option><option selected=\"selected\">b</option></optgroup>",
       "001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(XhtmlPage(std::string("<form action=\"x\"><p><select id=\"m\" name=\"w\" multiple=\"multiple\">") +
                             c.options + "</select></p></form>"));
    Select select(page, "m");
    ASSERT_NE(select.list, nullptr);
    EXPECT_NE(GetWindowLongW(select.list, GWL_STYLE) & LBS_MULTIPLESEL, 0);
    EXPECT_EQ(select.Shown(), c.shown);
    EXPECT_EQ(select.Chosen(), c.shown);
  }
}

const char kPickDeck[] =
    "<p><input id=\"before\" name=\"u\"/><select id=\"s\" name=\"v\"><optgroup title=\"G\" id=\"g\"><option value=\"a\" id=\"a\">A</option>"
    "<option value=\"b\" onpick=\"#two\" id=\"b\">B</option></optgroup><option value=\"c\" id=\"c\">C</option>"
    "</select><input id=\"after\" name=\"t\"/></p>";

// Left/Right (the list's own keys) and the spinner's arrows choose; every
// option chosen goes to the owner, which runs its onpick when it has one. A
// label row chooses nothing. Up and Down move the page focus and leave the
// row alone.
TEST(SelectControlTest, KeysAndTheSpinnerChooseAndUpDownMoveThePageFocus) {
  struct Step {
    const char* what;
    UINT key;   // 0: a tap on the spinner
    bool next;  // for a tap: the right arrow
    int row;
    const char* value;
    const char* picked;  // the option handed to the owner to run its onpick, or ""
  } steps[] = {
      {"right", kRight, false, 2, "b", "b"},
      {"right_again", kRight, false, 3, "c", "c"},
      {"right_at_the_end", kRight, false, 3, "c", ""},
      {"spinner_next_wraps", 0, true, 0, "c", ""},  // onto the label row: the node keeps its choice
      {"spinner_next", 0, true, 1, "a", "a"},
      {"left", kLeft, false, 0, "a", ""},  // the label row again
      {"spinner_previous_wraps", 0, false, 3, "c", "c"},
      {"spinner_previous", 0, false, 2, "b", "b"},
      {"up", kUp, false, 2, "b", ""},
      {"down", kDown, false, 2, "b", ""},
  };
  ShownForm page(WmlDeck(kPickDeck));
  Select select(page, "s");
  ASSERT_NE(select.list, nullptr);
  ASSERT_EQ(select.Rows(), (std::vector<std::string>{"G", "   A", "   B", "C"}));
  EXPECT_EQ(select.Row(), 1);
  EXPECT_EQ(page.Variable("v"), "a");
  FocusManager& focus = *page.document.GetFocusManager();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    page.view->SetFocusItem(select.node);
    page.Pump();
    page.controller.activated.clear();
    if (step.key != 0) {
      page.Key(select.list, step.key);
    } else {
      select.Tap(step.next);
    }
    page.Pump();
    EXPECT_EQ(select.Row(), step.row);
    EXPECT_EQ(page.Variable("v"), step.value);
    if (*step.picked != 0) {
      ASSERT_EQ(page.controller.activated.size(), 1u);
      EXPECT_EQ(page.controller.activated[0], page.Find(step.picked));
    } else {
      EXPECT_TRUE(page.controller.activated.empty());
    }
    // Up and Down leave the list: the page focus moves off it.
    const bool vertical = step.key == kUp || step.key == kDown;
    EXPECT_EQ(focus.Current() == select.control, !vertical);
  }
  EXPECT_EQ(focus.Current(), page.ControlOf("after"));
}

TEST(SelectControlTest, TheActionKeyAndTheSpinnerWorkAMultipleList) {
  ShownForm page(WmlDeck("<p><select id=\"m\" name=\"v\" multiple=\"true\"><option value=\"a\">A</option>"
                         "<option value=\"b\" onpick=\"#two\" id=\"b\">B</option><option value=\"c\">C</option>"
                         "</select></p>"));
  Select select(page, "m");
  ASSERT_NE(select.list, nullptr);
  EXPECT_EQ(page.Variable("v"), "");
  page.Key(select.list, kSpace);  // flips the caret row, the first
  page.Pump();
  EXPECT_EQ(select.Chosen(), "100");
  EXPECT_EQ(page.Variable("v"), "a");
  page.Key(select.list, kRight);  // the caret moves, the selection stays
  page.Key(select.list, kSpace);
  page.Pump();
  EXPECT_EQ(select.Chosen(), "110");
  EXPECT_EQ(page.Variable("v"), "a;b");
  ASSERT_EQ(page.controller.activated.size(), 1u);
  EXPECT_EQ(page.controller.activated[0], page.Find("b"));
  EXPECT_EQ(select.Shown(), "110");
  // The spinner moves the caret (wrapping) without choosing; the key then chooses there.
  select.Tap(true);
  select.Tap(true);
  page.Pump();
  EXPECT_EQ(SendMessageW(select.list, LB_GETCARETINDEX, 0, 0), 0);
  EXPECT_EQ(page.Variable("v"), "a;b");
  select.Tap(false);
  page.Key(select.list, kSpace);
  page.Pump();
  EXPECT_EQ(select.Chosen(), "111");
  EXPECT_EQ(page.Variable("v"), "a;b;c");
}

TEST(SelectControlTest, TheSpinnerScrollsWithThePageAndStaysBesideTheList) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "<p>line</p>";
  ShownForm page(XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>a</option><option>b</option>"
                           "</select></p></form>" + lines +
                           "<form action=\"x\"><p><select id=\"low\" name=\"w\"><option>c</option></select></p>"
                           "</form>"));
  Select top(page, "s");
  Select low(page, "low");
  ASSERT_NE(top.list, nullptr);
  ASSERT_NE(low.list, nullptr);
  // Below the part in view the list has not been shown yet, nor its spinner.
  EXPECT_FALSE(IsWindowVisible(low.list));
  EXPECT_FALSE(IsWindowVisible(low.spinner));
  ExpectSpinnerBesideList(top);
  const RECT before = InHost(top.spinner);
  // The browser's view window scrolls the pixels and every child window,
  // then paints the page at the new offset.
  HWND host = page.view->GetHostWindow();
  for (const int dy : {-37, -60, 25}) {
    SCOPED_TRACE(dy);
    const POINT offset = page.window->GetScrollOffset();
    ScrollWindowEx(host, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
    ExpectSpinnerBesideList(top);
    page.window->SetScrollOffset(POINT{offset.x, offset.y - dy}, true);
    page.window->PaintNow();
    page.Pump();
    ExpectSpinnerBesideList(top);
  }
  EXPECT_EQ(InHost(top.spinner).top, before.top - 72);
  // Scrolled to the bottom, the low select shows where its box is, spinner beside.
  page.window->SetScrollOffset(POINT{0, 100000}, true);
  page.window->PaintNow();
  page.Pump();
  EXPECT_TRUE(IsWindowVisible(low.list));
  EXPECT_TRUE(IsWindowVisible(low.spinner));
  ExpectSpinnerBesideList(low);
  const RECT placed = static_cast<ReplacedBox*>(low.node->GetBox())->GetPlacedRect();
  const POINT offset = page.window->GetScrollOffset();
  EXPECT_EQ(InHost(low.list).top, placed.top - offset.y);
  // A relayout sizes the rows again without moving the list off its place.
  const RECT shown = InHost(low.list);
  page.view->Relayout();
  EXPECT_EQ(InHost(low.list).top, shown.top);
  ExpectSpinnerBesideList(low);
}

TEST(SelectControlTest, DisabledControlsCannotBeChosenWithKeysOrTheSpinner) {
  constexpr std::int32_t kControlsDisabled = 2;
  SettingsStore::Instance().SetInt(kSettingInteractionLevel, kControlsDisabled);
  {
    ShownForm page(XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>a</option><option>b</option>"
                             "</select></p></form>"));
    Select select(page, "s");
    ASSERT_NE(select.list, nullptr);
    EXPECT_NE(GetWindowLongW(select.list, GWL_STYLE) & WS_DISABLED, 0);
    EXPECT_NE(GetWindowLongW(select.spinner, GWL_STYLE) & WS_DISABLED, 0);
    select.Tap(true);
    page.Pump();
    EXPECT_EQ(select.Row(), 0);
    EXPECT_EQ(page.Value("s"), "a");
  }
  SettingsStore::Instance().SetInt(kSettingInteractionLevel, 0);
}

TEST(SelectControlTest, TheOptionListOperationsReachTheList) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>a</option><option>b</option>"
                           "</select><select id=\"m\" name=\"w\" multiple=\"multiple\"><option>a</option>"
                           "<option>b</option></select></p></form>"));
  Select single(page, "s");
  Select multiple(page, "m");
  single.control->SelectRow(1, true);
  EXPECT_EQ(single.control->GetSelectedRow(), 1);
  multiple.control->SelectRow(1, true);
  EXPECT_EQ(multiple.Shown(), "01");
  EXPECT_EQ(multiple.control->GetSelectedRow(), 1);
  multiple.control->SelectRow(1, false);
  EXPECT_EQ(multiple.Shown(), "00");
  // Programmatic changes are not the user's: the nodes keep their choice.
  EXPECT_EQ(single.Chosen(), "10");
  EXPECT_EQ(multiple.Chosen(), "00");
}

TEST(SelectControlTest, AResetShowsTheInitialChoiceAgain) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><select id=\"s\" name=\"v\"><option>a</option>"
                           "<option selected=\"selected\">b</option></select><input type=\"reset\" id=\"r\"/></p>"
                           "</form>"));
  Select select(page, "s");
  page.Key(select.list, kLeft);
  page.Pump();
  ASSERT_EQ(page.Value("s"), "a");
  page.Key(page.WindowOf("r"), 0x0D);
  page.Pump();
  EXPECT_EQ(select.Row(), 1);
  EXPECT_EQ(page.Value("s"), "b");
}

}  // namespace
