// The controls driven through the handset screen's input script: keys reach
// the focused control and taps the control under them, the open list of a
// combo box included.
#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

TEST(ScriptedInput, KeysAndTapsChooseAComboRowAndTickACheckBox) {
  platform::ScreenOptions options;
  // The parent's client area starts at screen (0, 24): the combo's field
  // spans y 34..45 and its list opens below with row 0 at y 47..54; the
  // check box lies at y 84..97.
  // Each tap waits for the one before to be handled, since the window it
  // lands on is found when it is delivered.
  options.script = {"key ENTER", "key DOWN", "key DOWN", "key ENTER", "wait 50", "tap 20 40",
                    "wait 50",   "tap 20 50", "wait 50", "tap 20 90", "wait 50", "quit"};
  {
    Parent parent;
    TestFont font(8);
    HWND combo = parent.Create(u"COMBOBOX", u"", CBS_DROPDOWNLIST, {10, 10, 90, 70}, 11);
    HWND check = parent.Create(u"BUTTON", u"Keep", BS_AUTOCHECKBOX, {10, 60, 90, 74}, 12);
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
    for (const char16_t* row : {u"one", u"two", u"three", u"four"})
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    parent.Take();
    // The script's clock starts with the screen, once the windows are ready.
    std::string error;
    auto screen = platform::CreateHeadlessScreen(options, &error);
    ASSERT_TRUE(screen) << error;
    platform::AttachScreen(std::move(screen));
    SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });  // a stuck script fails
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(parent.Take(), (std::vector<Notice>{{11, CBN_DROPDOWN},
                                                  {11, CBN_SELCHANGE},
                                                  {11, CBN_SELCHANGE},
                                                  {11, CBN_SELENDOK},
                                                  {11, CBN_CLOSEUP},
                                                  {11, CBN_DROPDOWN},
                                                  {11, CBN_SELCHANGE},
                                                  {11, CBN_SELENDOK},
                                                  {11, CBN_CLOSEUP},
                                                  {11, CBN_KILLFOCUS},
                                                  {12, BN_CLICKED}}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), check);
  }
  platform::DetachScreen();
}

}  // namespace
