// A card whose entry event sets a variable, opened again on the same device
// and so shown from the cache: its entry event runs on a timer of no delay
// right after the card is shown, and `settle` waits for it as for any work
// the program has queued, so that the screen after it is the one a person
// sees, run after run, and the keys after it reach the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/request_log.h"

namespace {

constexpr int kRuns = 10;

TEST(EntryEventSettleTest, ACachedCardIsWholeWhenTheProgramHasSettled) {
  ProgramFolder folder;
  const std::string log = folder.File("requests.log");
  PeerProcess server;
  ASSERT_TRUE(server.StartServer(
      {Python(), PeerScript("tasks_peer.py"), MARLIX_SOURCE_DIR "/shell/program/tests/fixtures", log}))
      << server.Error();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/cached?path=entry.wml";
  // The card once it has settled, and once Down has focused its link.
  struct Screens {
    std::string shown, focused;
  };
  auto run = [&](const std::string& name) {
    const std::string shown = folder.File(name + "-shown.png"), focused = folder.File(name + "-focused.png");
    EXPECT_EQ(RunCommand(BrowserProgram::Bounded(
                  "60", {MARLIX_PROGRAM, "--headless",
                         "--input=settle;snapshot " + shown + ";key DOWN;settle;snapshot " + focused + ";quit", url})),
              0);
    return Screens{ReadFileText(shown), ReadFileText(focused)};
  };
  // The first run loads the card; what it shows then is what every later
  // run must show.
  const Screens expected = run("first");
  ASSERT_FALSE(expected.shown.empty());
  ASSERT_NE(expected.shown, expected.focused);
  for (int i = 0; i < kRuns; ++i) {
    const Screens seen = run("run" + std::to_string(i));
    EXPECT_TRUE(seen.shown == expected.shown) << "run " << i << " showed another screen after settling";
    EXPECT_TRUE(seen.focused == expected.focused) << "run " << i << " lost the key after settling";
  }
  // Every run after the first took the card from the cache.
  std::vector<std::string> paths;
  for (const ServerRequest& request : ReadRequestLog(log)) paths.push_back(request.path);
  EXPECT_EQ(paths, std::vector<std::string>{"/cached?path=entry.wml"});
}

}  // namespace
