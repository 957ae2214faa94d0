// The whole road on a headless screen: scripted soft keys reach the bar,
// the menu key's pop-up is worked with the navigation keys, and the owner
// gets the commands.
#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/shellbar/tests/bar_words.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

TEST(ScreenKeys, ScriptedSoftKeysWorkTheBarAndItsMenu) {
  platform::ScreenOptions options;
  // A menu choice is posted while a soft key's command is sent, so the
  // script lets the choice arrive before pressing the next key.
  options.script = {"key SOFT2", "wait 50", "key DOWN", "key ENTER", "wait 300", "key SOFT1", "wait 50", "quit"};
  std::string error;
  auto screen = platform::CreateHeadlessScreen(options, &error);
  ASSERT_TRUE(screen) << error;
  platform::AttachScreen(std::move(screen));

  std::vector<UINT> commands;
  TestWindow owner([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) commands.push_back(LOWORD(wp));
    return DefWindowProcW(h, m, wp, lp);
  });
  HMENU menu = platform::ParseMenuText("popup \"Menu\"\nitem 14001 \"Home\"\nitem 14010 \"Exit\"\nend\n", nullptr);
  const WORD words[] = {10004, 2, 65534, 14005, 4, 16, 0, 0, 65535, 65534, 1, 4, 24, 0, 0, 0};
  const std::vector<BYTE> bytes = BarBytes({std::begin(words), std::end(words)});
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner.hwnd;
  ASSERT_TRUE(platform::CreateMenuBarFromData(&info, bytes.data(), bytes.size(), menu));

  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });  // a stuck script fails
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, guard);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(commands, (std::vector<UINT>{14010, 14005}));
  DestroyWindow(owner.hwnd);
  platform::DetachScreen();
}

}  // namespace
