// The up-down control driven headless: keys, taps, range and wrap, the
// buddy's text, and the parent's say through UDN_DELTAPOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/threads.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/commctrl/up_down_number.h"
#include "testing/case_names.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

// The up-down's child id. The parent expects it on each WM_NOTIFY and the key tests look for it in
// idFrom.
constexpr int kId = 7;

// Reads at most 63 characters, far more than the numbers shown here need.
std::u16string TextOf(HWND window) {
  WCHAR buffer[64] = {};
  GetWindowTextW(window, buffer, 64);
  return buffer;
}

// A parent that records every UDN_DELTAPOS and answers with `refuse`; a
// nonzero `replaceDelta` is written into the notification before answering.
struct Harness {
  // Copies are stored before replaceDelta is applied, so iDelta here is what the control offered
  // and not what the parent turned it into.
  std::vector<NMUPDOWN> changes;
  std::vector<WORD> scrollCodes;
  // Returned for UDN_DELTAPOS; nonzero refuses the step.
  LRESULT refuse = 0;
  int replaceDelta = 0;
  // Must stay ahead of buddy, which is created as a child of parent.hwnd, and behind the vectors
  // its handler fills.
  TestWindow parent{[this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_NOTIFY) {
      auto* change = reinterpret_cast<NMUPDOWN*>(lp);
      EXPECT_EQ(wp, WPARAM(kId));
      if (change->hdr.code == UDN_DELTAPOS) {
        changes.push_back(*change);
        if (replaceDelta) change->iDelta = replaceDelta;
        return refuse;
      }
    }
    // Records the scroll code and then goes on to the default handling, so the message is not
    // swallowed.
    if (m == WM_VSCROLL || m == WM_HSCROLL) scrollCodes.push_back(LOWORD(wp));
    return DefWindowProcW(h, m, wp, lp);
  }};
  // Holds the keys that reach the buddy's own procedure. An arrow key the up-down takes for itself
  // does not appear here.
  std::vector<WPARAM> buddyKeys;
  TestWindow buddy{[this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m == WM_KEYDOWN) buddyKeys.push_back(wp);
                     return DefWindowProcW(h, m, wp, lp);
                   },
                   WS_CHILD | WS_VISIBLE, parent.hwnd, RECT{10, 10, 110, 30}, 8};
  HWND upDown = nullptr;

  // The control is 40 high and, by default, 20 wide, which fixes where the tap tests must aim. A
  // width of 0 leaves the width for the control to choose. A constructor cannot use ASSERT, so a
  // failed creation is reported with EXPECT.
  explicit Harness(DWORD styles, int width = 20) {
    upDown = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | styles, 150, 10, width, 40, parent.hwnd,
                             reinterpret_cast<HMENU>(std::intptr_t{kId}), nullptr, nullptr);
    EXPECT_NE(upDown, nullptr);
  }
  // The first value may be larger than the second: a range of 100 to 0 is valid and makes Up count
  // downwards.
  void Range(int minimum, int maximum) { SendMessageW(upDown, UDM_SETRANGE32, WPARAM(minimum), maximum); }
  int Position() { return int(SendMessageW(upDown, UDM_GETPOS32, 0, 0)); }
  void SetPosition(int p) { SendMessageW(upDown, UDM_SETPOS32, 0, p); }
  // The target is either the up-down or its buddy, since the control answers arrow keys sent to
  // both.
  void Key(HWND target, UINT key) { SendMessageW(target, WM_KEYDOWN, key, 1); }
  // The press takes the step and the release ends it. Both are needed, because a control left
  // pressed would go on repeating.
  void Tap(int x, int y) {
    SendMessageW(upDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
    SendMessageW(upDown, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
  }
};

// One key sequence from a start position, with the position it should reach. A key may be offered
// as a delta without moving the position, so the two are checked apart.
struct StepCase {
  const char* name;
  DWORD style;
  int minimum, maximum, start;
  std::vector<UINT> keys;
  int expected;
  std::vector<int> deltas;  // as offered to the parent, one per key that steps
};

class UpDownKeys : public testing::TestWithParam<StepCase> {};

TEST_P(UpDownKeys, StepsWithinTheRange) {
  const StepCase& c = GetParam();
  Harness h(c.style | UDS_ARROWKEYS);
  h.Range(c.minimum, c.maximum);
  // Set after the range, so the start is judged against the case's own limits. It sends no
  // UDN_DELTAPOS, or the recorded deltas would hold one more than expected.
  h.SetPosition(c.start);
  for (UINT key : c.keys) h.Key(h.upDown, key);
  EXPECT_EQ(h.Position(), c.expected);
  std::vector<int> deltas;
  for (const NMUPDOWN& change : h.changes) {
    EXPECT_EQ(change.hdr.hwndFrom, h.upDown);
    EXPECT_EQ(change.hdr.idFrom, UINT_PTR(kId));
    deltas.push_back(change.iDelta);
  }
  EXPECT_EQ(deltas, c.deltas);
}

// Wrapping turns 10 + 1 into 0 and 0 - 1 into 10. In the reversed range Up gives -1, so 50 goes to
// 49, 48 and back to 49. In the horizontal case VK_UP is ignored, so four keys make three deltas:
// 5 + 1 - 1 - 1 = 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpDownKeys,
    testing::Values(StepCase{"UpIncrements", 0, 0, 10, 5, {VK_UP, VK_UP}, 7, {1, 1}},
                    StepCase{"DownDecrements", 0, 0, 10, 5, {VK_DOWN}, 4, {-1}},
                    // At the end the parent is still asked, but the position stays.
                    StepCase{"StopsAtMaximum", 0, 0, 10, 10, {VK_UP}, 10, {1}},
                    StepCase{"StopsAtMinimum", 0, 0, 10, 0, {VK_DOWN}, 0, {-1}},
                    StepCase{"WrapsPastMaximum", UDS_WRAP, 0, 10, 10, {VK_UP}, 0, {1}},
                    StepCase{"WrapsPastMinimum", UDS_WRAP, 0, 10, 0, {VK_DOWN}, 10, {-1}},
                    // Reversed range (the default 100..0): Up moves towards the maximum 0.
                    StepCase{"ReversedRange", 0, 100, 0, 50, {VK_UP, VK_UP, VK_DOWN}, 49, {-1, -1, 1}},
                    StepCase{"HorizontalUsesLeftRight", UDS_HORZ, 0, 10, 5, {VK_RIGHT, VK_UP, VK_LEFT, VK_LEFT},
                             4, {1, -1, -1}},
                    StepCase{"OtherKeysIgnored", 0, 0, 10, 5, {VK_RETURN, VK_LEFT}, 5, {}}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Without UDS_ARROWKEYS the key is dropped before the parent is asked.
TEST(UpDown, KeysNeedArrowKeysStyle) {
  Harness h(0);
  h.Range(0, 10);
  h.Key(h.upDown, VK_UP);
  EXPECT_EQ(h.Position(), 0);
  EXPECT_TRUE(h.changes.empty());
}

TEST(UpDown, DefaultRangeRunsFromHundredToZero) {
  Harness h(0);
  // Both start at -1 so that untouched outputs would show.
  int minimum = -1, maximum = -1;
  SendMessageW(h.upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(minimum, 100);
  EXPECT_EQ(maximum, 0);
  // The older message packs the range into one value, with the maximum in the low word and the
  // minimum in the high word.
  EXPECT_EQ(SendMessageW(h.upDown, UDM_GETRANGE, 0, 0), MAKELRESULT(0, 100));
}

// x and y are client coordinates in the 20 by 40 control. The arrows meet at y 20 when it is
// vertical and at x 10 when it is horizontal.
struct TapCase {
  const char* name;
  DWORD style;
  int x, y;
  int expected;
};

class UpDownTaps : public testing::TestWithParam<TapCase> {};

TEST_P(UpDownTaps, ArrowUnderThePointerSteps) {
  const TapCase& c = GetParam();
  Harness h(c.style);
  h.Range(0, 10);
  h.SetPosition(5);
  h.Tap(c.x, c.y);
  EXPECT_EQ(h.Position(), c.expected);
  // Letting go must release the mouse capture and end the scroll messages with SB_ENDSCROLL. The
  // check for an empty list comes first because back() needs an element.
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_FALSE(h.scrollCodes.empty());
  EXPECT_EQ(h.scrollCodes.back(), SB_ENDSCROLL);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownTaps,
                         testing::Values(TapCase{"TopHalfUp", 0, 10, 5, 6}, TapCase{"BottomHalfDown", 0, 10, 35, 4},
                                         TapCase{"LeftHalfDown", UDS_HORZ, 3, 20, 4},
                                         TapCase{"RightHalfUp", UDS_HORZ, 17, 20, 6}),
                         [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST(UpDown, RefusedChangeLeavesPositionAndBuddy) {
  Harness h(UDS_SETBUDDYINT | UDS_ARROWKEYS);
  SendMessageW(h.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(h.buddy.hwnd), 0);
  h.Range(0, 10);
  h.SetPosition(3);
  ASSERT_EQ(TextOf(h.buddy.hwnd), u"3");
  h.refuse = 1;
  h.Key(h.upDown, VK_UP);
  h.Tap(10, 5);
  // The key and the tap were both offered to the parent, yet position and text stay at 3.
  EXPECT_EQ(h.changes.size(), 2u);
  EXPECT_EQ(h.Position(), 3);
  EXPECT_EQ(TextOf(h.buddy.hwnd), u"3");
}

// The parent is offered a step of 1 and writes 5 into the notification. The control reads the
// delta back after the call, so 10 becomes 15.
TEST(UpDown, ParentMayChangeTheDelta) {
  Harness h(UDS_ARROWKEYS);
  h.Range(0, 100);
  h.SetPosition(10);
  h.replaceDelta = 5;
  h.Key(h.upDown, VK_UP);
  EXPECT_EQ(h.Position(), 15);
}

TEST(UpDown, BuddyTextFollowsAndLeads) {
  Harness h(UDS_SETBUDDYINT | UDS_ARROWKEYS);
  SendMessageW(h.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(h.buddy.hwnd), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(h.upDown, UDM_GETBUDDY, 0, 0)), h.buddy.hwnd);
  h.Range(0, 5000);
  h.SetPosition(1234);
  EXPECT_EQ(TextOf(h.buddy.hwnd), u"1,234");
  // Text typed into the buddy is where the next step starts.
  SetWindowTextW(h.buddy.hwnd, u"41");
  // The step starts from the typed 41 and not from the stored 1234. iPos reports that 41, the
  // position before the step.
  h.Key(h.upDown, VK_UP);
  EXPECT_EQ(TextOf(h.buddy.hwnd), u"42");
  ASSERT_EQ(h.changes.size(), 1u);
  EXPECT_EQ(h.changes[0].iPos, 41);
  // A typed number beyond the range is taken at the range's end.
  SetWindowTextW(h.buddy.hwnd, u"9999");
  // UDM_GETPOS returns the position in the low word and an error flag in the high word. 9999 is
  // cut to 5000 and counts as a good reading, so the flag is 0.
  EXPECT_EQ(SendMessageW(h.upDown, UDM_GETPOS, 0, 0), MAKELRESULT(5000, 0));
  // Text that is no number is reported with the last good position.
  SetWindowTextW(h.buddy.hwnd, u"abc");
  EXPECT_EQ(SendMessageW(h.upDown, UDM_GETPOS, 0, 0), MAKELRESULT(5000, 1));
  BOOL failed = FALSE;
  // The 32-bit message has no room for the flag in its answer, so it writes the flag through the
  // lParam pointer.
  EXPECT_EQ(SendMessageW(h.upDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 5000);
  EXPECT_TRUE(failed);
}

TEST(UpDown, NoThousandsAndHexadecimal) {
  Harness h(UDS_SETBUDDYINT | UDS_NOTHOUSANDS);
  SendMessageW(h.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(h.buddy.hwnd), 0);
  h.Range(0, 5000);
  h.SetPosition(1234);
  EXPECT_EQ(TextOf(h.buddy.hwnd), u"1234");
  EXPECT_EQ(SendMessageW(h.upDown, UDM_SETBASE, 7, 0), 0);  // refused
  // A successful UDM_SETBASE answers with the base that was in force before, here 10. A base that
  // is neither 10 nor 16 answers 0 and changes nothing.
  EXPECT_EQ(SendMessageW(h.upDown, UDM_SETBASE, 16, 0), 10);
  h.SetPosition(255);
  // Hexadecimal text has a prefix and at least four digits, so 255 is padded with two zeros.
  EXPECT_EQ(TextOf(h.buddy.hwnd), u"0x00FF");
}

TEST(UpDown, ArrowKeysReachTheControlThroughItsBuddy) {
  Harness h(UDS_SETBUDDYINT | UDS_ARROWKEYS);
  SendMessageW(h.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(h.buddy.hwnd), 0);
  h.Range(0, 10);
  h.SetPosition(4);
  h.Key(h.buddy.hwnd, VK_UP);
  h.Key(h.buddy.hwnd, VK_LEFT);  // not an arrow of a vertical control: the buddy keeps it
  EXPECT_EQ(h.Position(), 5);
  EXPECT_EQ(TextOf(h.buddy.hwnd), u"5");
  // VK_UP is missing because the up-down took it on its way to the buddy.
  EXPECT_EQ(h.buddyKeys, std::vector<WPARAM>{VK_LEFT});
  // Once it is no longer the buddy, the window gets its keys back.
  SendMessageW(h.upDown, UDM_SETBUDDY, 0, 0);
  // This time the key arrives at the buddy and the position stays at 5, so the detached control no
  // longer listens there.
  h.Key(h.buddy.hwnd, VK_UP);
  EXPECT_EQ(h.Position(), 5);
  EXPECT_EQ(h.buddyKeys, (std::vector<WPARAM>{VK_LEFT, VK_UP}));
}

TEST(UpDown, BuddyDestroyedFirst) {
  Harness h(UDS_SETBUDDYINT | UDS_ARROWKEYS);
  SendMessageW(h.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(h.buddy.hwnd), 0);
  // The control must notice that its buddy has gone: it answers no buddy, and the step below works
  // without a text to read or write.
  DestroyWindow(h.buddy.hwnd);
  EXPECT_EQ(SendMessageW(h.upDown, UDM_GETBUDDY, 0, 0), 0);
  h.Range(0, 10);
  h.Key(h.upDown, VK_UP);
  EXPECT_EQ(h.Position(), 1);
}

TEST(UpDown, AlignRightSitsInsideTheBuddysRightEdge) {
  // A width of 0 asks the control to size itself, and it takes the width of a vertical scroll bar.
  Harness h(UDS_ALIGNRIGHT, 0);
  SendMessageW(h.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(h.buddy.hwnd), 0);
  RECT buddy{}, own{};
  GetWindowRect(h.buddy.hwnd, &buddy);
  GetWindowRect(h.upDown, &own);
  int width = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(own.right - own.left, width);
  EXPECT_EQ(own.top, buddy.top);
  EXPECT_EQ(own.bottom, buddy.bottom);
  EXPECT_EQ(own.left, buddy.right);
  // The buddy was 100 wide and gives up the strip the control now covers. With a scroll bar of 17
  // the buddy keeps 83, and together they fill the old width.
  EXPECT_EQ(buddy.right - buddy.left, 100 - width);
}

TEST(UpDown, AccelerationTableRoundTrip) {
  Harness h(0);
  // Each row holds a number of seconds held and the step that applies from then on.
  UDACCEL rows[2] = {{0, 2}, {1, 10}};
  EXPECT_TRUE(SendMessageW(h.upDown, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(rows)));
  UDACCEL back[4] = {};
  // There is room for four rows, but the answer is the number of rows in the table.
  EXPECT_EQ(SendMessageW(h.upDown, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(back)), 2);
  EXPECT_EQ(back[1].nInc, 10u);
  h.Range(0, 100);
  h.Tap(10, 5);  // a first press steps by the first row's increment
  EXPECT_EQ(h.Position(), 2);
}

// One text to parse in the given base. When valid is false, value is just a filler and is not
// compared.
struct NumberCase {
  const char16_t* text;
  int base;
  bool valid;
  int value;
};

class UpDownNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(UpDownNumbers, Parse) {
  const NumberCase& c = GetParam();
  auto parsed = platform::ParseUpDownNumber(c.text, c.base);
  // The texts are plain ASCII, so narrowing each character is enough for the failure message.
  // ASSERT stops here on a mismatch, before the result is dereferenced.
  ASSERT_EQ(parsed.has_value(), c.valid) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  if (c.valid) {
    EXPECT_EQ(*parsed, c.value);
  }
}

// Commas are accepted between digits but not in front. 2147483648 is one more than an int holds
// and fails, while its negative just fits. That value is written as -2147483647 - 1 because the
// literal 2147483648 is not an int. The 0x prefix is optional in base 16, but digits must follow
// it.
INSTANTIATE_TEST_SUITE_P(Cases, UpDownNumbers,
                         testing::Values(NumberCase{u"42", 10, true, 42}, NumberCase{u" -7 ", 10, true, -7},
                                         NumberCase{u"1,234,567", 10, true, 1234567},
                                         NumberCase{u",5", 10, false, 0}, NumberCase{u"", 10, false, 0},
                                         NumberCase{u"-", 10, false, 0}, NumberCase{u"12a", 10, false, 0},
                                         NumberCase{u"2147483648", 10, false, 0},
                                         NumberCase{u"-2147483648", 10, true, -2147483647 - 1},
                                         NumberCase{u"0x1F", 16, true, 31}, NumberCase{u"ff", 16, true, 255},
                                         NumberCase{u"0x", 16, false, 0}, NumberCase{u"0x1G", 16, false, 0}),
                         [](const auto& info) {
                           return CaseName(info.index, info.param.text, "base", info.param.base);
                         });

TEST(UpDownNumbers, Format) {
  EXPECT_EQ(platform::FormatUpDownNumber(0, 10, true), u"0");
  EXPECT_EQ(platform::FormatUpDownNumber(999, 10, true), u"999");
  EXPECT_EQ(platform::FormatUpDownNumber(-1234567, 10, true), u"-1,234,567");
  EXPECT_EQ(platform::FormatUpDownNumber(-2147483647 - 1, 10, false), u"-2147483648");
  // Four digits is a minimum, not a limit, and the thousands flag puts no separators into
  // hexadecimal.
  EXPECT_EQ(platform::FormatUpDownNumber(0x1ABCD, 16, true), u"0x1ABCD");
}

TEST(CommonControls, InitialiseChecksTheRecordSize) {
  InitCommonControls();
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  // The size field tells the control library which record it was given, so a wrong size is
  // refused, as is a null pointer.
  init.dwSize = 3;
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  WNDCLASSW info{};
  EXPECT_TRUE(GetClassInfoW(nullptr, UPDOWN_CLASSW, &info));
}

}  // namespace

// The select-list spinner: a horizontal, wrapping up-down whose buddy is a
// one-row list box; the arrows step the list's current row and the list's
// parent hears LBN_SELCHANGE as if the row had been chosen in the list.
TEST(UpDownListBuddy, ArrowsStepTheListRowWithWrap) {
  std::vector<int> selChanges;
  TestWindow host([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // The low word of the WPARAM is the id of the list, so each entry shows which control reported
    // the change.
    if (m == WM_COMMAND && HIWORD(wp) == 1 /* LBN_SELCHANGE */) selChanges.push_back(LOWORD(wp));
    return DefWindowProcW(h, m, wp, lp);
  });
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x0101, 0, 0, 80, 20,
                              host.hwnd, reinterpret_cast<HMENU>(std::intptr_t{501}), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char16_t* row : {u"one", u"two", u"three"}) SendMessageW(list, 0x0180 /* LB_ADDSTRING */, 0, reinterpret_cast<LPARAM>(row));
  SendMessageW(list, 0x0186 /* LB_SETCURSEL */, 0, 0);
  HWND spinner = CreateWindowExW(0, UPDOWN_CLASSW, u"", 0x10000247, 0, 0, 0, 0, host.hwnd, nullptr, nullptr, nullptr);
  ASSERT_NE(spinner, nullptr);
  // The spinner was created with no size at all; joining the buddy is what gives it its place and
  // height.
  SendMessageW(spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);

  RECT box{}, own{};
  GetWindowRect(list, &box);
  GetWindowRect(spinner, &own);
  EXPECT_EQ(own.left, box.right);  // aligned at the list's right edge
  EXPECT_EQ(own.bottom - own.top, box.bottom - box.top);
  int width = own.right - own.left;
  ASSERT_GT(width, 0);
  auto tap = [&](int x) {
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), 2));
    SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), 2));
  };
  auto row = [&] { return int(SendMessageW(list, 0x0188 /* LB_GETCURSEL */, 0, 0)); };
  tap(width - 2);  // right arrow: next row
  EXPECT_EQ(row(), 1);
  // The press hands the focus to the list and does not keep it on the spinner.
  EXPECT_EQ(GetFocus(), list);
  tap(width - 2);
  tap(width - 2);  // past the last row: back to the first
  EXPECT_EQ(row(), 0);
  tap(1);  // left arrow from the first row wraps to the last
  EXPECT_EQ(row(), 2);
  // Four taps made four reports, all with the list's id 501, including the two that wrapped.
  EXPECT_EQ(selChanges, (std::vector<int>{501, 501, 501, 501}));
  // Set by the program, the row moves without a notification.
  SendMessageW(spinner, UDM_SETPOS, 0, MAKELPARAM(1, 0));
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(selChanges.size(), 4u);
  // Removes the spinner while its buddy and the host are still there.
  DestroyWindow(spinner);
}

// With a list of several choices as the buddy, the arrows move the list's
// caret and leave its selection (and so its parent) alone.
TEST(UpDownListBuddy, ArrowsMoveTheCaretOfAMultipleList) {
  int selChanges = 0;
  TestWindow host([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND && HIWORD(wp) == 1 /* LBN_SELCHANGE */) ++selChanges;
    return DefWindowProcW(h, m, wp, lp);
  });
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | 0x0109, 0, 0, 80, 20, host.hwnd,
                              reinterpret_cast<HMENU>(std::intptr_t{502}), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char16_t* row : {u"one", u"two", u"three"}) SendMessageW(list, 0x0180 /* LB_ADDSTRING */, 0, reinterpret_cast<LPARAM>(row));
  // Selects row 0 so that the end of the test can tell a moved caret from a moved selection.
  SendMessageW(list, 0x0185 /* LB_SETSEL */, TRUE, 0);
  HWND spinner = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | 0x10000247, 0, 0, 0, 0, host.hwnd, nullptr, nullptr,
                                 nullptr);
  ASSERT_NE(spinner, nullptr);
  SendMessageW(spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
  RECT own{};
  // The spinner took its size from the buddy, so its width has to be asked for before aiming at
  // the right arrow.
  GetClientRect(spinner, &own);
  auto tap = [&](int x) {
    SendMessageW(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), 2));
    SendMessageW(spinner, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), 2));
  };
  auto caret = [&] { return int(SendMessageW(list, 0x019F /* LB_GETCARETINDEX */, 0, 0)); };
  // LB_GETSEL answers a positive number for a selected row, 0 for an unselected one and a negative
  // one on error, so an error does not pass for a selection.
  auto selected = [&](int row) { return SendMessageW(list, 0x0187 /* LB_GETSEL */, WPARAM(row), 0) > 0; };
  tap(own.right - 2);
  EXPECT_EQ(caret(), 1);
  tap(own.right - 2);
  tap(own.right - 2);  // wraps to the first
  EXPECT_EQ(caret(), 0);
  // The caret has gone 0, 1, 2 and back to 0. The left arrow now wraps it the other way, to 2.
  tap(1);
  EXPECT_EQ(caret(), 2);
  EXPECT_TRUE(selected(0));
  EXPECT_FALSE(selected(1));
  EXPECT_FALSE(selected(2));
  EXPECT_EQ(selChanges, 0);
  DestroyWindow(spinner);
}

// Holding an arrow down keeps stepping until it is let go.
TEST(UpDown, HeldArrowRepeats) {
  Harness h(0);
  h.Range(0, 100);
  // Pressed without a release, unlike Tap, so the repeat keeps running.
  SendMessageW(h.upDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  // Held until the repeats have come (400 ms, then every 100 ms), with room
  // for a loaded machine; a control that never repeats stops at the deadline.
  DWORD start = GetTickCount();
  // The tick counter is unsigned, so the difference stays right even if the counter passes zero
  // during the wait.
  while (h.Position() < 3 && GetTickCount() - start < 10000) {
    // Handles the messages that have come in, so the repeats can take effect. The short sleep
    // keeps the loop from using the processor without pause.
    Drain();
    Sleep(5);
  }
  SendMessageW(h.upDown, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  // Read after the release, since more steps than the three waited for may have been made.
  int held = h.Position();
  EXPECT_GE(held, 3);  // one step at once, then repeats after the first delay
  Drain();
  // Longer than two repeat periods of 100 ms, so a repeat that was still running would have
  // changed the position by the last check.
  Sleep(250);
  Drain();
  EXPECT_EQ(h.Position(), held);  // nothing after release
}
