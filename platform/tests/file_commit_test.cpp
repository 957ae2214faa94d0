// Whole-file commits and the clean-up of what interrupted ones leave behind.
#include "platform/sys/file_commit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "testing/temp_device.h"

namespace {

class FileCommitTest : public ::testing::Test {
 protected:
  std::set<std::string> Names(const std::string& folder = "") const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(device_.Host(folder))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDevice device_;
};

TEST_F(FileCommitTest, StaleTemporaryFilesGoLockedOnesAndOtherNamesStay) {
  device_.WriteHost("\\Cookies.lst", "kept");
  for (const char* name :
       {"Cookies.lst.tmp.abcdef", "Cookies.lst.tmp.Q1w2E3", "Cookies.lst.Xy12Zq", "Cookies.lst.backup",
        "Cookies.lst.tmp.toolong7", "Other.lst.tmp.abcdef", "Cookies.lst.tmp.held00"}) {
    device_.WriteHost(std::string("\\") + name, "x");
  }
  // A commit still writing holds the lock on its temporary file.
  const int held = open(device_.Host("Cookies.lst.tmp.held00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  RemoveStaleCommitFiles(TempDevice::Device("\\Cookies.lst").c_str());
  close(held);
  EXPECT_EQ(Names(), (std::set<std::string>{"Cookies.lst", "Cookies.lst.Xy12Zq", "Cookies.lst.backup",
                                            "Cookies.lst.tmp.toolong7", "Other.lst.tmp.abcdef",
                                            "Cookies.lst.tmp.held00"}));
  EXPECT_EQ(device_.ReadHost("\\Cookies.lst"), "kept");
}

bool IsEntry(std::string_view name) { return name.ends_with(".dat"); }

TEST_F(FileCommitTest, FolderCleanUpTakesEveryFileItsRuleNames) {
  for (const char* name : {"1.dat.tmp.aaaaaa", "2.dat.tmp.bbbbbb", "cache.idx.tmp.cccccc", "2.dat"}) {
    device_.WriteHost(std::string("\\cache\\") + name, "x");
  }
  RemoveStaleCommitFiles(TempDevice::Device("\\cache").c_str(), &IsEntry);
  EXPECT_EQ(Names("cache"), (std::set<std::string>{"2.dat", "cache.idx.tmp.cccccc"}));
}

// A writer killed at any moment leaves the old or the new content, and a
// temporary file that the next clean-up removes.
TEST_F(FileCommitTest, CommitKilledMidwayLeavesOldOrNewAndNoTemporaryFile) {
  const std::string small(1000, 'a');
  const std::string large(400000, 'b');
  ASSERT_TRUE(CommitFileContents(TempDevice::Device("\\data.bin").c_str(), small.data(), 1000));
  std::mt19937 random(11);
  for (int round = 0; round < 8; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        const std::string& text = i % 2 == 0 ? large : small;
        CommitFileContents(TempDevice::Device("\\data.bin").c_str(), text.data(), static_cast<DWORD>(text.size()));
      }
    }
    usleep(5000 + random() % 40000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string content = device_.ReadHost("\\data.bin");
    EXPECT_TRUE(content == small || content == large) << "round " << round << ": " << content.size() << " bytes";
    RemoveStaleCommitFiles(TempDevice::Device("\\data.bin").c_str());
    EXPECT_EQ(Names(), std::set<std::string>{"data.bin"}) << "round " << round;
  }
}

}  // namespace
