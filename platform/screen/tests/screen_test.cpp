// The screens: the headless script's timing, PNG frames, and the SDL2
// window under Xvfb showing what it was given.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/screen/key_names.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_arguments.h"
#include "platform/sys/busy.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "testing/scoped_env.h"
#include "testing/virtual_display.h"

using namespace platform;

namespace {

std::vector<std::uint32_t> TestPattern(SIZE size) {
  std::vector<std::uint32_t> pixels(std::size_t(size.cx * size.cy));
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      pixels[std::size_t(y * size.cx + x)] = (std::uint32_t(x) << 16) | (std::uint32_t(y & 0xFF) << 8) | ((x ^ y) & 0xFF);
  return pixels;
}

TEST(Headless, EventsComeAtTheirScriptedTimes) {
  ScreenOptions options;
  options.script = {"key UP", "wait 60", "text é", "tap 3 4"};
  auto screen = CreateHeadlessScreen(options, nullptr);
  ASSERT_TRUE(screen);
  InputEvent e;
  ASSERT_TRUE(screen->PollInput(e));
  EXPECT_EQ(e.kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(e.virtualKey, 0x26u);
  ASSERT_TRUE(screen->PollInput(e));
  EXPECT_EQ(e.kind, InputEvent::Kind::KeyUp);
  EXPECT_FALSE(screen->PollInput(e));
  screen->Idle(false);
  DWORD delay = screen->NextInputDelay();
  EXPECT_GT(delay, 20u);
  EXPECT_LE(delay, 60u);
  std::this_thread::sleep_for(std::chrono::milliseconds(delay + 5));
  ASSERT_TRUE(screen->PollInput(e));
  EXPECT_EQ(e.kind, InputEvent::Kind::Char);
  EXPECT_EQ(e.character, u'é');
  screen->Idle(false);
  ASSERT_TRUE(screen->PollInput(e));
  EXPECT_EQ(e.kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(e.x, 3);
  EXPECT_EQ(e.y, 4);
  ASSERT_TRUE(screen->PollInput(e));
  EXPECT_FALSE(screen->PollInput(e));
  EXPECT_EQ(screen->NextInputDelay(), INFINITE);
}

// Each step comes once the program has handled the one before (it reported
// itself idle, busy or not): a key's press and release together, a text one
// character at a time, a snapshot on its own.
TEST(Headless, EachStepWaitsUntilTheProgramHandledTheLastOne) {
  ScreenOptions options;
  options.script = {"key DOWN", "text ab", "snapshot x.png", "tap 1 2"};
  auto screen = CreateHeadlessScreen(options, nullptr);
  ASSERT_TRUE(screen);
  const std::vector<std::vector<InputEvent::Kind>> steps = {
      {InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}, {InputEvent::Kind::Char}, {InputEvent::Kind::Char},
      {InputEvent::Kind::Snapshot}, {InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp}};
  InputEvent e;
  for (std::size_t n = 0; n < steps.size(); ++n) {
    for (const InputEvent::Kind kind : steps[n]) {
      ASSERT_TRUE(screen->PollInput(e)) << "step " << n;
      EXPECT_EQ(e.kind, kind) << "step " << n;
    }
    EXPECT_FALSE(screen->PollInput(e)) << "step " << n;
    EXPECT_EQ(screen->NextInputDelay(), INFINITE) << "step " << n;
    screen->Idle(n % 2 == 0);
  }
  EXPECT_FALSE(screen->PollInput(e));
}

TEST(Headless, KeyNamesNameTheHandsetAndDesktopKeys) {
  struct Named {
    const char* name;
    bool known;
    UINT key;
  };
  const Named cases[] = {{"DOWN", true, 0x28},     {"enter", true, 0x0D},    {"7", true, '7'},
                         {"PAGEUP", true, 0x21},   {"pagedown", true, 0x22}, {"HOME", true, 0x24},
                         {"END", true, 0x23},      {"PGUP", false, 0},       {"", false, 0}};
  for (const Named& c : cases) {
    UINT key = 0;
    EXPECT_EQ(KeyFromName(c.name, key), c.known) << c.name;
    if (c.known) {
      EXPECT_EQ(key, c.key) << c.name;
    }
  }
}

// A settle step holds the steps after it until the program reports itself
// idle with nothing busy; their times count from then, not from the start.
TEST(Headless, SettleWaitsForAnIdleProgramWithNothingBusy) {
  ScreenOptions options;
  options.script = {"key UP", "settle", "key DOWN", "wait 300", "key LEFT"};
  auto screen = CreateHeadlessScreen(options, nullptr);
  ASSERT_TRUE(screen);
  InputEvent e;
  ASSERT_TRUE(screen->PollInput(e));
  ASSERT_TRUE(screen->PollInput(e));
  screen->Idle(true);  // the key was handled
  EXPECT_FALSE(screen->PollInput(e));  // the settling starts
  EXPECT_LE(screen->NextInputDelay(), 10u);
  screen->Idle(true);  // idle, but work elsewhere is busy
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(screen->PollInput(e));
  screen->Idle(false);
  EXPECT_EQ(screen->NextInputDelay(), 0u);
  const auto settled = std::chrono::steady_clock::now();
  ASSERT_TRUE(screen->PollInput(e));
  EXPECT_EQ(e.kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(e.virtualKey, 0x28u);
  ASSERT_TRUE(screen->PollInput(e));
  screen->Idle(true);
  EXPECT_FALSE(screen->PollInput(e));  // 300 ms after the start have long passed
  EXPECT_GT(screen->NextInputDelay(), 0u);
  while (!screen->PollInput(e)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(e.virtualKey, 0x25u);
  EXPECT_GE(std::chrono::steady_clock::now() - settled, std::chrono::milliseconds(300));
}

TEST(Headless, SettleGoesOnAfterItsLimit) {
  ScreenOptions options;
  options.script = {"settle 50", "key UP"};
  auto screen = CreateHeadlessScreen(options, nullptr);
  ASSERT_TRUE(screen);
  InputEvent e;
  const auto start = std::chrono::steady_clock::now();
  // Idle earlier does not count: only idleness seen after the step began.
  screen->Idle(false);
  EXPECT_FALSE(screen->PollInput(e));
  screen->Idle(true);
  while (!screen->PollInput(e)) {
    ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(screen->NextInputDelay()));
    screen->Idle(true);
  }
  EXPECT_EQ(e.virtualKey, 0x26u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

// A modal dialog waiting for the user leaves the program settled, whatever
// work it marked busy besides: the steps after a settle come while it is
// open, and its key answers it.
TEST(Headless, SettleEndsWhileAModalDialogWaitsForTheUser) {
  const auto shot = std::filesystem::temp_directory_path() / ("marlix_modal_" + std::to_string(::getpid()) + ".png");
  ScreenOptions options;
  options.script = {"settle 3600000", "snapshot " + shot.string(), "key ENTER", "quit"};
  std::string error;
  auto screen = CreateHeadlessScreen(options, &error);
  ASSERT_TRUE(screen) << error;
  AttachScreen(std::move(screen));
  BeginBusy();
  // Should the script never get past the settle step, this ends the test.
  SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
  const int answer = MessageBoxW(nullptr, u"Waiting for the user", u"Question", MB_OK);
  EndBusy();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DetachScreen();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_TRUE(std::filesystem::exists(shot));
  std::filesystem::remove(shot);
}

TEST(Headless, LandscapeAndCaptureOfThePresentedFrame) {
  ScreenOptions options;
  options.landscape = true;
  auto screen = CreateHeadlessScreen(options, nullptr);
  ASSERT_TRUE(screen);
  SIZE size = screen->Size();
  EXPECT_EQ(size.cx, 320);
  EXPECT_EQ(size.cy, 240);
  auto pattern = TestPattern(size);
  screen->Present(Frame{size.cx, size.cy, pattern.data(), size.cx});
  std::vector<std::uint32_t> shown;
  SIZE shownSize;
  ASSERT_TRUE(screen->Capture(shown, shownSize));
  EXPECT_EQ(shown, pattern);
}

TEST(Png, FramesRoundTripThroughLibpng) {
  const auto path = std::filesystem::temp_directory_path() / ("marlix_frame_" + std::to_string(::getpid()) + ".png");
  SIZE size{7, 5};
  auto pattern = TestPattern(size);
  std::string error;
  ASSERT_TRUE(WriteFramePng(Frame{size.cx, size.cy, pattern.data(), size.cx}, path.string(), &error)) << error;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.string().c_str()));
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> back(std::size_t(size.cx * size.cy));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  for (auto& p : back) p &= 0xFFFFFF;
  EXPECT_EQ(back, pattern);
  std::filesystem::remove(path);
  EXPECT_FALSE(WriteFramePng(Frame{size.cx, size.cy, pattern.data(), size.cx}, "/nonexistent/dir/x.png", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

// A run without a display (scripts, tests, benches) starts without loading
// SDL2 and the libraries it brings.
TEST(Headless, TheHeadlessScreenLeavesSdlUnloaded) {
  ScopedEnv env;
  env.Set("DISPLAY", std::nullopt).Set("WAYLAND_DISPLAY", std::nullopt);
  std::string error;
  auto screen = CreateScreen(ScreenArguments{}, &error);
  ASSERT_TRUE(screen) << error;
  EXPECT_EQ(screen->Size().cx, 240);
  EXPECT_EQ(dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

TEST(Sdl, WindowUnderXvfbShowsTheFrameScaled) {
  VirtualDisplay xvfb;
  ASSERT_FALSE(xvfb.Display().empty()) << xvfb.Error();
  ScopedEnv env;
  env.Set("DISPLAY", xvfb.Display()).Set("SDL_VIDEODRIVER", "x11").Set("SDL_FRAMEBUFFER_ACCELERATION", std::nullopt);
  ScreenArguments arguments;
  arguments.options.scale = 2;
  std::string error;
  auto screen = CreateScreen(arguments, &error);  // a display is present: SDL2
  ASSERT_TRUE(screen) << error;
  EXPECT_NE(dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD), nullptr);
  // The scaled bitmap goes to the display as it is: no OpenGL driver is loaded for it.
  EXPECT_EQ(dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr);
  SIZE size = screen->Size();
  EXPECT_EQ(size.cx, 240);
  auto pattern = TestPattern(size);
  screen->Present(Frame{size.cx, size.cy, pattern.data(), size.cx});
  std::vector<std::uint32_t> shown;
  SIZE shownSize;
  ASSERT_TRUE(screen->Capture(shown, shownSize));
  EXPECT_EQ(shownSize.cy, 320);
  EXPECT_EQ(shown, pattern);
  InputEvent e;
  while (screen->PollInput(e)) {
  }
  screen.reset();
}

}  // namespace
