// The marlix program with the settings dialogs, driven by the handset's keys
// alone: after each dialog, confirmed or cancelled, the keys reach the page
// again (a link is followed) and the title bar still shows the page; the
// colour picker open over the Appearance dialog shows its palette, and the
// script's quit ends the program there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/browser_program.h"
#include "testing/request_log.h"
#include "testing/snapshot_pixels.h"

namespace {

const std::string kFixtures = std::string(MARLIX_SOURCE_DIR) + "/shell/settings_dialogs/tests/fixtures";
// Menu > Options is the seventh entry of the frame's menu.
constexpr int kOptionsEntry = 6;
// The handset's title bar: the top 24 rows of the screen.
constexpr RECT kTitleBar{0, 0, 240, 24};

std::vector<std::string> Join(std::vector<std::string> steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

std::vector<std::uint32_t> TitleBar(const std::string& snapshot) {
  platform::Picture picture;
  if (!ReadSnapshot(snapshot, picture)) return {};
  return SnapshotRegion(picture, kTitleBar);
}

struct DialogCase {
  const char* name;
  int entry;        // in Options: General, Network, Appearance
  const char* key;  // the soft key that ends it: OK or Cancel
};

class SettingsKeysTest : public ::testing::TestWithParam<DialogCase> {
 protected:
  void SetUp() override {
    m_log = m_device.Root() + "/requests.log";
    ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("tasks_peer.py"), kFixtures, m_log})) << m_peer.Error();
  }

  std::string StartUrl() const { return "http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/start.wml"; }
  std::string Shot(const std::string& name) const { return m_device.Root() + "/" + name + ".png"; }

  bool Requested(const std::string& path) const {
    for (const ServerRequest& request : ReadRequestLog(m_log)) {
      if (request.path == path) return true;
    }
    return false;
  }

  TempDevice m_device;
  PeerProcess m_peer;
  std::string m_log;
};

TEST_P(SettingsKeysTest, KeysReachThePageAfterTheDialog) {
  const DialogCase& c = GetParam();
  BrowserProgram browser(MARLIX_PROGRAM, m_device);
  std::vector<std::string> steps{"settle", "snapshot " + Shot("before")};
  steps = Join(steps, BrowserProgram::MenuSteps(kOptionsEntry, c.entry));
  // Down focuses the page's link, the action key follows it.
  steps = Join(steps, {std::string("key ") + c.key, "settle", "snapshot " + Shot("after"), "key DOWN", "key ENTER",
                       "settle", "quit"});
  std::string output;
  EXPECT_EQ(browser.Run(steps, {StartUrl()}, &output), 0) << output;
  ASSERT_TRUE(Requested("/start.wml"));
  EXPECT_TRUE(Requested("/reached.wml")) << "the action key did not follow the page's link";
  const std::vector<std::uint32_t> before = TitleBar(Shot("before"));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(TitleBar(Shot("after")), before) << "the title bar no longer shows the page's title";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SettingsKeysTest,
                         ::testing::Values(DialogCase{"GeneralOk", 0, "SOFT1"}, DialogCase{"GeneralCancel", 0, "SOFT2"},
                                           DialogCase{"NetworkOk", 1, "SOFT1"}, DialogCase{"NetworkCancel", 1, "SOFT2"},
                                           DialogCase{"AppearanceOk", 2, "SOFT1"},
                                           DialogCase{"AppearanceCancel", 2, "SOFT2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsProgramTest, QuitWhileThePickerIsOpenEndsTheProgram) {
  TempDevice device;
  BrowserProgram browser(MARLIX_PROGRAM, device);
  const std::string shot = device.Root() + "/picker.png";
  // Menu > Options > Appearance; a tap on the background colour's button
  // (its dialog's top left is at 0, 24 of the screen) opens the picker;
  // Left moves it off white.
  std::vector<std::string> steps{"settle"};
  steps = Join(steps, BrowserProgram::MenuSteps(kOptionsEntry, 2));
  steps = Join(steps, {"tap 214 85", "settle", "key LEFT", "settle", "snapshot " + shot, "quit"});
  std::string output;
  EXPECT_EQ(browser.Run(steps, {}, &output), 0) << output;
  platform::Picture png;
  ASSERT_TRUE(ReadSnapshot(shot, png)) << output;
  auto at = [&](int x, int y) { return png.pixels[std::size_t(y) * std::size_t(png.width) + std::size_t(x)]; };
  // The picker, centred over the dialog's client area (240 x 270 below the
  // title bar): cell 38 (row 4, column 6) is selected, its ring highlighted.
  const int left = (240 - 177) / 2;
  const int top = 24 + (270 - 111) / 2;
  EXPECT_TRUE(IsSnapshotColour(at(left + 6 * 22 + 11, top + 4 * 22 + 11), 0xFAE6E6u));
  EXPECT_TRUE(IsSnapshotColour(at(left + 5 * 22 + 11, top + 4 * 22 + 11), 0x8B8368u));
}

// What the picker covered is drawn again when it moves and when it goes:
// the dialog's labels look as they did before it opened.
TEST(SettingsProgramTest, ThePickerLeavesTheDialogAsItWas) {
  TempDevice device;
  BrowserProgram browser(MARLIX_PROGRAM, device);
  const std::string before = device.Root() + "/before.png";
  const std::string after = device.Root() + "/after.png";
  std::vector<std::string> steps{"settle"};
  steps = Join(steps, BrowserProgram::MenuSteps(kOptionsEntry, 2));
  steps = Join(steps, {"snapshot " + before, "tap 214 85", "settle", "key BACK", "settle", "snapshot " + after, "quit"});
  std::string output;
  EXPECT_EQ(browser.Run(steps, {}, &output), 0) << output;
  // The labels of the five colours below the font line, left of their
  // buttons (whose focus may differ).
  const RECT labels{0, 24 + 48, 192, 24 + 192};
  platform::Picture first;
  platform::Picture second;
  ASSERT_TRUE(ReadSnapshot(before, first)) << output;
  ASSERT_TRUE(ReadSnapshot(after, second)) << output;
  const std::vector<std::uint32_t> shown = SnapshotRegion(first, labels);
  ASSERT_GT(shown.size() - CountColour(shown, shown.front()), 100u) << "no label drawn before the picker";
  EXPECT_EQ(SnapshotRegion(second, labels), shown);
}

}  // namespace
