// An address whose scheme is written in capitals (HTTP://) is the address
// in lower case: given at the start, typed into Enter Location, behind a
// link and in a redirect's Location, it reaches the server and its page is
// shown, as the same address in lower case is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/program/tests/fixtures_site.h"
#include "testing/browser_program.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

struct SchemeCase {
  const char* name;
  const char* start;  // the start address; PEER stands for the server's http://host:port
  const char* steps;  // the steps after the start page has settled
  std::vector<std::string> requests;
};

class CapitalSchemeTest : public FixturesSite<testing::TestWithParam<SchemeCase>> {
 protected:
  static std::string Peer(const std::string& scheme) {
    return scheme + "://127.0.0.1:" + std::to_string(SuitePeer().Port());
  }
  // `text` with every PEER replaced by the server's address in capitals.
  static std::string WithPeer(std::string text) {
    for (std::size_t at = text.find("PEER"); at != std::string::npos; at = text.find("PEER", at)) {
      text.replace(at, 4, Peer("HTTP"));
    }
    return text;
  }
  // The title bar of the screen the steps end on.
  std::vector<std::uint32_t> TitleBarAfter(const std::string& start, const std::string& steps) {
    const std::string shot = m_device.Root() + "/shot.png";
    std::filesystem::remove(shot);
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    std::string output;
    EXPECT_EQ(browser.Run({"settle", steps, "settle", "snapshot " + shot, "quit"}, {start}, &output), 0) << output;
    platform::Picture picture;
    if (!ReadSnapshot(shot, picture)) return {};
    return SnapshotRegion(picture, RECT{0, 0, 240, 24});
  }
  TempDevice m_device;
};

INSTANTIATE_TEST_SUITE_P(
    Addresses, CapitalSchemeTest,
    testing::Values(SchemeCase{"start_address", "PEER/long.wml", "wait 0", {"GET /long.wml"}},
                    SchemeCase{"typed_address", "file:///link.wml",
                               "key SOFT2;key DOWN;key ENTER;settle;text PEER/long.wml;key ENTER",
                               {"GET /long.wml"}},
                    SchemeCase{"link", "file:///link.wml", "key DOWN;key ENTER", {"GET /long.wml"}},
                    SchemeCase{"redirect", "http://127.0.0.1:PORT/redirect?to=PEER/long.wml", "wait 0",
                               {"GET /redirect?to=PEER/long.wml", "GET /long.wml"}}),
    [](const testing::TestParamInfo<SchemeCase>& info) { return std::string(info.param.name); });

TEST_P(CapitalSchemeTest, ReachesTheServerAndShowsThePage) {
  const SchemeCase& c = GetParam();
  m_device.WriteHost("\\link.wml", WithPeer("<?xml version=\"1.0\"?><wml><card id=\"s\" title=\"Start\"><p>"
                                            "<a href=\"PEER/long.wml\">Long</a></p></card></wml>"));
  const std::vector<std::uint32_t> expected = TitleBarAfter(Peer("http") + "/long.wml", "wait 0");
  ASSERT_FALSE(expected.empty());
  ForgetRequests();

  std::string start = WithPeer(c.start);
  const std::string port = std::to_string(SuitePeer().Port());
  if (const std::size_t at = start.find("PORT"); at != std::string::npos) start.replace(at, 4, port);
  EXPECT_EQ(TitleBarAfter(start, WithPeer(c.steps)), expected) << "the page is not shown";
  std::vector<std::string> requests;
  for (const std::string& request : c.requests) requests.push_back(WithPeer(request));
  EXPECT_EQ(RequestLines(), requests);
}

}  // namespace
