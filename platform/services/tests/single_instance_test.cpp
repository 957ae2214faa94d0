// Single instance across real processes: the session mutex is claimed by one
// process of the user at a time, and a claim ends with its process however
// that ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/services/single_instance.h"
#include "platform/services/tests/service_test_support.h"

extern char** environ;

using namespace services_test;

namespace {

constexpr char16_t kName[] = u"DC2A2340-EBBA-4d49-A977-71FCF2EE31AC";

// `services_helper hold <name>` with pipes on its standard input and output.
class Holder {
 public:
  explicit Holder(const std::string& name) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const char* argv[] = {HelperPath(), "hold", name.c_str(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, HelperPath(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Holder() {
    Kill();
    close(stdout_);
  }
  // "owner", "exists" or "failed".
  std::string Answer() {
    std::string line;
    char c;
    while (read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Ends it by closing its input: it leaves normally.
  void Release() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    Reap();
  }
  // Ends it with no chance to clean up.
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Release();
  }

 private:
  void Reap() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  int stdin_ = -1;
  int stdout_ = -1;
};

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    chmod(runtime_.path.c_str(), 0700);
    env_.Set("XDG_RUNTIME_DIR", runtime_.path);
  }
  TempFolder runtime_;
  ScopedEnv env_;
};

TEST_F(SingleInstance, OneProcessHoldsTheNameAtATime) {
  Holder first("DC2A2340-EBBA-4d49-A977-71FCF2EE31AC");
  ASSERT_EQ(first.Answer(), "owner");
  Holder second("DC2A2340-EBBA-4d49-A977-71FCF2EE31AC");
  EXPECT_EQ(second.Answer(), "exists");
  // This process too finds it taken, and gets a handle it may close.
  HANDLE mine = CreateSessionMutexW(nullptr, TRUE, kName);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(mine));
  // Another name is free.
  Holder other("another-name");
  EXPECT_EQ(other.Answer(), "owner");
  EXPECT_EQ(Mode(runtime_ / "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC.lock"), 0600u);
}

class ClaimEnds : public SingleInstance, public ::testing::WithParamInterface<bool> {};

TEST_P(ClaimEnds, WithItsProcessSoTheNextStartOwnsIt) {
  const bool crash = GetParam();
  Holder first("handover");
  ASSERT_EQ(first.Answer(), "owner");
  if (crash) {
    first.Kill();
  } else {
    first.Release();
  }
  Holder next("handover");
  EXPECT_EQ(next.Answer(), "owner");
}

INSTANTIATE_TEST_SUITE_P(CleanOrKilled, ClaimEnds, ::testing::Bool());

TEST_F(SingleInstance, InsideOneProcessTheNameWorksAsBefore) {
  HANDLE first = CreateSessionMutexW(nullptr, TRUE, u"in-process");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateSessionMutexW(nullptr, TRUE, u"in-process");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(first));
  CloseHandle(second);
  CloseHandle(first);
  // The claim is this process's until it ends: other processes still find it taken.
  Holder other("in-process");
  EXPECT_EQ(other.Answer(), "exists");
}

TEST_F(SingleInstance, NamesNeverLeaveTheRuntimeFolder) {
  const std::vector<std::string> names = {"../escape", "a/b", "..", "with space", "/abs"};
  for (const std::string& name : names) {
    Holder holder(name);
    EXPECT_EQ(holder.Answer(), "owner") << name;
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(runtime_.path)) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, names.size());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(runtime_.path).parent_path() / "escape.lock"));
}

TEST_F(SingleInstance, ARuntimeFolderOthersCanOpenIsNotUsed) {
  EXPECT_EQ(platform::UserRuntimeFolder(), runtime_.path);
  const std::string fallback = "/tmp/marlix-" + std::to_string(geteuid());
  chmod(runtime_.path.c_str(), 0755);
  EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
  env_.Set("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
  env_.Set("XDG_RUNTIME_DIR", "relative/folder");
  EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
  EXPECT_EQ(Mode(fallback), 0700u);
}

}  // namespace
