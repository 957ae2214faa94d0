// An end forced on the program (SIGTERM to a browser too busy to take it)
// comes between two saves: a save under way, and the saves inside it, end
// first; a save that would begin later never begins; a file committed
// meanwhile is old or new, with no temporary file left beside it.
#include "platform/sys/save_guard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "platform/sys/file_commit.h"
#include "testing/temp_device.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEndCode = 7;

// Runs `body` in a child process, which it ends; the child's exit code.
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(99);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SaveGuardTest, AnEndWaitsForTheSaveUnderWayAndNoneBeginsAfter) {
  TempDevice device;
  const std::filesystem::path under = device.Host("under"), inner = device.Host("inner"), after = device.Host("after");
  const int code = InChild([&] {
    std::atomic<bool> saving{false};
    std::thread([&] {
      platform::SaveGuard save;
      saving = true;
      std::this_thread::sleep_for(300ms);
      // Begun inside the save, after the end was decided.
      platform::SaveGuard part;
      std::ofstream(inner) << "whole";
      std::ofstream(under) << "whole";
    }).detach();
    while (!saving) std::this_thread::sleep_for(1ms);
    std::thread([&] {
      std::this_thread::sleep_for(100ms);
      platform::SaveGuard save;
      std::ofstream(after) << "begun";
    }).detach();
    platform::EndBetweenSaves(kEndCode);
  });
  EXPECT_EQ(code, kEndCode);
  EXPECT_EQ(device.ReadHost("under"), "whole");
  EXPECT_EQ(device.ReadHost("inner"), "whole");
  EXPECT_FALSE(std::filesystem::exists(after));
}

TEST(SaveGuardTest, ACommitMeetsTheEndWholeWithNoTemporaryFile) {
  TempDevice device;
  const std::string small(1000, 'a');
  const std::string large(400000, 'b');
  const WideString path = TempDevice::Device("\\data.bin");
  ASSERT_TRUE(CommitFileContents(path.c_str(), small.data(), static_cast<DWORD>(small.size())));
  std::mt19937 random(5);
  for (int round = 0; round < 8; ++round) {
    const auto delay = std::chrono::microseconds(5000 + random() % 40000);
    const int code = InChild([&] {
      std::thread([&] {
        for (int i = 0;; ++i) {
          const std::string& text = i % 2 == 0 ? large : small;
          CommitFileContents(path.c_str(), text.data(), static_cast<DWORD>(text.size()));
        }
      }).detach();
      std::this_thread::sleep_for(delay);
      platform::EndBetweenSaves(kEndCode);
    });
    EXPECT_EQ(code, kEndCode);
    const std::string content = device.ReadHost("\\data.bin");
    EXPECT_TRUE(content == small || content == large) << "round " << round << ": " << content.size() << " bytes";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(device.Root())) {
      names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::set<std::string>{"data.bin"}) << "round " << round;
  }
}

}  // namespace
