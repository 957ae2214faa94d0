// A failure no tool caught ends the tool with its failure code and a line
// that names it, whether it left main or another thread of the tool; a
// standard output that could not take what the tool printed adds its line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "tools/common/tool_main.h"

namespace {

int RunsOutOfMemory(int, char**) { throw std::bad_alloc(); }

int ThrowsOnAThread(int, char**) {
  std::thread worker([] { throw std::runtime_error("the listener could not start"); });
  worker.join();
  return 0;
}

int EndsWell(int argc, char**) { return argc; }

int PrintsAndEndsWell(int argc, char**) {
  std::printf("result\n");
  return argc;
}

TEST(ToolMainTest, AnExceptionLeavingMainEndsWithTheFailureCode) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunTool("mx-test", 3, RunsOutOfMemory, 0, nullptr), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mx-test: stopped: out of memory\n");
}

TEST(ToolMainTest, AnExceptionLeavingAnotherThreadEndsWithTheFailureCode) {
  EXPECT_EXIT(RunTool("mx-test", 4, ThrowsOnAThread, 0, nullptr), testing::ExitedWithCode(4),
              "^mx-test: stopped: the listener could not start\n$");
}

TEST(ToolMainTest, WhatTheBodyAnswersIsTheExitCode) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunTool("mx-test", 3, EndsWell, 2, nullptr), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The code of a run that failed says more than that its output was lost too.
TEST(ToolMainTest, AStandardOutputThatFailedKeepsTheCodeOfARunThatFailed) {
  EXPECT_EXIT(
      {
        dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
        std::exit(RunTool("mx-test", 3, PrintsAndEndsWell, 5, nullptr));
      },
      testing::ExitedWithCode(5), "^mx-test: cannot write the standard output: No space left on device\n$");
}

}  // namespace
