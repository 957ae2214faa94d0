// A page laid out and painted by the view reaches the handset screen: the
// headless screen's frame shows it.
#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "platform/ui/windows.h"
#include "render/tests/render_fixture.h"

TEST(Screen, ThePaintedPageIsWhatTheHeadlessScreenShows) {
  platform::ScreenOptions options;
  platform::AttachScreen(platform::CreateHeadlessScreen(options, nullptr));
  {
    RenderedPage page(
        "<html><body style=\"padding:0\"><div style=\"height:20px;background-color:#ff0000\"></div>"
        "<div style=\"height:20px;background-color:#0000ff\"></div></body></html>");
    page.window->PaintNow();
    page.Pump();
    // The window manager presents the composed frame when the thread waits.
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
    std::vector<std::uint32_t> shown;
    SIZE size{0, 0};
    ASSERT_TRUE(platform::CurrentScreen()->Capture(shown, size));
    ASSERT_EQ(size.cx, 240);
    EXPECT_EQ(shown[std::size_t(10 * size.cx + 100)] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown[std::size_t(30 * size.cx + 100)] & 0xFFFFFF, 0x0000FFu);
  }
  platform::DetachScreen();
}
