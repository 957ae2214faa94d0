// The program in its SDL window under Xvfb, worked with a real keyboard and
// mouse as xdotool makes them, on pages that came over HTTP from the
// logging peer: dialogs closed by clicks leave the window taking keys (the
// menu opens on F2 after them), and characters typed with Shift on the
// digit keys reach a field, and the form's body, once each and as typed,
// while the unshifted digit keeps its meaning on the page; a second start
// with an address leaves an open dialog in front of the window. What the window
// shows is compared with what the headless screen shows of the same steps.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/program/tests/fixtures_site.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/program_folder.h"
#include "testing/sdl_window.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"
#include "testing/virtual_display.h"

namespace {

constexpr const char* kProgram = MARLIX_PROGRAM;
// The whole frame, the part above the soft-key bar, the title bar and the
// soft-key bar, in frame pixels.
constexpr RECT kFrame{0, 0, 240, 320};
constexpr RECT kAboveBar{0, 0, 240, 294};
constexpr RECT kTitleBar{0, 0, 240, 24};
constexpr RECT kSoftKeyBar{0, 294, 240, 320};
// The middle of the right soft key on the bar.
constexpr POINT kRightSoftKey{180, 307};

class SdlWindowTest : public FixturesSite<> {
 protected:
  void SetUp() override {
    FixturesSite::SetUp();
    ASSERT_FALSE(m_display.Display().empty()) << m_display.Error();
  }

  // What the headless screen shows after the steps on the page (settled
  // first and after them).
  platform::Picture Headless(const std::string& page, const std::string& steps) {
    const std::string path = m_device.Root() + "/reference.png";
    std::filesystem::remove(path);
    const BrowserProgram browser(kProgram, m_device);
    EXPECT_EQ(browser.Run({"settle", steps, "settle", "snapshot " + path, "quit"}, {Url(page)}), 0) << steps;
    platform::Picture picture;
    EXPECT_TRUE(ReadSnapshot(path, picture)) << steps;
    ForgetRequests();
    return picture;
  }

  // Waits until the peer has had `count` requests; what it had by then.
  static std::vector<ServerRequest> RequestsBy(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<ServerRequest> requests = Requests();
    while (requests.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      requests = Requests();
    }
    return requests;
  }

  TempDevice m_device;
  // The SDL run's own device and runtime folder.
  ProgramFolder m_folder{m_device.Root()};
  VirtualDisplay m_display;
};

// A form body's value, its escapes undone.
std::string FormDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct ClosedByClicks {
  const char* name;
  std::vector<std::string> openKeys;  // X key names
  const char* openSteps;              // the same keys as headless steps
  std::vector<POINT> clicks;          // frame pixels, the last one closes the dialog
};

class DialogClosedByClicks : public SdlWindowTest, public testing::WithParamInterface<ClosedByClicks> {};

// F2 shows the menu after the dialog went, as on a page that never had one.
TEST_P(DialogClosedByClicks, LeavesTheWindowTakingKeys) {
  const ClosedByClicks& c = GetParam();
  const platform::Picture page = Headless("/links.wml", "wait 1");
  const platform::Picture menu = Headless("/links.wml", "key SOFT2");
  const platform::Picture dialog = Headless("/links.wml", c.openSteps);
  SdlWindow window(m_display);
  ASSERT_TRUE(window.Start(kProgram, {Url("/links.wml")})) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, page, kFrame)) << "the page";
  ASSERT_TRUE(window.Keys(c.openKeys)) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, dialog, kSoftKeyBar)) << "the dialog";
  for (const POINT& click : c.clicks) {
    platform::Picture before;
    ASSERT_TRUE(window.Capture(before));
    ASSERT_TRUE(window.Click(click.x, click.y)) << window.Error();
    ASSERT_TRUE(window.WaitUntil(false, before, kSoftKeyBar)) << "the click at " << click.x << "," << click.y;
  }
  ASSERT_TRUE(window.WaitUntil(true, page, kFrame)) << "the page after the dialog";
  ASSERT_TRUE(window.Keys({"F2"})) << window.Error();
  EXPECT_TRUE(window.WaitUntil(true, menu, kFrame)) << "the menu";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogClosedByClicks,
    testing::Values(
        ClosedByClicks{"enter_location_cancel", {"F2", "Down", "Return"}, "key SOFT2;key DOWN;key ENTER", {kRightSoftKey}},
        ClosedByClicks{"about_close",
                       {"F2", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"},
                       "key SOFT2;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key ENTER",
                       {kRightSoftKey}},
        // The favourites' menu, then its last entry (Close) just above the bar.
        ClosedByClicks{"favourites_menu_close", {"F1"}, "key SOFT1", {kRightSoftKey, {200, 283}}}),
    [](const auto& info) { return CaseName(info.param.name); });

// Shift with a digit key types the character on the key's upper half, once;
// the digit alone still types itself in a field and follows its access key
// on a page.
TEST_F(SdlWindowTest, ShiftedDigitKeysTypeTheirCharacters) {
  const std::string typed = "a#b*c!@#$%^&*()0";
  const platform::Picture form = Headless("/typed.wml", "wait 1");
  const platform::Picture sent = Headless("/typed-sent.wml", "wait 1");
  SdlWindow window(m_display);
  ASSERT_TRUE(window.Start(kProgram, {Url("/typed.wml")})) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, form, kFrame)) << "the form";
  ASSERT_TRUE(window.Keys({"Down"})) << window.Error();
  ASSERT_TRUE(window.WaitUntil(false, form, kFrame)) << "the field's focus";
  ASSERT_TRUE(window.Type(typed)) << window.Error();
  ASSERT_TRUE(window.Keys({"Down", "Return"})) << window.Error();
  // (Its left soft key goes back, where a page opened first has none.)
  ASSERT_TRUE(window.WaitUntil(true, sent, kAboveBar)) << "the page the form went to";
  // '!' is Shift+1: no access key; 2 is.
  ASSERT_TRUE(window.Type("!")) << window.Error();
  ASSERT_TRUE(window.Keys({"2"})) << window.Error();
  const std::vector<ServerRequest> requests = RequestsBy(3);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method + " " + requests[0].path, "GET /typed.wml");
  EXPECT_EQ(requests[1].method + " " + requests[1].path, "POST /typed-sent.wml");
  EXPECT_EQ(FormDecoded(requests[1].body), "t=" + typed);
  EXPECT_EQ(requests[2].method + " " + requests[2].path, "GET /two.wml");
}

// A second start with an address while Network Settings are open with a
// proxy typed in: the dialog stays in front of the window with the keys, its
// Cancel saves nothing, and the handed page is there behind it.
TEST_F(SdlWindowTest, AHandOverKeepsTheDialogInFront) {
  const std::string network = "key SOFT2;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key RIGHT;key DOWN;"
                              "key ENTER;key DOWN;key RIGHT;key DOWN;text 10.9.8.7";
  const platform::Picture page = Headless("/links.wml", "wait 1");
  const platform::Picture dialog = Headless("/links.wml", network);
  const platform::Picture handed = Headless("/typed-sent.wml", "wait 1");
  SdlWindow window(m_display);
  ASSERT_TRUE(window.Start(kProgram, {Url("/links.wml")})) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, page, kFrame)) << "the page";
  ASSERT_TRUE(window.Keys({"F2", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Return", "Down",
                           "Right", "Down"}))
      << window.Error();
  ASSERT_TRUE(window.Type("10.9.8.7")) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, dialog, kAboveBar)) << "Network Settings with the proxy typed";
  const std::string registryFile = m_device.Root() + "/registry.dat";
  const std::string registry = ReadFileText(registryFile);

  ForgetRequests();
  std::string said;
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=quit", Url("/typed-sent.wml")}, "", nullptr, &said), 1)
      << said;
  const std::vector<ServerRequest> requests = RequestsBy(1);
  ASSERT_EQ(requests.size(), 1u) << "the handed address was not opened";
  EXPECT_EQ(requests[0].path, "/typed-sent.wml");
  EXPECT_TRUE(window.WaitUntil(true, dialog, kTitleBar)) << "the dialog's caption";
  EXPECT_TRUE(window.WaitUntil(true, dialog, kSoftKeyBar)) << "the dialog's soft keys";
  ASSERT_TRUE(window.Keys({"F2"})) << window.Error();
  EXPECT_TRUE(window.WaitUntil(true, handed, kAboveBar)) << "the handed page once the dialog went";
  EXPECT_TRUE(ReadFileText(registryFile) == registry) << "the registry changed though nothing was confirmed";
}

// SIGTERM and SIGINT end the window's program as Exit does, with a dialog
// open: it ends with 0 and keeps what Exit keeps, the history among it.
class SdlTerminationSignal : public SdlWindowTest, public testing::WithParamInterface<int> {};

TEST_P(SdlTerminationSignal, EndsTheWindowAsExitDoes) {
  const platform::Picture page = Headless("/links.wml", "wait 1");
  const platform::Picture dialog = Headless("/links.wml", "key SOFT2;key DOWN;key ENTER");
  // What the references kept goes: the history is the window's alone.
  const std::string history = m_device.Root() + "/Documents and Settings/default/Veltrane/cache/History.lst";
  std::filesystem::remove(history);
  SdlWindow window(m_display);
  ASSERT_TRUE(window.Start(kProgram, {Url("/links.wml")})) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, page, kFrame)) << "the page";
  ASSERT_TRUE(window.Keys({"F2", "Down", "Return"})) << window.Error();
  ASSERT_TRUE(window.WaitUntil(true, dialog, kSoftKeyBar)) << "Enter Location";
  EXPECT_EQ(window.EndWith(GetParam(), 10000), 0);
  EXPECT_NE(ReadFileText(history).find(Url("/links.wml")), std::string::npos) << "the history was not saved";
}

INSTANTIATE_TEST_SUITE_P(Signals, SdlTerminationSignal, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "term" : "int"); });

}  // namespace
