// Single instance across real processes: the session mutex is claimed by one
// process of a device at a time, a claim ends with its process however that
// ends, and the processes of another device root claim the same name apart.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/services/single_instance.h"
#include "platform/services/tests/service_test_support.h"

using namespace services_test;

namespace {

constexpr char16_t kName[] = u"DC2A2340-EBBA-4d49-A977-71FCF2EE31AC";

class SingleInstance : public ::testing::Test {
 protected:
  PrivateDevice device_;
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
  EXPECT_EQ(Mode(device_.Folder() + "/DC2A2340-EBBA-4d49-A977-71FCF2EE31AC.lock"), 0600u);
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
  for (const auto& entry : std::filesystem::directory_iterator(device_.Folder())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, names.size());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(device_.Folder()).parent_path() / "escape.lock"));
}

// Another device root is another device: its processes hold the same name
// beside this one's. One root spelled another way is the same device.
TEST_F(SingleInstance, EachDeviceRootHoldsTheNameApart) {
  HelperProcess first({"hold", "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC"});
  ASSERT_EQ(first.Line(), "owner");
  TempFolder other;
  std::filesystem::create_directory_symlink(device_.root.path, other / "link");
  struct Case {
    std::string root;
    const char* answer;
  };
  const Case cases[] = {
      {other.path, "owner"},
      {device_.root.path + "/", "exists"},
      {device_.root.path + "/../" + std::filesystem::path(device_.root.path).filename().string(), "exists"},
      {other / "link", "exists"},
  };
  for (const Case& c : cases) {
    device_.env.Set("MARLIX_ROOT", c.root);
    HelperProcess second({"hold", "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC"});
    EXPECT_EQ(second.Line(), c.answer) << c.root;
  }
}

TEST_F(SingleInstance, ARuntimeFolderOthersCanOpenIsNotUsed) {
  TempFolder temporary;
  device_.env.Set("TMPDIR", temporary.path);
  EXPECT_EQ(platform::UserRuntimeFolder(), device_.runtime.path);
  const std::string fallback = temporary / ("marlix-" + std::to_string(geteuid()));
  chmod(device_.runtime.path.c_str(), 0755);
  EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
  device_.env.Set("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
  device_.env.Set("XDG_RUNTIME_DIR", "relative/folder");
  EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
  EXPECT_EQ(Mode(fallback), 0700u);
}

// A fallback folder that is not the user's own private one is refused, and
// the reason names it; the device's folder below it is then not had either.
TEST_F(SingleInstance, AFallbackFolderNotTheUsersOwnIsRefusedWithTheReason) {
  TempFolder temporary;
  device_.env.Set("TMPDIR", temporary.path).Set("XDG_RUNTIME_DIR", std::nullopt);
  const std::string fallback = temporary / ("marlix-" + std::to_string(geteuid()));
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string problem;
  };
  std::vector<Case> cases = {
      {"link", [&] { std::filesystem::create_directory_symlink(device_.runtime.path, fallback); },
       fallback + " is a link, not a folder"},
      {"file", [&] { std::ofstream(fallback) << "x"; }, fallback + " is not a folder"},
      {"open",
       [&] {
         ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);
         ASSERT_EQ(chmod(fallback.c_str(), 0775), 0);
       },
       fallback + " is open to other users (mode 0775)"},
  };
  if (geteuid() == 0) {  // only root can give a folder away
    cases.push_back({"another user's",
                     [&] {
                       ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);
                       ASSERT_EQ(chown(fallback.c_str(), 65534, 65534), 0);
                     },
                     fallback + " belongs to another user (uid 65534)"});
  }
  for (const Case& c : cases) {
    std::filesystem::remove_all(fallback);
    c.make();
    std::string problem;
    EXPECT_EQ(platform::UserRuntimeFolder(&problem), std::nullopt) << c.name;
    EXPECT_EQ(problem, c.problem);
    problem.clear();
    EXPECT_EQ(platform::DeviceRuntimeFolder(&problem), std::nullopt) << c.name;
    EXPECT_EQ(problem, c.problem);
    HelperProcess holder({"hold", "DC2A2340-EBBA-4d49-A977-71FCF2EE31AC"});
    EXPECT_EQ(holder.Line(), "failed") << c.name;
  }
}

}  // namespace
