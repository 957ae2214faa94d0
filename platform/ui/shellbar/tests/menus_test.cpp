// Menus built by calls and from MENU resource text.
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/resource_data.h"
#include "platform/ui/shellbar/menus.h"

namespace {

// Sets the size and the requested members and leaves the rest zero, so dwTypeData is null and cch
// is 0. A MIIM_TYPE query made with it as it stands answers the type and the text length but
// copies no text; a caller that wants the text adds a buffer and its size.
MENUITEMINFOW Info(UINT mask) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

std::u16string TextOf(HMENU menu, UINT item, BOOL byPosition) {
  char16_t buffer[64] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE;
  info.dwTypeData = buffer;
  info.cch = 64;
  if (!GetMenuItemInfoW(menu, item, byPosition, &info)) return u"<none>";
  return buffer;
}

// Answers 0xFFFF when the lookup fails, because 0 is a real state: enabled and unchecked. The case
// table for enabling and checking expects that marker for a command that does not exist.
UINT StateOf(HMENU menu, UINT item, BOOL byPosition) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  return GetMenuItemInfoW(menu, item, byPosition, &info) ? info.fState : 0xFFFF;
}

// The main menu of the browser, in miniature: commands, a pop-up, a separator.
class BuiltMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = CreateMenu();
    go_ = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(go_, MF_STRING, 14001, u"Home"));
    ASSERT_TRUE(AppendMenuW(go_, MF_STRING | MF_GRAYED, 14014, u"Back"));
    ASSERT_TRUE(AppendMenuW(root_, MF_STRING, 14005, u"Favorites..."));
    // The pop-up's handle travels in the id parameter. Once attached, go_ is destroyed along with
    // root_. The finished root has Favorites at 0, Go at 1, the separator at 2 and Exit at 3; the
    // tests rely on these positions.
    ASSERT_TRUE(AppendMenuW(root_, MF_POPUP, reinterpret_cast<UINT_PTR>(go_), u"Go"));
    ASSERT_TRUE(AppendMenuW(root_, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(root_, MF_STRING, 14010, u"Exit"));
  }
  void TearDown() override {
    // A test may have destroyed root_ itself, so the handle is checked first. go_ is not destroyed
    // here because it goes with its parent.
    if (IsMenu(root_)) DestroyMenu(root_);
  }
  HMENU root_ = nullptr;
  HMENU go_ = nullptr;
};

TEST_F(BuiltMenu, ItemsAreFoundByPositionAndByCommandInsidePopups) {
  EXPECT_EQ(GetMenuItemCount(root_), 4);
  EXPECT_EQ(GetSubMenu(root_, 1), go_);
  EXPECT_EQ(GetSubMenu(root_, 0), nullptr);
  EXPECT_EQ(GetMenuItemID(root_, 0), 14005u);
  EXPECT_EQ(GetMenuItemID(root_, 1), UINT(-1));  // a pop-up has no id
  EXPECT_EQ(TextOf(root_, 3, TRUE), u"Exit");
  EXPECT_EQ(TextOf(root_, 14001, FALSE), u"Home");  // by command, found inside "Go"
  EXPECT_EQ(TextOf(root_, 99, FALSE), u"<none>");
  // This reads the error left by the failed lookup of 99 just above, so no other menu call belongs
  // between the two.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(BuiltMenu, EnableAndCheckAnswerThePreviousState) {
  struct Case {
    const char* what;
    // EnableMenuItem and CheckMenuItem share this signature, so one table can drive both.
    DWORD (*call)(HMENU, UINT, UINT);
    UINT item;
    UINT flags;
    DWORD answer;
    UINT stateAfter;
  };
  // The rows run in order on one menu and build on each other. 14014 starts grayed from SetUp, so
  // enabling it answers the grayed bits; graying it again then finds it enabled and answers 0. In
  // the same way the uncheck row answers MF_CHECKED only because the row before it set the mark.
  const Case cases[] = {
      {"enable a grayed item", EnableMenuItem, 14014, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED | MF_DISABLED, 0},
      {"gray it again", EnableMenuItem, 14014, MF_BYCOMMAND | MF_GRAYED, 0, MFS_GRAYED},
      {"check by position", CheckMenuItem, 0, MF_BYPOSITION | MF_CHECKED, 0, MFS_CHECKED},
      {"uncheck", CheckMenuItem, 0, MF_BYPOSITION | MF_UNCHECKED, MF_CHECKED, 0},
      {"no such command", EnableMenuItem, 4242, MF_BYCOMMAND | MF_GRAYED, DWORD(-1), 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(root_, c.item, c.flags), c.answer);
    // MF_BYCOMMAND is 0 and can't be tested as a bit, so the lookup mode is taken from
    // MF_BYPOSITION alone.
    const bool byPosition = (c.flags & MF_BYPOSITION) != 0;
    EXPECT_EQ(StateOf(root_, c.item, byPosition), c.stateAfter);
  }
}

TEST_F(BuiltMenu, RadioGroupChecksExactlyOne) {
  HMENU options = CreatePopupMenu();
  for (UINT id = 14032; id <= 14034; ++id) AppendMenuW(options, MF_STRING, id, u"option");
  ASSERT_TRUE(AppendMenuW(root_, MF_POPUP, reinterpret_cast<UINT_PTR>(options), u"Options"));
  // Called on the root, this finds the group by command inside the attached pop-up and marks
  // 14033, at index 1. The next call names the pop-up itself by position and moves the mark to
  // index 2, so the zero state expected at index 1 shows that the old mark was cleared.
  ASSERT_TRUE(CheckMenuRadioItem(root_, 14032, 14034, 14033, MF_BYCOMMAND));
  ASSERT_TRUE(CheckMenuRadioItem(options, 0, 2, 2, MF_BYPOSITION));
  EXPECT_EQ(StateOf(options, 0, TRUE), 0u);
  EXPECT_EQ(StateOf(options, 1, TRUE), 0u);
  EXPECT_EQ(StateOf(options, 2, TRUE), UINT(MFS_CHECKED));
  MENUITEMINFOW info = Info(MIIM_TYPE);
  ASSERT_TRUE(GetMenuItemInfoW(options, 2, TRUE, &info));
  // The dot is part of the item's type, not its state, so it is read through MIIM_TYPE while the
  // check itself comes from StateOf.
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  EXPECT_FALSE(CheckMenuRadioItem(root_, 14032, 14034, 14001, MF_BYCOMMAND));  // not in the group
}

TEST_F(BuiltMenu, SetMenuItemInfoRenamesAndInsertPlacesBeforeTheCommand) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE | MIIM_DATA;
  info.fType = MFT_STRING;
  // dwTypeData is not const because the same struct also receives text in queries.
  info.dwTypeData = const_cast<LPWSTR>(u"Stop");
  info.dwItemData = 77;
  ASSERT_TRUE(SetMenuItemInfoW(root_, 14014, FALSE, &info));
  EXPECT_EQ(TextOf(go_, 1, TRUE), u"Stop");
  // The new item takes index 1 and pushes 14014 to index 2, which is where the data query below
  // looks for the value 77.
  ASSERT_TRUE(InsertMenuW(root_, 14014, MF_BYCOMMAND | MF_STRING, 14006, u"Reload"));
  EXPECT_EQ(GetMenuItemID(go_, 1), 14006u);  // inserted in the pop-up that holds 14014
  MENUITEMINFOW data = Info(MIIM_DATA);
  ASSERT_TRUE(GetMenuItemInfoW(go_, 2, TRUE, &data));
  EXPECT_EQ(data.dwItemData, 77u);
  // A text asked with no buffer answers its length; a short buffer truncates.
  MENUITEMINFOW length = Info(MIIM_TYPE);
  ASSERT_TRUE(GetMenuItemInfoW(root_, 0, TRUE, &length));
  // "Favorites..." has 12 characters; the terminator is not counted.
  EXPECT_EQ(length.cch, 12u);
  char16_t small[4];
  MENUITEMINFOW cut = Info(MIIM_TYPE);
  cut.dwTypeData = small;
  // Here the size includes the terminator, so 4 leaves room for three characters: "Fav".
  cut.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(root_, 0, TRUE, &cut));
  EXPECT_EQ(std::u16string(small), u"Fav");
}

TEST_F(BuiltMenu, DeleteDestroysThePopupRemoveKeepsIt) {
  ASSERT_TRUE(RemoveMenu(root_, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(go_));
  EXPECT_EQ(GetMenuItemCount(root_), 3);
  // Removing only detached go_, so it can be attached again. Three items were left, which puts it
  // at index 3, the one deleted next.
  ASSERT_TRUE(AppendMenuW(root_, MF_POPUP, reinterpret_cast<UINT_PTR>(go_), u"Go"));
  ASSERT_TRUE(DeleteMenu(root_, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(go_));
  EXPECT_FALSE(DeleteMenu(root_, 9, MF_BYPOSITION));
}

TEST_F(BuiltMenu, DestroyTakesThePopupsAlongAndLoopsAreRefused) {
  // root_ already holds go_, so this would close a cycle, and a walk down through the pop-ups
  // would never reach a bottom.
  EXPECT_FALSE(AppendMenuW(go_, MF_POPUP, reinterpret_cast<UINT_PTR>(root_), u"loop"));
  EXPECT_FALSE(AppendMenuW(go_, MF_POPUP, reinterpret_cast<UINT_PTR>(go_), u"self"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  // Named by a command of the root, the place is inside "Go": "Go" may not go there either.
  SetLastError(0);
  EXPECT_FALSE(InsertMenuW(root_, 14001, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(go_), u"inside"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  MENUITEMINFOW into = Info(MIIM_SUBMENU);
  into.hSubMenu = go_;
  // Cleared so that the check below can't pass on the error left by the refused insert.
  SetLastError(0);
  EXPECT_FALSE(SetMenuItemInfoW(root_, 14001, FALSE, &into));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(InsertMenuItemW(go_, 0, TRUE, &into));
  // The refused calls must leave no trace: go_ still has its two items and Home has gained no
  // pop-up.
  EXPECT_EQ(GetMenuItemCount(go_), 2);
  EXPECT_EQ(GetSubMenu(go_, 0), nullptr);
  ASSERT_TRUE(DestroyMenu(root_));
  EXPECT_FALSE(IsMenu(go_));
  // -1 tells a dead handle from an empty menu, which answers 0.
  EXPECT_EQ(GetMenuItemCount(root_), -1);
  EXPECT_FALSE(DestroyMenu(root_));
}

TEST(MenuText, BuildsNestedPopupsWithFlags) {
  // One text covers a comment line, indentation, both LF and CRLF endings, the escapes for quote,
  // tab and backslash, and a two-byte UTF-8 letter.
  const char* text =
      "# the frame's menu\n"
      "popup \"Menu\"\n"
      "  item 14005 \"Favorites...\"\n"
      "  popup \"Go\"\r\n"
      "    item 14001 \"Home\"\n"
      "    item 14014 \"Back\" grayed\n"
      "  end\n"
      "  separator\n"
      "  item 14033 \"Match \\\"Case\\\"\" checked radio\n"
      "  item 14010 \"Caf\xC3\xA9\\t\\\\\"\n"
      "end\n";
  std::string error;
  HMENU menu = platform::ParseMenuText(text, &error);
  ASSERT_NE(menu, nullptr) << error;
  // The returned menu is a container: the outermost popup line becomes its item 0, and the five
  // entries sit in that item's pop-up.
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(TextOf(menu, 0, TRUE), u"Menu");
  HMENU go = GetSubMenu(popup, 1);
  EXPECT_EQ(GetMenuItemCount(go), 2);
  EXPECT_EQ(StateOf(menu, 14014, FALSE), UINT(MFS_GRAYED));
  MENUITEMINFOW separator = Info(MIIM_TYPE);
  ASSERT_TRUE(GetMenuItemInfoW(popup, 2, TRUE, &separator));
  EXPECT_EQ(separator.fType, UINT(MFT_SEPARATOR));
  EXPECT_EQ(TextOf(menu, 14033, FALSE), u"Match \"Case\"");
  // The state equals MFS_CHECKED exactly, so the radio flag adds nothing to it.
  EXPECT_EQ(StateOf(menu, 14033, FALSE), UINT(MFS_CHECKED));
  EXPECT_EQ(TextOf(menu, 14010, FALSE), u"Caf\u00e9\t\\");
  DestroyMenu(menu);
}

TEST(MenuText, FaultsAreReportedWithTheirLine) {
  struct Case {
    // A std::string rather than a plain pointer, so that a case can carry a NUL byte inside its
    // text.
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"item 0 \"zero\"\n", "line 1: item id must be a number from 1 to 65535"},
      {"item 70000 \"big\"\n", "line 1: item id must be a number"},
      {"item x1 \"name\"\n", "line 1: item id must be a number"},
      {"\nitem 5 Home\n", "line 2: expected a text in double quotes"},
      {"item 5 \"Home\n", "line 1: text has no closing quote"},
      {"item 5 \"a\\q\"\n", "line 1: unknown escape \\q"},
      {"item 5 \"Home\" bold\n", "line 1: unknown flag 'bold'"},
      {"popup \"P\" checked\nend\n", "line 1: unknown flag 'checked'"},
      {"separator x\n", "line 1: unexpected 'x'"},
      {"end\n", "line 1: 'end' without an open popup"},
      {"menu\n", "line 1: unknown entry 'menu'"},
      {"popup \"A\"\n  item 1 \"x\"\n", "line 1: popup opened on line 1 has no 'end'"},
      {"item 5 \"\xC3\"\n", "line 1: text is not valid UTF-8"},
      {std::string("item 5 \"a\0b\"\n", 14), "line 1: NUL byte"},
      {"popup \"1\"\npopup \"2\"\npopup \"3\"\npopup \"4\"\npopup \"5\"\npopup \"6\"\npopup \"7\"\npopup \"8\"\npopup \"9\"\n",
       "line 9: popups nested more than 8 deep"},
  };
  for (const Case& c : cases) {
    std::string error;
    HMENU menu = platform::ParseMenuText(c.text, &error);
    EXPECT_EQ(menu, nullptr) << c.text;
    // rfind from position 0 is a prefix test, so a message may say more than the table does: "item
    // id must be a number" also accepts the longer form seen in the first row.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << "text: " << c.text << "\nerror: " << error;
    if (menu) DestroyMenu(menu);
  }
}

TEST(MenuText, EmptyTextIsAnEmptyMenu) {
  // A byte order mark, a comment and a blank line give a valid menu with no items, not the null
  // that reports a fault. The null second argument shows that a caller may do without the error
  // text.
  HMENU menu = platform::ParseMenuText("\xEF\xBB\xBF# nothing yet\n\n", nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  DestroyMenu(menu);
}

// Every MENU resource the program carries loads.
TEST(MenuText, EveryCompiledMenuLoads) {
  for (unsigned i = 0; i < platform::resdata::kDataCount; ++i) {
    const auto& entry = platform::resdata::kData[i];
    // Type 4 is RT_MENU; resources whose type is a name are skipped.
    if (entry.typeName || entry.typeId != 4) continue;
    std::string error;
    HMENU menu = platform::ParseMenuText(
        std::string_view(reinterpret_cast<const char*>(entry.data), entry.size), &error);
    EXPECT_NE(menu, nullptr) << "MENU " << entry.id << ": " << error;
    if (menu) DestroyMenu(menu);
  }
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(65535)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace
