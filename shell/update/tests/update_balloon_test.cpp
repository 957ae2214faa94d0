// The update notice balloon on the headless screen: its one-line and
// two-line layouts as pictures, taps on its boxes and beside it, the waits
// (shortened), and WM_QUIT in each of them.
#include "shell/update/update_balloon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/text/resource_string.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/windows.h"
#include "shell/update/update_reply.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/test_window.h"

namespace {

constexpr POINT kAnchor{230, 290};
const std::string kFixtures = std::string(MARLIX_SOURCE_DIR) + "/shell/update/tests/fixtures/";

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override { m_folder = MakeTempDir(); }
  // The window the balloon belongs to, under it on the screen.
  void MakeOwner() { m_owner = std::make_unique<ui_test::TestWindow>(ui_test::Painter(RGB(255, 255, 255))); }
  void TearDown() override {
    SetBalloonWaits(1000, 20000);
    RemoveTree(m_folder);
  }
  std::uint8_t Show(UINT textId) {
    return ShowBalloon(nullptr, textId, kUpdateCloseBitmap, kUpdateLoadBitmap, m_owner ? m_owner->hwnd : nullptr,
                       kAnchor);
  }
  static BalloonLayout Layout(UINT textId) {
    BalloonLayout layout;
    HDC dc = GetDC(nullptr);
    EXPECT_TRUE(LayOutBalloon(dc, LoadResourceString(textId), SIZE{36, 15}, SIZE{16, 15}, layout));
    ReleaseDC(nullptr, dc);
    return layout;
  }
  // A tap at the centre of a box of the balloon at kAnchor.
  static std::string TapAt(const BalloonLayout& layout, const RECT& box) {
    const LONG left = kAnchor.x - layout.client.cx - 1;  // one pixel of border on each side
    const LONG top = kAnchor.y - layout.client.cy - 1;
    return "tap " + std::to_string(left + 1 + (box.left + box.right) / 2) + " " +
           std::to_string(top + 1 + (box.top + box.bottom) / 2);
  }

  std::string m_folder;
  std::unique_ptr<ui_test::TestWindow> m_owner;
};

TEST_F(BalloonTest, OneLineStacksTheBoxesToTheRight) {
  const BalloonLayout layout = Layout(kTextLoadNotice);
  EXPECT_EQ(layout.text.left, 1);
  EXPECT_EQ(layout.loadBox.top, 1);
  EXPECT_EQ(layout.closeBox.bottom, layout.client.cy - 1);
  EXPECT_EQ(layout.loadBox.right, layout.client.cx - 1);
  EXPECT_EQ(layout.closeBox.right, layout.client.cx - 1);
  EXPECT_GE(layout.loadBox.left, layout.text.right);
  EXPECT_EQ(layout.client.cy, 15 + 15 + 3);  // the boxes are taller than a line
  EXPECT_EQ(layout.client.cx, layout.text.right - 1 + 36 + 3);
}

TEST_F(BalloonTest, TwoLinesPutTheBoxesBesideTheirLines) {
  const BalloonLayout layout = Layout(kTextRestartToInstall);
  EXPECT_EQ(layout.loadBox.top, 1);
  EXPECT_EQ(layout.closeBox.bottom, layout.client.cy - 1);
  EXPECT_GT(layout.text.bottom - layout.text.top, 15);
  EXPECT_LE(layout.text.bottom, layout.closeBox.bottom);
}

TEST_F(BalloonTest, LayoutsAsPictures) {
  struct Case {
    UINT text;
    const char* picture;
  };
  for (const Case& c : {Case{kTextLoadNotice, "balloon_one_line.png"}, Case{kTextRestartToInstall, "balloon_two_lines.png"}}) {
    SetBalloonWaits(50, 60000);
    const std::string shot = m_folder + "/" + c.picture;
    ScriptedScreen screen({"snapshot " + shot, "wait 200", "tap 5 100"});
    MakeOwner();
    Show(c.text);
    m_owner.reset();
    ASSERT_TRUE(std::filesystem::exists(shot)) << c.picture;
    EXPECT_TRUE(ReadFileText(shot) == ReadFileText(kFixtures + c.picture)) << "compare " << shot << " with the fixture";
  }
}

TEST_F(BalloonTest, TapEndsItAndNamesTheBox) {
  const BalloonLayout layout = Layout(kTextLoadNotice);
  struct Case {
    std::string tap;
    std::uint8_t result;
  };
  const Case cases[] = {
      {TapAt(layout, layout.closeBox), kBalloonCloseClicked},
      {TapAt(layout, layout.loadBox), kBalloonLoadClicked},
      {TapAt(layout, layout.text), kBalloonOtherInput},
      {"tap 5 100", 0},  // beside the balloon, on its owner: ends it all the same
  };
  for (const Case& c : cases) {
    SetBalloonWaits(50, 60000);
    // The tap comes in the second wait: the first lets everything pass.
    ScriptedScreen screen({"wait 200", c.tap});
    MakeOwner();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Show(kTextLoadNotice), c.result) << c.tap;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.tap;
  }
}

TEST_F(BalloonTest, GoesByItselfAfterItsWaits) {
  SetBalloonWaits(50, 300);
  ScriptedScreen screen({});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Show(kTextLoadNotice), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(BalloonTest, NothingToShowWithoutText) {
  ScriptedScreen screen({});
  EXPECT_EQ(Show(4242), kBalloonNotShown);
}

TEST_F(BalloonTest, QuitInEachWait) {
  ScriptedScreen screen({});
  MSG message{};
  // During the first second: nothing was shown long enough to count.
  SetBalloonWaits(60000, 60000);
  PostQuitMessage(4);
  EXPECT_EQ(Show(kTextLoadNotice), kBalloonNotShown);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 4u);
  // During the second wait.
  SetBalloonWaits(50, 60000);
  const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(6); });
  EXPECT_EQ(Show(kTextLoadNotice), 0);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 6u);
}

}  // namespace
