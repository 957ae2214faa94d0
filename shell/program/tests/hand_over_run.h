// A headless browser driven by steps, and a second start on the same device
// that hands it an address while it shows a given screen (a dialog, say):
// the browser snapshots that screen, waits long enough for the second start
// to end, snapshots again and goes on with the steps after.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/program/tests/program_dialogs.h"
#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/snapshot_pixels.h"

namespace hand_over {

// Seconds a browser may run before it counts as hanging.
constexpr const char* kRunLimit = "60";
// How long the browser waits for the second start to end, and how long the
// test waits for the screen to come up.
constexpr int kHandOverWaitMs = 6000;
constexpr int kScreenWaitMs = 40000;
// The screen above the soft-key bar: a page shows there the same whatever
// its left soft key says (Back, say, after the page it was opened from).
constexpr RECT kAboveBar{0, 0, 240, 294};

// The two snapshots of the screen handed over to: once it came up, and
// after the wait for the second start.
struct Shots {
  std::string ready;
  std::string waited;
};

struct Result {
  bool ready = false;   // the screen came up
  bool inTime = false;  // the second start ended while the browser waited
  int firstCode = -1;
  int secondCode = -1;
  std::string firstErrors;
  std::string said;  // what the second start wrote
};

// Runs the browser on `url` by itself, as a reference: once the page has
// settled and the steps are done, it snapshots the screen into `shot`. Its
// exit code.
inline int TakeReference(const std::string& url, const std::vector<std::string>& steps, const std::string& shot) {
  std::vector<std::string> all{"settle"};
  all.insert(all.end(), steps.begin(), steps.end());
  all.insert(all.end(), {"snapshot " + shot, "quit"});
  return RunCommand(
      BrowserProgram::Bounded(kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=" + program_dialogs::Input(all), url}));
}

// Whether two snapshots show the same in `part`.
inline bool SameShots(const std::string& a, const std::string& b, const RECT& part = kAboveBar) {
  platform::Picture first, second;
  return ReadSnapshot(a, first) && ReadSnapshot(b, second) && SnapshotRegion(first, part) == SnapshotRegion(second, part);
}

// Whether the run went as it should: the screen came up, the second start
// (when there was one) handed its address over and ended, saying so, while
// the browser waited, and the browser ended well. What went wrong else.
inline testing::AssertionResult WentWell(const Result& run, bool handedOver) {
  if (!run.ready) return testing::AssertionFailure() << "the screen did not come up: " << run.firstErrors;
  if (handedOver && run.secondCode != 1) {
    return testing::AssertionFailure() << "the second start ended with " << run.secondCode << ": " << run.said;
  }
  if (handedOver && !run.inTime) return testing::AssertionFailure() << "the second start outlasted the browser's wait";
  if (run.firstCode != 0) {
    return testing::AssertionFailure() << "the browser ended with " << run.firstCode << ": " << run.firstErrors;
  }
  return testing::AssertionSuccess();
}

// Waits until the file has been written.
inline bool WaitForFile(const std::string& path, int milliseconds) {
  for (int waited = 0; ReadFileText(path).empty(); waited += 50) {
    if (waited >= milliseconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Runs the browser on `start`: `before` brings up the screen, and `after`
// follows the wait. `handed` is the address the second start hands over
// (none when empty); `atReady` runs once the screen is up, before it.
inline Result Run(const std::string& start, const std::vector<std::string>& before, const Shots& shots,
                  const std::vector<std::string>& after, const std::string& handed,
                  const std::function<void()>& atReady = {}) {
  std::vector<std::string> steps = before;
  steps.insert(steps.end(),
               {"snapshot " + shots.ready, "wait " + std::to_string(kHandOverWaitMs), "snapshot " + shots.waited});
  steps.insert(steps.end(), after.begin(), after.end());
  Result result;
  std::thread first([&] {
    result.firstCode =
        RunCommand(BrowserProgram::Bounded(
                       kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=" + program_dialogs::Input(steps), start}),
                   "", nullptr, &result.firstErrors);
  });
  result.ready = WaitForFile(shots.ready, kScreenWaitMs);
  if (result.ready && atReady) atReady();
  if (result.ready && !handed.empty()) {
    result.secondCode = RunCommand({MARLIX_PROGRAM, "--headless", "--input=quit", handed}, "", nullptr, &result.said);
  }
  result.inTime = ReadFileText(shots.waited).empty();
  first.join();
  return result;
}

}  // namespace hand_over
