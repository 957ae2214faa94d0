// The find bar's field with keys from the screen: the Back key, which the
// bar's soft-key bar takes over, deletes a character instead of leaving.
#include <gtest/gtest.h>

#include "platform/ui/windows.h"
#include "shell/dialogs/find_bar.h"
#include "testing/message_pump.h"
#include "testing/scripted_screen.h"
#include "testing/test_window.h"

namespace {

TEST(FindBarTest, BackKeyDeletesACharacterOfTheField) {
  ScriptedScreen screen({"text deck", "key BACK"});
  ui_test::TestWindow frame([](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
  });
  FindBar bar;
  ASSERT_NE(bar.Create(frame.hwnd), nullptr);
  ShowWindow(bar.Window(), SW_SHOW);
  SetFocus(GetDlgItem(bar.Window(), FindBar::kEditId));
  EXPECT_TRUE(PumpUntil([&] { return platform::ToUtf8(bar.GetText()) == "dec"; }, 5000))
      << platform::ToUtf8(bar.GetText());
  PumpFor(100);
  EXPECT_EQ(platform::ToUtf8(bar.GetText()), "dec");
  EXPECT_TRUE(IsWindow(frame.hwnd));
}

}  // namespace
