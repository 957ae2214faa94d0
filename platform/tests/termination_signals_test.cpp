// SIGTERM and SIGINT end a program within seconds even while its UI thread
// is busy past them and never takes the request: the program then ends
// after the grace without its own end, with 128 and the signal's number and
// a line on its error output, and a save under way at that moment is
// finished first. A program whose own end had begun keeps its code.
// (The browser keeps none of its pages busy that long: each test runs a
// program of its own, a child whose first thread spins.)
#include "platform/sys/termination_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/sys/save_guard.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds kGrace{1};
// How long the test waits for the program to end after the signal.
constexpr auto kEndLimit = 15s;

struct BusyCase {
  const char* name;
  int signal;
  int orderlyCode;  // given to EndingInOrder before the thread gets busy; -1: none
  int expectedCode;
  const char* line;  // on the error output; empty: none
};

void PrintTo(const BusyCase& c, std::ostream* out) { *out << c.name; }

class BusyEndTest : public testing::TestWithParam<BusyCase> {
 protected:
  void SetUp() override { m_folder = MakeTempDir(); }
  void TearDown() override { RemoveTree(m_folder); }
  std::string File(const char* name) const { return m_folder + "/" + name; }

  // The program: takes the signals as the browser does, saves a file over
  // and over on a second thread, each save a while in the middle, tells
  // `ready` and keeps its first thread busy for ever.
  [[noreturn]] void RunBusyProgram(int ready) const {
    const int errors = open(File("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    platform::HoldTerminationSignals();
    const std::string asked = File("asked.txt"), saved = File("saved.txt");
    platform::WatchTerminationSignals([asked] { std::ofstream(asked) << "asked"; }, kGrace);
    std::thread([saved] {
      for (;;) {
        platform::SaveGuard save;
        std::ofstream(saved) << "begun";
        std::this_thread::sleep_for(200ms);
        std::ofstream(saved) << "whole";
      }
    }).detach();
    if (GetParam().orderlyCode >= 0) platform::EndingInOrder(GetParam().orderlyCode);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(98);
    std::atomic<unsigned long> spins{0};
    for (;;) spins.fetch_add(1, std::memory_order_relaxed);
  }

  std::string m_folder;
};

// The program's exit code, or -1 when it did not end within the limit
// (it is then killed).
int EndWithin(pid_t child, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(BusyEndTest, EndsWithinSecondsAfterTheSaveUnderWay) {
  const BusyCase& c = GetParam();
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe[0]);
    RunBusyProgram(pipe[1]);
  }
  close(pipe[1]);
  char byte = 0;
  const bool ready = read(pipe[0], &byte, 1) == 1;
  close(pipe[0]);
  if (!ready) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "the program did not start";
  }
  // Some saves begin and end before the request, one is under way at the end.
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(kill(child, c.signal), 0);

  EXPECT_EQ(EndWithin(child, kEndLimit), c.expectedCode);
  EXPECT_EQ(ReadFileText(File("asked.txt")), "asked") << "the request was not made";
  EXPECT_EQ(ReadFileText(File("saved.txt")), "whole");
  const std::string errors = ReadFileText(File("errors.txt"));
  if (*c.line == '\0') EXPECT_EQ(errors, "");
  else EXPECT_NE(errors.find(c.line), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Signals, BusyEndTest,
                         testing::Values(BusyCase{"term", SIGTERM, -1, 128 + SIGTERM, "still busy 1 s after SIGTERM"},
                                         BusyCase{"int", SIGINT, -1, 128 + SIGINT, "still busy 1 s after SIGINT"},
                                         BusyCase{"term_while_ending", SIGTERM, 3, 3, ""}),
                         NameField());

}  // namespace
