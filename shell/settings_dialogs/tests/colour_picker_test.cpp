// The colour picker: its palette arithmetic, the keys while it runs over a
// window on the headless screen (moves wrap, Escape and the right soft key
// answer the first colour, a tap takes the selected cell), its placement,
// what it shows, and a quit that arrives while it runs.
#include "shell/settings_dialogs/colour_picker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/windows.h"
#include "testing/key_script.h"
#include "testing/scripted_screen.h"
#include "testing/test_window.h"

namespace {

using colour_picker::kPalette;

TEST(ColourPickerTest, MovesWrapAroundThePalette) {
  struct Case {
    int from;
    int step;
    int to;
  };
  for (const Case& c : {Case{0, -1, 39}, Case{35, 8, 3}, Case{7, 1, 8}, Case{3, -8, 35}, Case{39, 1, 0},
                        Case{16, 8, 24}, Case{0, -8, 32}, Case{20, -1, 19}}) {
    EXPECT_EQ(colour_picker::Move(c.from, c.step), c.to) << c.from << " " << c.step;
  }
}

TEST(ColourPickerTest, ColoursFindTheirCellOrTheFirst) {
  EXPECT_EQ(colour_picker::IndexOf(0x0000FF), 16);
  EXPECT_EQ(colour_picker::IndexOf(0xFFFFFF), 39);
  EXPECT_EQ(colour_picker::IndexOf(0x123456), 0);
  EXPECT_EQ(colour_picker::kWidth, 177);
  EXPECT_EQ(colour_picker::kHeight, 111);
}

TEST(ColourPickerTest, PlacedWhereAskedOrCentredInTheOwner) {
  struct Case {
    int x;
    int y;
    SIZE client;
    POINT at;
  };
  for (const Case& c : {Case{-1, -1, {240, 300}, {31, 94}}, Case{5, 6, {240, 300}, {5, 6}},
                        Case{0, -1, {240, 300}, {31, 94}}, Case{-1, -1, {177, 111}, {0, 0}},
                        Case{-1, -1, {320, 190}, {71, 39}}}) {
    const POINT at = colour_picker::Placement(c.x, c.y, c.client);
    EXPECT_EQ(at.x, c.at.x) << c.x << "," << c.y;
    EXPECT_EQ(at.y, c.at.y) << c.x << "," << c.y;
  }
}

// A window of 240 x 300 pixels for the picker to open over, and a way to
// run steps while it is open: one step a timer tick, ticks coming only when
// the picker's loop has nothing else to do.
class PickerRun {
 public:
  PickerRun() : m_owner([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); },
                        WS_VISIBLE | WS_POPUP, nullptr, RECT{0, 0, 240, 300}) {
    SetWindowTextW(m_owner.hwnd, u"Owner");
    SetFocus(m_owner.hwnd);
  }
  HWND Owner() const { return m_owner.hwnd; }

  PickerRun& Then(std::function<void()> step) {
    m_steps.push_back(std::move(step));
    return *this;
  }
  PickerRun& Key(UINT key) {
    return Then([key] {
      PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
      PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
    });
  }
  COLORREF Pick(COLORREF initial, int x = -1, int y = -1) {
    Current() = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { Current()->Step(); });
    const COLORREF answer = PickColour(initial, m_owner.hwnd, x, y);
    KillTimer(nullptr, timer);
    Current() = nullptr;
    return answer;
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static PickerRun*& Current() {
    static PickerRun* current = nullptr;
    return current;
  }
  void Step() {
    if (m_next < m_steps.size()) m_steps[m_next++]();
  }

  ui_test::TestWindow m_owner;
  std::vector<std::function<void()>> m_steps;
  std::size_t m_next = 0;
};

struct KeyCase {
  const char* name;
  COLORREF initial;
  std::vector<UINT> keys;
  int selected;     // the cell selected at the end
  COLORREF answer;  // what PickColour answers
};

class ColourPickerKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ColourPickerKeysTest, KeysMoveAndEndThePicking) {
  const KeyCase& c = GetParam();
  ScriptedScreen screen({});
  PickerRun run;
  for (UINT key : c.keys) run.Key(key);
  EXPECT_EQ(run.Pick(c.initial), c.answer);
  EXPECT_TRUE(run.Done());
  EXPECT_EQ(colour_picker::SelectedIndex(), c.selected);
  EXPECT_FALSE(IsWindowVisible(colour_picker::Window()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ColourPickerKeysTest,
    ::testing::Values(
        KeyCase{"enter_on_the_initial_cell", 0x0000FF, {VK_RETURN}, 16, 0x0000FF},
        KeyCase{"right_wraps_to_the_next_row", 0x282828, {VK_RIGHT, VK_SPACE}, 8, kPalette[8]},
        KeyCase{"up_wraps_to_the_last_row", 0x005500, {VK_UP, VK_TSOFT1}, 35, kPalette[35]},
        KeyCase{"left_from_the_first_cell", 0x000000, {VK_LEFT, VK_RETURN}, 39, 0xFFFFFF},
        KeyCase{"down_from_the_last_row", 0x98FB98, {VK_DOWN, VK_RETURN}, 3, kPalette[3]},
        KeyCase{"escape_answers_the_first_colour", 0x0000FF, {VK_RIGHT, VK_DOWN, VK_ESCAPE}, 25, 0x0000FF},
        KeyCase{"right_soft_key_cancels", 0x0000FF, {VK_LEFT, VK_TSOFT2}, 15, 0x0000FF},
        KeyCase{"other_keys_do_nothing", 0x0000FF, {'5', VK_F9, VK_RETURN}, 16, 0x0000FF},
        KeyCase{"colour_outside_the_palette_starts_at_0", 0x123456, {VK_RIGHT, VK_ESCAPE}, 1, 0x123456}),
    [](const auto& info) { return std::string(info.param.name); });

// A tap anywhere takes the cell that is selected, not the one under the pointer.
TEST(ColourPickerTest, TapAcceptsTheSelectedCell) {
  ScriptedScreen screen({});
  PickerRun run;
  run.Key(VK_RIGHT).Then([] {
    // Over the last cell of the palette, far from the selected one.
    PostMessageW(colour_picker::Window(), WM_LBUTTONDOWN, 0, MAKELPARAM(170, 105));
  });
  EXPECT_EQ(run.Pick(0x0000FF), kPalette[17]);
}

// Over a client area of 240 x 300 the picker goes to (31, 94) of it, and it
// shows the palette with the selected cell highlighted.
TEST(ColourPickerTest, ShownCentredOverItsOwnerWithThePalette) {
  ScriptedScreen screen({});
  PickerRun run;
  POINT origin{};
  RECT placed{};
  std::vector<std::uint32_t> pixels;
  SIZE size{};
  run.Then([&] {
    ClientToScreen(run.Owner(), &origin);
    GetWindowRect(colour_picker::Window(), &placed);
    UpdateWindow(colour_picker::Window());
  });
  run.Then([&] { platform::CurrentScreen()->Capture(pixels, size); }).Key(VK_ESCAPE);
  run.Pick(0x00FF00);
  EXPECT_EQ(placed.left - origin.x, 31);
  EXPECT_EQ(placed.top - origin.y, 94);
  EXPECT_EQ(placed.right - placed.left, 177);
  EXPECT_EQ(placed.bottom - placed.top, 111);
  ASSERT_EQ(size.cx, 240);
  // A pixel of the screen frame (0x00RRGGBB) at a point of the pop-up.
  auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>((placed.top + y) * size.cx + placed.left + x)];
  };
  auto frame = [](COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); };
  // The middle of cell 27 (row 3, column 3): its palette colour, the
  // selected cell's ring in the highlight colour, another cell's in the
  // button face colour.
  EXPECT_EQ(at(3 * 22 + 11, 3 * 22 + 11), frame(0x00FF00));
  EXPECT_EQ(at(3 * 22 + 2, 3 * 22 + 11), frame(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(at(2, 4 * 22 + 11), frame(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(at(4 * 22 + 11, 0 * 22 + 11), frame(kPalette[4]));
}

// A quit that arrives while the picker runs ends the picking with the
// first colour and stays in the queue for the loops outside.
TEST(ColourPickerTest, QuitWhilePickingReachesTheOuterLoop) {
  ScriptedScreen screen({});
  PickerRun run;
  run.Key(VK_RIGHT).Then([] { PostQuitMessage(7); }).Key(VK_RETURN);
  EXPECT_EQ(run.Pick(0x0000FF), 0x0000FF);
  EXPECT_FALSE(IsWindowVisible(colour_picker::Window()));
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

// The pop-up outlives the window it was shown over, and serves the next one.
TEST(ColourPickerTest, OutlivesItsOwner) {
  ScriptedScreen screen({});
  HWND popup = nullptr;
  {
    PickerRun first;
    first.Key(VK_RETURN);
    first.Pick(0xFFFFFF);
    popup = colour_picker::Window();
  }
  EXPECT_TRUE(IsWindow(popup));
  PickerRun second;
  second.Key(VK_LEFT).Key(VK_RETURN);
  EXPECT_EQ(second.Pick(0xFFFFFF), kPalette[38]);
  EXPECT_EQ(colour_picker::Window(), popup);
}

}  // namespace
