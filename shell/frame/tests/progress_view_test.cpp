// The busy animation: it steps through its 44 frames on its timer, a second
// start neither restarts nor skips, and a stop rests it hidden on its last
// frame; in the program it shows above the page while a page loads.
#include <gtest/gtest.h>

#include "platform/ui/windows.h"
#include "shell/frame/progress_view.h"
#include "testing/browser_program.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"

namespace {

TEST(ProgressViewTest, StepsThroughItsFramesAndRestsWhenStopped) {
  ScriptedScreen screen({});
  ProgressView progress;
  ASSERT_NE(progress.Create(nullptr, 200, 0), nullptr);
  EXPECT_FALSE(progress.Running());
  EXPECT_EQ(progress.Frame(), ProgressView::kRestingFrame);
  EXPECT_FALSE(IsWindowVisible(progress.Window()));

  progress.Start();
  EXPECT_TRUE(progress.Running());
  EXPECT_TRUE(IsWindowVisible(progress.Window()));
  EXPECT_EQ(progress.Frame(), 0);
  progress.Start();  // already running: no step
  EXPECT_EQ(progress.Frame(), 0);

  for (int tick = 1; tick < ProgressView::kFrameCount; ++tick) SendMessageW(progress.Window(), WM_TIMER, 1, 0);
  EXPECT_EQ(progress.Frame(), ProgressView::kRestingFrame);
  SendMessageW(progress.Window(), WM_TIMER, 1, 0);
  EXPECT_EQ(progress.Frame(), 0);  // round after 44 ticks
  SendMessageW(progress.Window(), WM_TIMER, 2, 0);  // not its timer
  EXPECT_EQ(progress.Frame(), 0);

  progress.Stop();
  EXPECT_FALSE(progress.Running());
  EXPECT_EQ(progress.Frame(), ProgressView::kRestingFrame);
  EXPECT_FALSE(IsWindowVisible(progress.Window()));
}

}  // namespace

namespace {

// The animation as the user sees it: while a slow page loads, the screen's
// square left of the scroll bar at the top of the work area shows one of
// the strip's frames, above the page.
TEST(ProgressViewTest, ShowsAboveThePageWhileItLoads) {
  TempDevice device;
  PeerProcess server;
  const std::string fixtures = std::string(MARLIX_SOURCE_DIR) + "/shell/settings_dialogs/tests/fixtures";
  ASSERT_TRUE(server.StartServer({Python(), PeerScript("tasks_peer.py"), fixtures, device.Root() + "/requests.log"}))
      << server.Error();
  const std::string shot = device.Root() + "/busy.png";
  const std::string url =
      "http://127.0.0.1:" + std::to_string(server.Port()) + "/slow?ms=8000&path=start.wml";
  BrowserProgram browser(MARLIX_PROGRAM, device);
  std::string output;
  EXPECT_EQ(browser.Run({"wait 2000", "snapshot " + shot, "quit"}, {url}, &output), 0) << output;

  platform::Picture screen;
  ASSERT_TRUE(ReadSnapshot(shot, screen)) << output;
  platform::Picture strip;
  const std::string bytes = ReadFileText(std::string(MARLIX_SOURCE_DIR) + "/resources/data/BITMAP/10007.png");
  ASSERT_TRUE(SUCCEEDED(
      platform::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), strip)));
  ASSERT_EQ(strip.width, ProgressView::kFrameSize * ProgressView::kFrameCount);
  // Work area 240 wide from y = 24; the scroll bar is 13 pixels wide.
  const int left = 240 - 13 - ProgressView::kFrameSize;
  const int top = 24;
  auto shows = [&](int frame) {
    for (int y = 0; y < ProgressView::kFrameSize; ++y) {
      for (int x = 0; x < ProgressView::kFrameSize; ++x) {
        const std::uint32_t want = strip.pixels[std::size_t(y) * std::size_t(strip.width) +
                                                std::size_t(frame * ProgressView::kFrameSize + x)];
        const std::uint32_t got =
            screen.pixels[std::size_t(top + y) * std::size_t(screen.width) + std::size_t(left + x)];
        if ((want & 0xFFFFFF) != (got & 0xFFFFFF)) return false;
      }
    }
    return true;
  };
  bool found = false;
  for (int frame = 0; frame < ProgressView::kFrameCount && !found; ++frame) found = shows(frame);
  EXPECT_TRUE(found) << "no frame of the animation is on the screen";
}

}  // namespace
