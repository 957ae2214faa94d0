// While another program holds the cookies' lock, a run's saves wait for it
// 5 s each: the one after the page came, and the one at the end. What the
// run says of its cookies, and mx-load's exit code, agree with what reached
// the list. Held for 8 s, the save at the end writes the cookie, and nothing
// is said of it (the save after the page once said "not saved", and
// mx-load ended with 0); held until the run ends, the cookie is not saved,
// and the run says so once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

enum class Program { kLoad, kBrowser };

struct HeldCase {
  const char* name;
  Program program;
  int heldSeconds;  // 0: until the run ends
  int code;
  bool saved;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

const HeldCase kCases[] = {
    {"LoadWithinItsWait", Program::kLoad, 8, 0, true},
    {"LoadPastItsWait", Program::kLoad, 0, 1, false},
    {"BrowserWithinItsWait", Program::kBrowser, 8, 0, true},
    {"BrowserPastItsWait", Program::kBrowser, 0, 0, false},
};

// The lock of another program, held from its making until `seconds` have
// gone by or it is let go.
class LockHolder {
 public:
  LockHolder(const std::string& path, int seconds) : m_file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_GE(m_file, 0) << path;
    EXPECT_EQ(flock(m_file, LOCK_EX | LOCK_NB), 0) << path;
    if (seconds > 0) {
      m_thread = std::thread([this, seconds] {
        std::unique_lock lock(m_mutex);
        m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_letGo; });
        LetGo();
      });
    }
  }
  ~LockHolder() {
    {
      std::lock_guard lock(m_mutex);
      m_letGo = true;
    }
    m_done.notify_all();
    if (m_thread.joinable()) m_thread.join();
    LetGo();
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  void LetGo() {
    const int file = m_file.exchange(-1);
    if (file >= 0) close(file);
  }

  std::atomic<int> m_file;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_letGo = false;
  std::thread m_thread;
};

// A run of mx-load or the browser on a device of its own, for cases of `Case`.
template <typename Case>
class HeldLockRun : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("http_peer.py")})) << m_peer.Error(); }

  std::string Page(const std::string& cookie) const {
    return "http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/headers?h=Set-Cookie:" + cookie +
           "%3D1%3B%20Max-Age%3D3600";
  }
  int RunProgram(Program program, const std::string& page, std::string* errors) const {
    const std::vector<std::string> command =
        program == Program::kLoad ? std::vector<std::string>{MX_LOAD, page}
                                  : std::vector<std::string>{MARLIX_PROGRAM, "--headless", "--input=settle;quit", page};
    return RunCommand(BrowserProgram::Bounded("120", command), "", nullptr, errors);
  }
  std::string Data(const std::string& name) const {
    return m_folder.File("device/Documents and Settings/default/Veltrane/cache/" + name);
  }

  PeerProcess m_peer;
  ProgramFolder m_folder;
};

using HeldLockProgramTest = HeldLockRun<HeldCase>;

TEST_P(HeldLockProgramTest, WhatTheRunSaysAgreesWithTheList) {
  const HeldCase& c = GetParam();
  std::string errors;
  ASSERT_EQ(RunProgram(c.program, Page("before"), &errors), 0) << errors;
  ASSERT_NE(ReadFileText(Data("Cookies.lst")).find("\tbefore\t1\n"), std::string::npos);
  {
    const LockHolder other(Data("Cookies.lock"), c.heldSeconds);
    EXPECT_EQ(RunProgram(c.program, Page("waited"), &errors), c.code) << errors;
  }
  const std::string list = ReadFileText(Data("Cookies.lst"));
  EXPECT_EQ(list.find("\twaited\t1\n") != std::string::npos, c.saved) << list;
  const std::string line = std::string(c.program == Program::kLoad ? "mx-load" : "marlix") +
                           ": the cookies of this run: not saved, as another program has held " + Data("Cookies.lock") +
                           " for 5 s\n";
  std::size_t said = 0;
  for (std::size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++said;
  EXPECT_EQ(said, c.saved ? 0u : 1u) << errors;
  EXPECT_EQ(errors.find("not saved") == std::string::npos, c.saved) << errors;
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldLockProgramTest, ::testing::ValuesIn(kCases), NameField());

// A list emptied by a Clear button of the General settings while another
// program holds its lock for 10 s: the save of the button waits in vain,
// the save at the end empties the list, and nothing is said of it (the
// button's save once said "not saved").
struct ClearCase {
  const char* name;
  const char* list;
  int downs;            // from the first field of the dialog to the button
  const char* visited;  // what the list held before
};

void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.name; }

const ClearCase kClearCases[] = {
    {"Cookies", "Cookies", 7, "\tbefore\t1\n"},
    {"History", "History", 6, "/headers?h=Set-Cookie:before"},
};

using ClearedWhileHeldProgramTest = HeldLockRun<ClearCase>;

TEST_P(ClearedWhileHeldProgramTest, IsEmptiedAtTheEndWithoutAWord) {
  const ClearCase& c = GetParam();
  std::string errors;
  ASSERT_EQ(RunProgram(Program::kBrowser, Page("before"), &errors), 0) << errors;
  const std::string list = Data(std::string(c.list) + ".lst");
  ASSERT_NE(ReadFileText(list).find(c.visited), std::string::npos) << ReadFileText(list);
  std::vector<std::string> steps = BrowserProgram::MenuSteps(6, 0);
  steps.insert(steps.end(), static_cast<std::size_t>(c.downs), "key DOWN");
  steps.insert(steps.end(), {"key ENTER", "settle", "key SOFT2", "settle", "quit"});
  std::string input = "settle";
  for (const std::string& step : steps) input += ";" + step;
  {
    const LockHolder other(Data(std::string(c.list) + ".lock"), 10);
    EXPECT_EQ(RunCommand(BrowserProgram::Bounded(
                             "120", {MARLIX_PROGRAM, "--headless", "--input=" + input, "http://127.0.0.1:1/"}),
                         "", nullptr, &errors),
              0)
        << errors;
  }
  EXPECT_EQ(ReadFileText(list).find(c.visited), std::string::npos) << ReadFileText(list);
  EXPECT_EQ(errors.find("not saved"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Clears, ClearedWhileHeldProgramTest, ::testing::ValuesIn(kClearCases), NameField());

}  // namespace
