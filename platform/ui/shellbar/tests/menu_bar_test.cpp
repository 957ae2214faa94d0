// The soft-key bar: made from bar resource words, soft keys reaching it as
// hot keys, its pop-up menu, its buttons changed by TB_ messages, and the
// Back key taken over by its owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/resource_data.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/shellbar/bar_resource.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/shellbar/tests/bar_words.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

constexpr WORD kNone = 65535;
constexpr WORD kNoImage = 65534;
constexpr WORD kEnabled = 4;
constexpr WORD kHidden = 8;
constexpr WORD kPlain = 16;
constexpr WORD kWithPopup = 24;

// A bar like the browser's: left key a command, right key the "Menu" pop-up.
std::vector<WORD> FrameBar(WORD leftState = kEnabled) {
  return {10004, 2, kNoImage, 14005, leftState, kPlain, 0, 0, kNone, kNoImage, 1, kEnabled, kWithPopup, 0, 0, 0};
}

// OK and Cancel, no menu.
std::vector<WORD> DialogBar() {
  return {0, 2, kNoImage, 1, kEnabled, kPlain, 0, 0, kNone, kNoImage, 2, kEnabled, kPlain, 0, 0, kNone};
}

HMENU FrameMenu() {
  return platform::ParseMenuText(
      "popup \"Menu\"\n"
      "  item 14001 \"Home\"\n"
      "  item 14014 \"Back\" grayed\n"
      "  item 14010 \"Exit\"\n"
      "end\n",
      nullptr);
}

struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class SoftKeyBar : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<TestWindow>([this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_COMMAND || m == WM_HOTKEY || m == WM_INITMENUPOPUP) heard_.push_back({m, wp, lp});
      if (m == WM_HOTKEY && passBack_) SHSendBackToFocusWindow(m, wp, lp);
      return DefWindowProcW(h, m, wp, lp);
    });
    ASSERT_TRUE(owner_->hwnd);
  }
  void TearDown() override { Drain(); }

  HWND MakeBar(const std::vector<WORD>& words, HMENU menu = nullptr, HWND owner = nullptr) {
    const auto bytes = BarBytes(words);
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = owner ? owner : owner_->hwnd;
    EXPECT_TRUE(platform::CreateMenuBarFromData(&info, bytes.data(), bytes.size(), menu));
    return info.hwndMB;
  }
  // A key from the handset, as the desktop passes it on.
  void Key(UINT key) {
    if (!platform::DeliverHotKey(key, false)) PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    if (!platform::DeliverHotKey(key, true)) PostMessageW(GetFocus(), WM_KEYUP, key, LPARAM(0xC0000001));
    Drain();
  }
  std::vector<UINT> Commands() const {
    std::vector<UINT> ids;
    for (const Heard& h : heard_)
      if (h.message == WM_COMMAND) ids.push_back(LOWORD(h.wParam));
    return ids;
  }

  std::unique_ptr<TestWindow> owner_;
  std::vector<Heard> heard_;
  bool passBack_ = false;
};

TEST(BarResource, MalformedResourcesAreRefusedWithTheReason) {
  struct Case {
    std::vector<WORD> words;
    const char* message;
  };
  const Case cases[] = {
      {{0}, "shorter than its header"},
      {{0, 3}, "has 3 buttons; a bar has at most 2"},
      {{0, 1, kNoImage, 1, kEnabled, kPlain, 0, 0}, "size does not match its 1 buttons"},
      {{0, 0, 0}, "size does not match its 0 buttons"},
      {{0, 1, kNoImage, 1, 0x40, kPlain, 0, 0, kNone}, "button 0: unknown state bits"},
      {{0, 1, kNoImage, 1, kEnabled, 0x21, 0, 0, kNone}, "button 0: unknown style bits"},
      {{0, 1, kNoImage, 1, kEnabled, kPlain, 0, 7, kNone}, "button 0: reserved word is not 0"},
      {{0, 1, kNoImage, 1, kEnabled, kWithPopup, 0, 0, 0}, "button 0: opens a menu but the bar has none"},
  };
  for (const Case& c : cases) {
    const auto bytes = BarBytes(c.words);
    platform::BarResource resource;
    std::string error;
    EXPECT_FALSE(platform::ParseBarResource(bytes.data(), bytes.size(), resource, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::vector<BYTE> odd = BarBytes(DialogBar());
  odd.push_back(0);
  platform::BarResource resource;
  std::string error;
  EXPECT_FALSE(platform::ParseBarResource(odd.data(), odd.size(), resource, &error));
  EXPECT_NE(error.find("odd number of bytes"), std::string::npos);
}

TEST(BarResource, WordsAreReadLittleEndian) {
  const auto bytes = BarBytes(FrameBar());
  platform::BarResource resource;
  ASSERT_TRUE(platform::ParseBarResource(bytes.data(), bytes.size(), resource, nullptr));
  EXPECT_EQ(resource.menuId, 10004);
  ASSERT_EQ(resource.buttons.size(), 2u);
  EXPECT_EQ(resource.buttons[0].command, 14005);
  EXPECT_EQ(resource.buttons[1].style, kWithPopup);
  EXPECT_EQ(resource.buttons[1].popupIndex, 0);
}

TEST_F(SoftKeyBar, ABarThatCannotBeMadeFailsAndFreesItsMenu) {
  struct Case {
    const char* what;
    std::vector<WORD> words;
    bool withMenu;
  };
  const Case cases[] = {
      {"malformed words", {0, 3}, true},
      {"a pop-up button without a menu", FrameBar(), false},
      {"a pop-up position the menu lacks", {10004, 1, kNoImage, 1, kEnabled, kWithPopup, 0, 0, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HMENU menu = c.withMenu ? FrameMenu() : nullptr;
    const auto bytes = BarBytes(c.words);
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = owner_->hwnd;
    EXPECT_FALSE(platform::CreateMenuBarFromData(&info, bytes.data(), bytes.size(), menu));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(info.hwndMB, nullptr);
    if (menu) {
      EXPECT_FALSE(IsMenu(menu));
    }
  }
  EXPECT_EQ(SHFindMenuBar(owner_->hwnd), nullptr);
  SHMENUBARINFO missing{};
  missing.cbSize = sizeof missing;
  missing.hwndParent = owner_->hwnd;
  missing.nToolBarId = 65533;
  EXPECT_FALSE(SHCreateMenuBar(&missing));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(SoftKeyBar, SitsAtTheBottomBelowTheWorkArea) {
  HWND bar = MakeBar(DialogBar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(SHFindMenuBar(owner_->hwnd), bar);
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_EQ(GetFocus(), owner_->hwnd);  // the bar never takes the focus
  RECT rect, work;
  GetWindowRect(bar, &rect);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(rect.top, work.bottom);  // the work area ends where the bar begins
}

TEST_F(SoftKeyBar, SoftKeysSendTheirCommands) {
  HWND bar = MakeBar(DialogBar());
  Key(VK_TSOFT1);
  Key(VK_TSOFT2);
  EXPECT_EQ(Commands(), (std::vector<UINT>{1, 2}));
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[0].lParam, reinterpret_cast<LPARAM>(bar));  // a soft key's command names the bar
  // A disabled or hidden key does nothing, and its press reaches no one else.
  heard_.clear();
  EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, 1, MAKELPARAM(FALSE, 0)));
  EXPECT_TRUE(SendMessageW(bar, TB_HIDEBUTTON, 2, MAKELPARAM(TRUE, 0)));
  EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 1, 0));
  EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONHIDDEN, 2, 0));
  EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 2, 0), LRESULT(TBSTATE_ENABLED | TBSTATE_HIDDEN));
  Key(VK_TSOFT1);
  Key(VK_TSOFT2);
  EXPECT_TRUE(heard_.empty());
  // A tap on a key's half of the bar presses it.
  SendMessageW(bar, TB_ENABLEBUTTON, 1, MAKELPARAM(TRUE, 0));
  PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Drain();
  EXPECT_EQ(Commands(), std::vector<UINT>{1});
}

TEST_F(SoftKeyBar, TheMenuKeyOpensThePopupAboveTheBarAndKeysChoose) {
  HMENU menu = FrameMenu();
  HMENU popup = GetSubMenu(menu, 0);
  HWND bar = MakeBar(FrameBar(), menu);
  ASSERT_TRUE(bar);
  // The popup is kept with the right button, as the shell asks for it.
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_BYINDEX | TBIF_LPARAM | TBIF_STYLE;
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(reinterpret_cast<HMENU>(info.lParam), popup);
  EXPECT_TRUE(info.fsStyle & TBSTYLE_DROPDOWN);
  EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 1)), popup);
  EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0)), menu);

  struct Case {
    const char* what;
    std::vector<UINT> keys;
    std::vector<UINT> commands;
  };
  const Case cases[] = {
      {"Down skips the grayed Back", {VK_DOWN, VK_RETURN}, {14010}},
      {"Enter takes Home", {VK_RETURN}, {14001}},
      {"Back closes the menu", {VK_TBACK}, {}},
      {"the menu key again closes it", {VK_TSOFT2}, {}},
      {"the left soft key chooses", {VK_UP, VK_TSOFT1}, {14010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard_.clear();
    ASSERT_TRUE(platform::DeliverHotKey(VK_TSOFT2, false));
    for (UINT key : c.keys) {
      // Queued behind the press: the menu's loop takes them.
      if (!platform::DeliverHotKey(key, false)) PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    }
    PostMessageW(owner_->hwnd, WM_KEYDOWN, VK_TSOFT2, 1);  // ends a case that left the menu open
    Drain();
    EXPECT_EQ(Commands(), c.commands);
    ASSERT_FALSE(heard_.empty());
    EXPECT_EQ(heard_.front().message, UINT(WM_INITMENUPOPUP));
    EXPECT_EQ(reinterpret_cast<HMENU>(heard_.front().wParam), popup);
  }
  EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 1, 0), LRESULT(TBSTATE_ENABLED));  // not left pressed
}

TEST_F(SoftKeyBar, ButtonsTakeNewCommandsAndTexts) {
  HWND bar = MakeBar(FrameBar(), FrameMenu());
  // Set the left key by index, as the shell does after creating the bar.
  TBBUTTONINFOW set{};
  set.cbSize = sizeof set;
  set.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_TEXT;
  set.idCommand = 14013;
  set.pszText = const_cast<LPWSTR>(u"Stop");
  ASSERT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&set)));
  char16_t text[16] = {};
  TBBUTTONINFOW get{};
  get.cbSize = sizeof get;
  get.dwMask = TBIF_TEXT | TBIF_COMMAND | TBIF_STATE;
  get.pszText = text;
  get.cchText = 16;
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 14013, reinterpret_cast<LPARAM>(&get)), 0);  // by command
  EXPECT_EQ(std::u16string(text), u"Stop");
  EXPECT_EQ(get.fsState, TBSTATE_ENABLED);
  EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 14013, 0), 0);
  EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 14005, reinterpret_cast<LPARAM>(&get)), -1);
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
  Key(VK_TSOFT1);
  EXPECT_EQ(Commands(), std::vector<UINT>{14013});
  // An index past the buttons and a pop-up that is no menu are refused.
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, 2, reinterpret_cast<LPARAM>(&set)));
  TBBUTTONINFOW bad{};
  bad.cbSize = sizeof bad;
  bad.dwMask = TBIF_BYINDEX | TBIF_LPARAM;
  bad.lParam = 12345;
  EXPECT_FALSE(SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(SoftKeyBar, LabelsComeFromTheStringTable) {
  ASSERT_GT(platform::resdata::kStringCount, 0u);
  const auto& string = platform::resdata::kStrings[0];  // any string the program carries
  HWND bar = MakeBar({0, 2, kNoImage, 1, kEnabled, kPlain, WORD(string.id), 0, kNone, kNoImage, 2, kEnabled, kPlain,
                      0, 0, kNone});
  char16_t text[256] = u"junk";
  TBBUTTONINFOW get{};
  get.cbSize = sizeof get;
  get.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  get.pszText = text;
  get.cchText = 256;
  ASSERT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&get)), 0);
  EXPECT_EQ(std::u16string(text), std::u16string(string.text, string.length).substr(0, 255));
  ASSERT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&get)), 1);
  EXPECT_EQ(std::u16string(text), u"");  // string id 0: no text
}

TEST_F(SoftKeyBar, BackTakenOverArrivesAsAHotKeyAndReachesTheFocusedField) {
  HWND bar = MakeBar(DialogBar());
  std::vector<std::string> field;
  TestWindow edit(
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_KEYDOWN) field.push_back("down " + std::to_string(wp));
        if (m == WM_KEYUP) field.push_back("up " + std::to_string(wp));
        if (m == WM_CHAR) field.push_back("char " + std::to_string(wp));
        return DefWindowProcW(h, m, wp, lp);
      },
      WS_CHILD | WS_VISIBLE, owner_->hwnd, RECT{0, 0, 100, 20}, 77);
  SetFocus(edit.hwnd);
  passBack_ = true;

  // Without the override Back is an ordinary key of the focused window.
  Key(VK_TBACK);
  EXPECT_EQ(field, (std::vector<std::string>{"down 27", "char 27", "up 27"}));
  EXPECT_TRUE(heard_.empty());

  // On focus an edit takes Back over (no default action, notify) ...
  field.clear();
  const LRESULT kept = SendMessageW(SHFindMenuBar(owner_->hwnd), SHCMBM_OVERRIDEKEY, VK_TBACK,
                                    MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  EXPECT_EQ(kept, 0);
  Key(VK_TBACK);
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[0].message, UINT(WM_HOTKEY));
  EXPECT_EQ(HIWORD(heard_[0].lParam), VK_TBACK);
  EXPECT_EQ(LOWORD(heard_[0].lParam), 0);
  EXPECT_EQ(LOWORD(heard_[1].lParam), MOD_KEYUP);
  // ... and the owner's pass-on makes it a Back-space in the field.
  EXPECT_EQ(field, (std::vector<std::string>{"down 8", "char 8", "up 8"}));

  // On losing the focus the kept answer restores the key.
  EXPECT_EQ(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, kept)),
            LRESULT(SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  heard_.clear();
  field.clear();
  Key(VK_TBACK);
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(field, (std::vector<std::string>{"down 27", "char 27", "up 27"}));
}

TEST_F(SoftKeyBar, OverrideHalvesActAlone) {
  HWND bar = MakeBar(DialogBar());
  std::vector<UINT> keys;
  TestWindow field(
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_KEYDOWN) keys.push_back(UINT(wp));
        return DefWindowProcW(h, m, wp, lp);
      },
      WS_CHILD | WS_VISIBLE, owner_->hwnd, RECT{0, 0, 100, 20}, 78);
  SetFocus(field.hwnd);
  struct Case {
    const char* what;
    UINT key;
    WORD value;
    size_t notices;
    std::vector<UINT> reached;
  };
  const Case cases[] = {
      {"notify only: told, and the key still goes on", VK_TBACK, SHMBOF_NOTIFY, 2, {VK_TBACK}},
      {"no default only: swallowed", VK_TBACK, SHMBOF_NODEFAULT, 0, {}},
      {"a soft key taken over is only told, of its press", VK_TSOFT1, SHMBOF_NODEFAULT | SHMBOF_NOTIFY, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard_.clear();
    keys.clear();
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, c.key, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, c.value));
    Key(c.key);
    EXPECT_EQ(heard_.size(), c.notices);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(keys, c.reached);
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, c.key, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, 0));
  }
}

TEST_F(SoftKeyBar, TheNewestBarTakesTheKeysUntilItGoes) {
  MakeBar(DialogBar());
  std::vector<UINT> dialogCommands;
  auto dialog = std::make_unique<TestWindow>([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) dialogCommands.push_back(LOWORD(wp));
    return DefWindowProcW(h, m, wp, lp);
  });
  HWND dialogBar = MakeBar({0, 1, kNoImage, 21500, kEnabled, kPlain, 0, 0, kNone}, nullptr, dialog->hwnd);
  ASSERT_TRUE(dialogBar);
  Key(VK_TSOFT1);
  EXPECT_EQ(dialogCommands, std::vector<UINT>{21500});
  EXPECT_TRUE(Commands().empty());
  Key(VK_TSOFT2);  // the dialog's bar has no right key: nothing, and not the frame's either
  EXPECT_TRUE(Commands().empty());
  dialog.reset();  // the bar goes with the window it belongs to
  EXPECT_FALSE(IsWindow(dialogBar));
  Key(VK_TSOFT1);
  EXPECT_EQ(Commands(), std::vector<UINT>{1});

  // The bar of a child window (a find bar) is owned by the top-level window,
  // so it outlives the child; the first key after the child went takes it
  // away and goes on to the frame's bar.
  std::vector<UINT> childCommands;
  auto child = std::make_unique<TestWindow>(
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND) childCommands.push_back(LOWORD(wp));
        return DefWindowProcW(h, m, wp, lp);
      },
      WS_CHILD | WS_VISIBLE, owner_->hwnd, RECT{0, 200, 240, 230}, 5);
  HWND childBar = MakeBar({0, 1, kNoImage, 14036, kEnabled, kPlain, 0, 0, kNone}, nullptr, child->hwnd);
  Key(VK_TSOFT1);
  EXPECT_EQ(childCommands, std::vector<UINT>{14036});
  child.reset();
  EXPECT_TRUE(IsWindow(childBar));
  heard_.clear();
  Key(VK_TSOFT2);
  EXPECT_FALSE(IsWindow(childBar));
  EXPECT_EQ(Commands(), std::vector<UINT>{2});
}

TEST_F(SoftKeyBar, UnderAModalDialogTheKeysGoToTheDialog) {
  MakeBar(DialogBar());
  std::vector<UINT> dialogKeys;
  TestWindow dialog([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN) dialogKeys.push_back(UINT(wp));
    return DefWindowProcW(h, m, wp, lp);
  });
  // What a modal loop does to the window it runs over.
  EnableWindow(owner_->hwnd, FALSE);
  SetFocus(dialog.hwnd);
  Key(VK_TSOFT1);
  Key(VK_TSOFT2);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(dialogKeys, (std::vector<UINT>{VK_TSOFT1, VK_TSOFT2}));
  // The dialog ends: the window it disabled is back in front.
  EnableWindow(owner_->hwnd, TRUE);
  SetActiveWindow(owner_->hwnd);
  Key(VK_TSOFT1);
  EXPECT_EQ(Commands(), std::vector<UINT>{1});
}

// A modal dialog with a bar of its own, owned by the window it disabled:
// its bar takes the soft keys, the disabled window's bar does not.
TEST_F(SoftKeyBar, AModalDialogsOwnBarTakesTheSoftKeys) {
  MakeBar(DialogBar());
  std::vector<UINT> dialogCommands;
  TestWindow dialog(
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND) dialogCommands.push_back(LOWORD(wp));
        return DefWindowProcW(h, m, wp, lp);
      },
      WS_VISIBLE | WS_POPUP, owner_->hwnd);
  EnableWindow(owner_->hwnd, FALSE);
  MakeBar(DialogBar(), nullptr, dialog.hwnd);
  SetFocus(dialog.hwnd);
  Key(VK_TSOFT1);
  Key(VK_TSOFT2);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(dialogCommands, (std::vector<UINT>{1, 2}));
  EnableWindow(owner_->hwnd, TRUE);
}

// Of two windows with bars, the one in front takes the soft keys and its
// bar is the one the screen shows, however recently the other's bar was
// made: a bar standing behind would name keys that act elsewhere.
TEST_F(SoftKeyBar, TheWindowInFrontTakesTheSoftKeys) {
  const HWND frontBar = MakeBar(DialogBar());
  std::vector<UINT> behindCommands;
  TestWindow behind([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) behindCommands.push_back(LOWORD(wp));
    return DefWindowProcW(h, m, wp, lp);
  });
  const HWND behindBar = MakeBar(DialogBar(), nullptr, behind.hwnd);
  SetActiveWindow(owner_->hwnd);
  Key(VK_TSOFT1);
  EXPECT_EQ(Commands(), std::vector<UINT>{1});
  EXPECT_TRUE(behindCommands.empty());
  EXPECT_EQ(platform::CurrentSoftKeyBars().shown, frontBar);
  SetActiveWindow(behind.hwnd);
  Key(VK_TSOFT2);
  EXPECT_EQ(Commands(), std::vector<UINT>{1});
  EXPECT_EQ(behindCommands, std::vector<UINT>{2});
  EXPECT_EQ(platform::CurrentSoftKeyBars().shown, behindBar);
}

TEST_F(SoftKeyBar, AnEmptyBarHoldsTheSoftKeysAndAHiddenOneIsMadeHidden) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner_->hwnd;
  info.dwFlags = SHCMBF_EMPTYBAR | SHCMBF_HIDDEN;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  EXPECT_EQ(SendMessageW(info.hwndMB, TB_BUTTONCOUNT, 0, 0), 0);
  EXPECT_FALSE(IsWindowVisible(info.hwndMB));
  Key(VK_TSOFT1);
  EXPECT_TRUE(heard_.empty());
  DestroyWindow(owner_->hwnd);
  EXPECT_FALSE(IsWindow(info.hwndMB));
  EXPECT_FALSE(platform::DeliverHotKey(VK_TSOFT1, false));  // no bar left to take it
}

TEST_F(SoftKeyBar, FullScreenDialogsFillTheWorkArea) {
  TestWindow dialog([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }, WS_POPUP | WS_VISIBLE,
                    nullptr, RECT{20, 60, 200, 200});
  RECT work, rect;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* what;
    DWORD mask;
    DWORD flags;
    RECT expected;
  };
  const Case cases[] = {
      {"no flags: left as it is", SHIDIM_FLAGS, 0, RECT{20, 60, 200, 200}},
      {"flags not given: left as it is", 0, SHIDIF_SIZEDLGFULLSCREEN, RECT{20, 60, 200, 200}},
      {"full screen: the work area", SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, work},
      {"without the bar: down to the bottom", SHIDIM_FLAGS, SHIDIF_FULLSCREENNOMENUBAR,
       RECT{work.left, work.top, work.right, screenHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoveWindow(dialog.hwnd, 20, 60, 180, 140, FALSE);
    SHINITDLGINFO info{c.mask, dialog.hwnd, c.flags};
    ASSERT_TRUE(SHInitDialog(&info));
    GetWindowRect(dialog.hwnd, &rect);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
  SHINITDLGINFO bad{SHIDIM_FLAGS, nullptr, SHIDIF_SIZEDLGFULLSCREEN};
  EXPECT_FALSE(SHInitDialog(&bad));

  // Hiding the title bar stretches the window over it; showing it gives the strip back.
  MoveWindow(dialog.hwnd, work.left, work.top, work.right - work.left, work.bottom - work.top, FALSE);
  ASSERT_TRUE(SHFullScreen(dialog.hwnd, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
  GetWindowRect(dialog.hwnd, &rect);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.bottom, work.bottom);
  ASSERT_TRUE(SHFullScreen(dialog.hwnd, SHFS_SHOWTASKBAR));
  GetWindowRect(dialog.hwnd, &rect);
  EXPECT_EQ(rect.top, work.top);
  EXPECT_FALSE(SHFullScreen(dialog.hwnd, SHFS_SHOWTASKBAR | SHFS_HIDETASKBAR));
}

}  // namespace
