// Forms in the running browser: the page's fields are native windows in the
// view window, the handset keys move between them and type into them, and
// what the user typed is what the server gets when the form is sent.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/text/text_conversion.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "shell/frame/tests/frame_suite.h"
#include "testing/request_log.h"

namespace {

std::string LogPath() {
  return (std::filesystem::temp_directory_path() / ("marlix-form-controls-" + std::to_string(getpid()) + ".log"))
      .string();
}

class FormControlsFrameTest : public FrameSuite {
 protected:
  static void SetUpTestSuite() {
    StartSuitePeer([](PeerProcess& peer) {
      return peer.StartServer({Python(), PeerScript("tasks_peer.py"),
                               std::string(MARLIX_SOURCE_DIR) + "/engine/controller/tests/fixtures", LogPath()});
    });
  }
  static void TearDownTestSuite() {
    FrameSuite::TearDownTestSuite();
    std::filesystem::remove(LogPath());
  }
  void SetUp() override {
    std::ofstream(LogPath(), std::ios::trunc).close();
    FrameSuite::SetUp();
  }
  bool Open(const std::string& path) {
    m_frame->Host().OpenUrl(platform::ToWide(Url(path)), false, 0);
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading() && LoggedBodies().size() >= 1; }, 10000);
    PumpFor(200);
    return done;
  }
  // Method, path and body of every request the server got.
  static std::vector<std::string> LoggedBodies() {
    std::vector<std::string> requests;
    for (const ServerRequest& request : ReadRequestLog(LogPath())) {
      requests.push_back(request.method + " " + request.path + " " + request.body);
    }
    return requests;
  }
};

TEST_F(FormControlsFrameTest, KeysTypeIntoAFieldAndTheSubmitButtonSendsIt) {
  ASSERT_TRUE(Open("tasks/form.xhtml"));
  // Down to the text field (the caret at its start) and type; Down past the
  // check box and the list to the submit button, which Enter pushes.
  platform::DetachScreen();
  ScriptedScreen keys({"key DOWN", "text typed", "key DOWN", "key DOWN", "key ENTER"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 10000));
  const std::vector<std::string> requests = LoggedBodies();
  EXPECT_EQ(requests[1], "POST /tasks/two.wml name=typednew+val&c=on&s=2&go=Go");
}

TEST_F(FormControlsFrameTest, EnterOnADoButtonRunsItsTask) {
  ASSERT_TRUE(Open("tasks/soft-key.wml"));
  // Down into the field, type in front of its value, Down to the deck's
  // soft key and push it: its go task posts what the field holds.
  platform::DetachScreen();
  ScriptedScreen keys({"key DOWN", "text b", "key DOWN", "key ENTER"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 10000));
  EXPECT_EQ(LoggedBodies()[1], "POST /tasks/two.wml who=bann");
}

// The handset's Back key: while a field has the keyboard focus the field
// takes it over from the frame's soft-key bar and Back deletes a character;
// once the focus leaves, the bar has the key as before.
TEST_F(FormControlsFrameTest, BackDeletesInAFieldAndIsTheBarsAgainOutsideIt) {
  ASSERT_TRUE(Open("tasks/one.wml"));
  ASSERT_TRUE(Open("tasks/soft-key.wml"));
  const WideString fieldPage = m_frame->Host().GetCurrentUrl();
  HWND bar = SHFindMenuBar(m_frame->Window());
  ASSERT_NE(bar, nullptr);
  auto backKeyTaken = [bar] { return SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(0, 0)) != 0; };
  EXPECT_FALSE(backKeyTaken());
  // In the field Back deletes the character before the caret, and the
  // page stays: the soft key then posts the field's text.
  platform::DetachScreen();
  {
    ScriptedScreen keys({"key DOWN", "text xy", "key BACK"});
    PumpFor(300);
  }
  EXPECT_TRUE(backKeyTaken());
  EXPECT_EQ(m_frame->Host().GetCurrentUrl(), fieldPage);
  {
    ScriptedScreen keys({"key DOWN", "key ENTER"});
    ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 3; }, 10000));
  }
  EXPECT_EQ(LoggedBodies()[2], "POST /tasks/two.wml who=xann");
  EXPECT_FALSE(backKeyTaken());
}

TEST_F(FormControlsFrameTest, AFieldThatGoesWithThePageGivesTheBackKeyBack) {
  ASSERT_TRUE(Open("tasks/soft-key.wml"));
  HWND bar = SHFindMenuBar(m_frame->Window());
  ASSERT_NE(bar, nullptr);
  platform::DetachScreen();
  {
    ScriptedScreen keys({"key DOWN", "text z"});
    PumpFor(300);
  }
  ASSERT_NE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(0, 0)), 0);
  // The next page replaces the field while it still has the keyboard focus.
  m_frame->Host().OpenUrl(platform::ToWide(Url("tasks/one.wml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return !m_frame->Host().IsLoading() && LoggedBodies().size() >= 2; }, 10000));
  PumpFor(200);
  EXPECT_EQ(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(0, 0)), 0);
}

}  // namespace
