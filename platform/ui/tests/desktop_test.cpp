// The whole loop on a headless screen: scripted keys, taps and text reach
// the focused window, and the snapshot shows what the windows painted.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/screen/screen.h"
#include "platform/sys/busy.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Pixels are three bytes each with no padding between rows: in a picture 240 wide, (2, 1) starts
  // at byte (240 + 2) * 3 = 726. The point must lie inside the picture. The result is a COLORREF,
  // so it compares directly with RGB() and system colours.
  COLORREF at(int x, int y) const {
    const std::uint8_t* p = &rgb[std::size_t((y * width + x) * 3)];
    return RGB(p[0], p[1], p[2]);
  }
};

bool ReadPng(const std::string& path, Png& out) {
  png_image image;
  // libpng's simplified reader expects a zeroed struct with its version set before the file is
  // opened.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read and before the size is computed, because PNG_IMAGE_SIZE depends
  // on the format. libpng converts the file to it, whatever the file holds.
  image.format = PNG_FORMAT_RGB;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which at() relies on.
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

TEST(Desktop, ScriptedInputReachesTheFocusedWindowAndSnapshotsShowIt) {
  // The process id keeps test runs that overlap from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("marlix_desktop_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "shot.png").string();
  platform::ScreenOptions options;
  options.script = {"# a scripted session", "key 5", "wait 20", "tap 20 50", "text hi", "key SOFT1",
                    "snapshot " + shot, "quit"};
  std::string error;
  auto screen = platform::CreateHeadlessScreen(options, &error);
  ASSERT_TRUE(screen) << error;
  platform::AttachScreen(std::move(screen));

  std::vector<std::string> log;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    switch (m) {
      case WM_KEYDOWN: log.push_back("down " + std::to_string(wp)); break;
      case WM_KEYUP: log.push_back("up " + std::to_string(wp)); break;
      case WM_CHAR: log.push_back(std::string("char ") + char(wp)); break;
      case WM_LBUTTONDOWN:
        log.push_back("press " + std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp)));
        break;
      case WM_LBUTTONUP: log.push_back("release"); break;
      case WM_PAINT:
        FillPainted(h, RGB(0, 160, 0));
        return 0;
      default: break;
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  ASSERT_TRUE(w.hwnd);
  EXPECT_EQ(GetFocus(), w.hwnd);  // shown top-level windows are activated and take the focus
  SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });  // a stuck script fails, not hangs
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Turns the key press into the WM_CHAR that the log expects after "down 53".
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The quit message carries the exit code: 0 from the script's quit step, 99 from the guard
  // timer.
  EXPECT_EQ(msg.wParam, 0u);
  // 53 is the code of the 5 key and 112 that of the first soft key, which yields no character. The
  // tap at screen (20, 50) arrives as (20, 26), since the client area starts 24 pixels down. The
  // text step delivers characters without key presses around them.
  EXPECT_EQ(log, (std::vector<std::string>{"down 53", "char 5", "up 53", "press 20,26", "release", "char h", "char i",
                                           "down 112", "up 112"}));
  Png png;
  ASSERT_TRUE(ReadPng(shot, png));
  EXPECT_EQ(png.width, 240);
  EXPECT_EQ(png.height, 320);
  EXPECT_EQ(png.at(120, 150), RGB(0, 160, 0));
  // This point lies in the 24-pixel strip above the client area, so it shows the caption and not
  // the window's green.
  EXPECT_EQ(png.at(238, 2), GetSysColor(COLOR_ACTIVECAPTION));
  platform::DetachScreen();
  std::filesystem::remove_all(dir);
}

TEST(Desktop, BadScriptLinesAreReportedWithTheirNumber) {
  struct Case {
    std::vector<std::string> script;
    const char* message;
  };
  for (const Case& c : {Case{{"key NOPE"}, "script line 1: unknown key 'NOPE'"},
                        Case{{"", "tap 1"}, "script line 2: tap needs two numbers"},
                        Case{{"wait -5"}, "script line 1: wait needs milliseconds"},
                        Case{{"jump"}, "script line 1: unknown command 'jump'"},
                        Case{{"settle soon"}, "script line 1: settle takes at most one number of milliseconds"},
                        Case{{"settle 5 6"}, "script line 1: settle takes at most one number of milliseconds"},
                        Case{{"settle -1"}, "script line 1: settle takes at most one number of milliseconds"}}) {
    platform::ScreenOptions options;
    options.script = c.script;
    std::string error;
    // Faults surface when the screen is created, before any step has run.
    EXPECT_EQ(platform::CreateHeadlessScreen(options, &error), nullptr);
    EXPECT_EQ(error, c.message);
  }
}

// The snapshot after a settle step shows what busy work on another thread
// posted and the window painted, however long that took.
TEST(Desktop, SettleWaitsForBusyWorkAndWhatItPosts) {
  const auto dir = std::filesystem::temp_directory_path() / ("marlix_settle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "settled.png").string();
  platform::ScreenOptions options;
  options.script = {"settle", "snapshot " + shot, "quit"};
  std::string error;
  auto screen = platform::CreateHeadlessScreen(options, &error);
  ASSERT_TRUE(screen) << error;
  platform::AttachScreen(std::move(screen));

  // Starts white and turns green only when the worker's message arrives, so a green snapshot
  // proves that the message was handled and the window repainted.
  COLORREF colour = RGB(255, 255, 255);
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_APP) {
      colour = RGB(0, 160, 0);
      // This only marks the window for painting; the paint comes as a later message, and the
      // snapshot must wait for that as well.
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    if (m == WM_PAINT) {
      FillPainted(h, colour);
      return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  ASSERT_TRUE(w.hwnd);
  // The work is marked busy before the loop runs and ends after it posted its result.
  platform::BeginBusy();
  std::thread worker([hwnd = w.hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostMessageW(hwnd, WM_APP, 0, 0);
    // Comes after the post, so that when the work stops counting as busy its message is already in
    // the queue.
    platform::EndBusy();
  });
  SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
  const auto start = std::chrono::steady_clock::now();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  worker.join();
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  Png png;
  ASSERT_TRUE(ReadPng(shot, png));
  EXPECT_EQ(png.at(120, 150), RGB(0, 160, 0));
  platform::DetachScreen();
  std::filesystem::remove_all(dir);
}

TEST(Desktop, BeepsFromEveryThreadAreCounted) {
  // The count runs for the whole process, so the test compares differences, not totals.
  const unsigned before = platform::MessageBeepCount();
  EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  std::thread other([] { MessageBeep(MB_OK); });
  // The join makes sure the third beep has been counted before the total is read.
  other.join();
  EXPECT_EQ(platform::MessageBeepCount() - before, 3u);
}

}  // namespace
