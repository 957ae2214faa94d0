// Single instance across real processes: the session mutex is claimed by one
// process of the user at a time, and a claim ends with its process however
// that ends.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/services/single_instance.h"
#include "platform/services/tests/service_test_support.h"

using namespace services_test;

namespace {

constexpr char16_t kName[] = u"DC2A2340-EBBA-4d49-A977-71FCF2EE31AC";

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
  HelperProcess first({"hold", "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC"});
  ASSERT_EQ(first.Line(), "owner");
  HelperProcess second({"hold", "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC"});
  EXPECT_EQ(second.Line(), "exists");
  // This process too finds it taken, and gets a handle it may close.
  HANDLE mine = CreateSessionMutexW(nullptr, TRUE, kName);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(mine));
  // Another name is free.
  HelperProcess other({"hold", "another-name"});
  EXPECT_EQ(other.Line(), "owner");
  EXPECT_EQ(Mode(runtime_ / "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC.lock"), 0600u);
}

class ClaimEnds : public SingleInstance, public ::testing::WithParamInterface<bool> {};

TEST_P(ClaimEnds, WithItsProcessSoTheNextStartOwnsIt) {
  const bool crash = GetParam();
  HelperProcess first({"hold", "handover"});
  ASSERT_EQ(first.Line(), "owner");
  if (crash) {
    first.Kill();
  } else {
    first.Finish();
  }
  HelperProcess next({"hold", "handover"});
  EXPECT_EQ(next.Line(), "owner");
}

INSTANTIATE_TEST_SUITE_P(CleanOrKilled, ClaimEnds, ::testing::Bool(),
                         ::testing::PrintToStringParamName());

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
  HelperProcess other({"hold", "in-process"});
  EXPECT_EQ(other.Line(), "exists");
}

TEST_F(SingleInstance, NamesNeverLeaveTheRuntimeFolder) {
  const std::vector<std::string> names = {"../escape", "a/b", "..", "with space", "/abs"};
  for (const std::string& name : names) {
    HelperProcess holder({"hold", name});
    EXPECT_EQ(holder.Line(), "owner") << name;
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
