// The busy animation: it steps through its 44 frames on its timer, a second
// start neither restarts nor skips, and a stop rests it hidden on its last
// frame.
#include <gtest/gtest.h>

#include "platform/ui/windows.h"
#include "shell/frame/progress_view.h"
#include "testing/scripted_screen.h"

namespace {

TEST(ProgressViewTest, StepsThroughItsFramesAndRestsWhenStopped) {
  ScriptedScreen screen({});
  ProgressView progress;
  ASSERT_NE(progress.Create(nullptr, 200, 0), nullptr);
  progress.LoadFrames();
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
