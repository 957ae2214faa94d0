// TrackPopupMenuEx driven by keys queued before it starts its loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/hot_keys.h"
#include "platform/ui/shellbar/menus.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

// Home, Back (grayed), separator, Options > {Search Up, Match Case, Close}, Exit.
class PopupMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    options_ = CreatePopupMenu();
    AppendMenuW(options_, MF_STRING, 14032, u"Search Up");
    AppendMenuW(options_, MF_STRING | MF_CHECKED, 14033, u"Match Case");
    AppendMenuW(options_, MF_STRING, 14037, u"Close");
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, 14001, u"Home");
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, 14014, u"Back");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(options_), u"Options");
    AppendMenuW(menu_, MF_STRING, 14010, u"Exit");
    owner_ = std::make_unique<TestWindow>([this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_INITMENUPOPUP) {
        inits_.push_back({reinterpret_cast<HMENU>(wp), LOWORD(lp)});
        if (onInit_) onInit_(reinterpret_cast<HMENU>(wp));
      }
      if (m == WM_COMMAND) commands_.push_back(LOWORD(wp));
      return DefWindowProcW(h, m, wp, lp);
    });
    ASSERT_TRUE(owner_->hwnd);
  }
  void TearDown() override {
    Drain();
    DestroyMenu(menu_);
  }
  // Queues the keys, then a second soft key so that a case that leaves the
  // menu open ends instead of waiting.
  UINT Track(const std::vector<UINT>& keys, UINT flags = TPM_RETURNCMD) {
    for (UINT key : keys) PostMessageW(owner_->hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(owner_->hwnd, WM_KEYDOWN, VK_TSOFT2, 1);
    const UINT chosen = UINT(TrackPopupMenuEx(menu_, flags | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 240, 294,
                                              owner_->hwnd, nullptr));
    Drain();
    return chosen;
  }

  struct Init {
    HMENU menu;
    WORD index;
  };
  HMENU menu_ = nullptr;
  HMENU options_ = nullptr;
  std::unique_ptr<TestWindow> owner_;
  std::vector<Init> inits_;
  std::vector<UINT> commands_;
  std::function<void(HMENU)> onInit_;
};

TEST_F(PopupMenu, KeysMoveOverEnabledItemsAndChoose) {
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    UINT chosen;
  };
  const Case cases[] = {
      {"Enter takes the first item", {VK_RETURN}, 14001},
      {"the first soft key chooses too", {VK_TSOFT1}, 14001},
      {"Down skips the grayed item and the separator", {VK_DOWN, VK_DOWN, VK_RETURN}, 14010},
      {"Up wraps to the last item", {VK_UP, VK_RETURN}, 14010},
      {"Down wraps to the first", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 14001},
      {"Right opens a pop-up item", {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 14033},
      {"Enter opens a pop-up item", {VK_DOWN, VK_RETURN, VK_RETURN}, 14032},
      {"Back closes one level", {VK_DOWN, VK_RIGHT, VK_TBACK, VK_DOWN, VK_RETURN}, 14010},
      {"Left closes one level", {VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 14001},
      {"Left on the first level does nothing", {VK_LEFT, VK_RETURN}, 14001},
      {"Back on the first level closes the menu", {VK_TBACK, VK_RETURN}, 0},
      {"the second soft key closes everything", {VK_DOWN, VK_RIGHT, VK_TSOFT2, VK_RETURN}, 0},
      {"Right on a command does nothing", {VK_RIGHT, VK_RETURN}, 14001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Track(c.keys), c.chosen);
  }
  EXPECT_TRUE(commands_.empty());  // TPM_RETURNCMD answers instead of posting
}

TEST_F(PopupMenu, OwnerHearsOfEachPopupFirstAndMayChangeIt) {
  // Graying Home while the menu opens moves the highlight to the next item.
  onInit_ = [this](HMENU menu) {
    if (menu == menu_) EnableMenuItem(menu_, 14001, MF_BYCOMMAND | MF_GRAYED);
  };
  EXPECT_EQ(Track({VK_RETURN, VK_RETURN}), 14032u);  // Options is now first
  ASSERT_EQ(inits_.size(), 2u);
  EXPECT_EQ(inits_[0].menu, menu_);
  EXPECT_EQ(inits_[1].menu, options_);
  EXPECT_EQ(inits_[1].index, 3);  // the pop-up's position in its parent
  inits_.clear();
  EXPECT_EQ(Track({VK_RETURN}, TPM_RETURNCMD | TPM_NONOTIFY), 0u);  // opened Options, then closed
  EXPECT_TRUE(inits_.empty());
}

TEST_F(PopupMenu, ChoiceIsPostedAsACommandWithoutReturnCmd) {
  EXPECT_EQ(Track({VK_DOWN, VK_DOWN, VK_RETURN}, 0), 1u);
  EXPECT_EQ(commands_, std::vector<UINT>{14010});
  commands_.clear();
  EXPECT_EQ(Track({VK_TBACK}, 0), 1u);  // closing is no failure, and sends nothing
  EXPECT_TRUE(commands_.empty());
}

TEST_F(PopupMenu, SoftKeysArrivingAsHotKeysDriveTheMenu) {
  // The soft keys reach a bar as hot keys; the menu takes them from there.
  PostMessageW(owner_->hwnd, WM_HOTKEY, 1, MAKELPARAM(0, VK_DOWN));
  PostMessageW(owner_->hwnd, WM_HOTKEY, 1, MAKELPARAM(MOD_KEYUP, VK_DOWN));  // releases are ignored
  PostMessageW(owner_->hwnd, WM_HOTKEY, 1, MAKELPARAM(0, VK_TSOFT1));
  EXPECT_EQ(Track({}), 0u);  // Down, then F1 opened Options; the closing F2 ended it
  PostMessageW(owner_->hwnd, WM_HOTKEY, 1, MAKELPARAM(0, VK_TSOFT1));
  EXPECT_EQ(Track({}), 14001u);
}

TEST_F(PopupMenu, ATapOutsideTheMenuClosesIt) {
  PostMessageW(owner_->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Track({VK_RETURN}), 0u);
}

TEST_F(PopupMenu, BadHandlesFail) {
  EXPECT_FALSE(TrackPopupMenuEx(reinterpret_cast<HMENU>(std::uintptr_t{8}), 0, 0, 0, owner_->hwnd, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(TrackPopupMenuEx(menu_, 0, 0, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

// What the open menu shows, read from its window while it waits for keys.
struct Shown {
  RECT rect{};
  std::vector<int> markPixels;  // per row: pixels of the check column unlike the row's background
};
Shown shown;

void Inspect(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND menu = FindWindowW(u"#32768", nullptr);
  if (!menu) return;
  GetWindowRect(menu, &shown.rect);
  UpdateWindow(menu);
  HDC dc = GetDC(menu);
  const int rows = 3, rowHeight = (shown.rect.bottom - shown.rect.top - 2) / rows;
  shown.markPixels.assign(rows, 0);
  for (int row = 0; row < rows; ++row) {
    const int top = 1 + row * rowHeight;
    const COLORREF background = GetPixel(dc, 2, top + 1);
    for (int y = top; y < top + rowHeight; ++y)
      for (int x = 3; x < 17; ++x)
        if (GetPixel(dc, x, y) != background) ++shown.markPixels[std::size_t(row)];
  }
  ReleaseDC(menu, dc);
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TBACK, 1);
}

TEST(PopupMenuDrawing, CheckMarksAreShownAndTheMenuSitsAboveThePoint) {
  TestWindow owner([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); });
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, u"Plain");
  AppendMenuW(menu, MF_STRING | MF_CHECKED, 2, u"Checked");
  AppendMenuW(menu, MF_STRING, 3, u"Radio");
  CheckMenuRadioItem(menu, 2, 2, 2, MF_BYPOSITION);  // row 2 gets a radio mark
  shown = Shown{};
  SetFocus(owner.hwnd);
  SetTimer(nullptr, 0, 10, Inspect);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 240, 294, owner.hwnd, nullptr),
            0);
  Drain();
  DestroyMenu(menu);
  ASSERT_EQ(shown.markPixels.size(), 3u);
  EXPECT_EQ(shown.markPixels[0], 0);  // no mark
  EXPECT_GT(shown.markPixels[1], 6);  // a check
  EXPECT_GT(shown.markPixels[2], 6);  // a dot
  EXPECT_EQ(shown.rect.right, 240);
  EXPECT_EQ(shown.rect.bottom, 294);
}

// Taps on rows: the grayed row takes nothing, the next one is chosen.
void TapRows(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND menu = FindWindowW(u"#32768", nullptr);
  if (!menu) return;
  RECT rect;
  GetClientRect(menu, &rect);
  const int rowHeight = (rect.bottom - 2) / 3;
  for (int row : {1, 2}) PostMessageW(menu, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1 + row * rowHeight + rowHeight / 2));
}

TEST(PopupMenuPointer, ATapOnAnEnabledRowChoosesIt) {
  TestWindow owner([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); });
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, u"One");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, u"Two");
  AppendMenuW(menu, MF_STRING, 3, u"Three");
  SetTimer(nullptr, 0, 10, TapRows);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 20, 40, owner.hwnd, nullptr), 3);
  Drain();
  DestroyMenu(menu);
}

// A menu taller than the room above the bar scrolls to keep the highlight shown.
bool highlightShown = false;
RECT longMenuRect{};

void FindHighlight(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND menu = FindWindowW(u"#32768", nullptr);
  if (!menu) return;
  GetWindowRect(menu, &longMenuRect);
  UpdateWindow(menu);
  HDC dc = GetDC(menu);
  for (int y = 0; y < longMenuRect.bottom - longMenuRect.top && !highlightShown; ++y)
    highlightShown = GetPixel(dc, 10, y) == GetSysColor(COLOR_HIGHLIGHT);
  ReleaseDC(menu, dc);
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
}

TEST(PopupMenuDrawing, ALongMenuScrollsToItsHighlight) {
  TestWindow owner([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); });
  HMENU menu = CreatePopupMenu();
  for (UINT id = 1; id <= 40; ++id) AppendMenuW(menu, MF_STRING, id, (u"Item " + std::u16string(1, char16_t(u'0' + id % 10))).c_str());
  SetFocus(owner.hwnd);
  PostMessageW(owner.hwnd, WM_KEYDOWN, VK_UP, 1);  // wraps to the last item, far below the first screenful
  highlightShown = false;
  SetTimer(nullptr, 0, 10, FindHighlight);
  TPMPARAMS params{sizeof(TPMPARAMS), RECT{0, 294, 240, 320}};
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN, 0, 294, owner.hwnd, &params), 40);
  Drain();
  DestroyMenu(menu);
  EXPECT_TRUE(highlightShown);
  EXPECT_EQ(longMenuRect.top, 0);
  EXPECT_EQ(longMenuRect.bottom, 294);  // kept off the bar
}

}  // namespace
