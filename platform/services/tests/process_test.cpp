// Processes: started directly with their arguments, waited for through the
// handle table, exit codes, termination.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/services/process.h"
#include "platform/services/tests/service_test_support.h"
#include "platform/sys/wide_string.h"
#include "testing/case_names.h"

using namespace services_test;

namespace {

HANDLE Start(const std::u16string& arguments) {
  PROCESS_INFORMATION info{};
  std::u16string image = platform::ToWide(HelperPath()).c_str();
  if (!CreateProcessW(image.c_str(), arguments.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &info)) {
    return nullptr;
  }
  EXPECT_EQ(info.hThread, nullptr);
  EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
  return info.hProcess;
}

DWORD ExitCodeOf(HANDLE process) {
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  return code;
}

class ExitCodes : public ::testing::TestWithParam<DWORD> {};

TEST_P(ExitCodes, WaitPassesWhenTheProcessEndsAndTheCodeIsItsOwn) {
  HANDLE process = Start(std::u16string(u"exit ") + platform::ToWide(std::to_string(GetParam())).c_str());
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeOf(process), GetParam());
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(CloseHandle(process));
  DWORD code;
  EXPECT_FALSE(GetExitCodeProcess(process, &code));  // a closed handle is refused
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Codes, ExitCodes, ::testing::Values(0u, 1u, 7u, 255u),
                         ::testing::PrintToStringParamName());

TEST(Process, RunningUntilTerminatedWithTheGivenCode) {
  HANDLE process = Start(u"sleep 30000");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(process, 50), WAIT_TIMEOUT);
  EXPECT_EQ(ExitCodeOf(process), STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(process, 9));
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeOf(process), 9u);
  // Ending it again changes nothing.
  EXPECT_TRUE(TerminateProcess(process, 3));
  EXPECT_EQ(ExitCodeOf(process), 9u);
  CloseHandle(process);
}

TEST(Process, TerminatingAnEndedProcessKeepsItsCode) {
  HANDLE process = Start(u"exit 5");
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(TerminateProcess(process, 1));
  EXPECT_EQ(ExitCodeOf(process), 5u);
  CloseHandle(process);
}

TEST(Process, WaitsTogetherWithEvents) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE process = Start(u"sleep 100");
  ASSERT_NE(process, nullptr);
  HANDLE both[] = {event, process};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0 + 1);
  CloseHandle(process);
  CloseHandle(event);
}

TEST(Process, AHandleClosedWhileTheProcessRunsLeavesItRunningAndReaped) {
  HANDLE process = Start(u"sleep 100");
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(CloseHandle(process));
  Sleep(300);  // the reaper collects it; nothing is left to crash on
  HANDLE again = Start(u"exit 4");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(WaitForSingleObject(again, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeOf(again), 4u);
  CloseHandle(again);
}

TEST(Process, AMissingProgramFailsWithFileNotFound) {
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessW(u"/nonexistent/program", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                              &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateProcessW(nullptr, u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Process, StartsWithoutOurDescriptors) {
  int leak = ::open("/dev/null", O_RDONLY);  // not close-on-exec on purpose
  ASSERT_GE(leak, 0);
  HANDLE process = Start(u"count-fds");
  ::close(leak);
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeOf(process), 0u);
  CloseHandle(process);
}

struct SplitCase {
  const char16_t* commandLine;
  std::vector<std::string> arguments;
};

class CommandLines : public ::testing::TestWithParam<SplitCase> {};

// Each token reaches the program as one argument, with no shell in between.
TEST_P(CommandLines, TokensArriveAsArgumentsUntouched) {
  TempFolder folder;
  const std::string record = folder / "args";
  const std::string marker = folder / "marker";
  ScopedEnv env;
  env.Set("SERVICES_HELPER_RECORD", record);
  std::u16string line = GetParam().commandLine;
  for (std::size_t at; (at = line.find(u"MARKER")) != std::u16string::npos;) {
    line.replace(at, 6, platform::ToWide(marker).c_str());
  }
  HANDLE process = Start(line);
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  CloseHandle(process);
  std::vector<std::string> expected;
  for (std::string arg : GetParam().arguments) {
    for (std::size_t at; (at = arg.find("MARKER")) != std::string::npos;) arg.replace(at, 6, marker);
    expected.push_back(arg);
  }
  EXPECT_EQ(RecordedArguments(record), expected);
  EXPECT_FALSE(std::filesystem::exists(marker));  // nothing was run by a shell
}

INSTANTIATE_TEST_SUITE_P(
    Splitting, CommandLines,
    ::testing::Values(SplitCase{u"", {}}, SplitCase{u"one two\tthree", {"one", "two", "three"}},
                      SplitCase{u"  \"a b\"  c", {"a b", "c"}}, SplitCase{u"x\"y z\"w", {"xy zw"}},
                      SplitCase{u"say \\\"hi\\\"", {"say", "\"hi\""}}, SplitCase{u"\"\"", {""}},
                      SplitCase{u"C:\\dir\\file.cab", {"C:\\dir\\file.cab"}},
                      SplitCase{u"\"; touch MARKER\" $(touch MARKER) `touch MARKER`",
                                {"; touch MARKER", "$(touch", "MARKER)", "`touch", "MARKER`"}},
                      SplitCase{u"caf\u00e9 \u65e5\u672c", {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"}}),
    [](const auto& info) { return CaseName(info.index, info.param.commandLine); });

}  // namespace
