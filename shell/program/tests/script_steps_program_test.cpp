// What a headless script asks for is done, or the run says what was not:
// a step the browser cannot take (a key it has no name for, a word too many
// or too few, a number that does not parse, a point off the screen) and a
// script that cannot be read are refused before the browser starts, with 2
// and the line; a snapshot that cannot be written ends the run with 4 and a
// line naming the file and why. A file name is the rest of its step, blanks
// inside it included. Every run is bounded in time and memory, so a run that
// goes on past a failed step ends as a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

constexpr const char* kProgram = MARLIX_PROGRAM;
constexpr const char* kRunLimit = "30";
// The exit codes the README gives a wrong script and a step that failed.
constexpr int kWrongScript = 2;
constexpr int kStepFailed = 4;
// Four times the program's memory bound.
constexpr off_t kHugeScript = off_t{2} << 30;

class ScriptRun {
 protected:
  // Runs the program with the screen options; its exit code, and its error
  // output in `errors`.
  int RunProgram(const std::vector<std::string>& options, std::string& errors) const {
    const std::string bound = kAddressSanitized ? "" : "ulimit -v " + std::to_string(kBrowserMemoryLimitKb) + " && ";
    std::vector<std::string> command{"sh", "-c", bound + "exec \"$0\" \"$@\"", kProgram, "--headless"};
    command.insert(command.end(), options.begin(), options.end());
    return RunCommand(BrowserProgram::Bounded(kRunLimit, command), "", nullptr, &errors);
  }

  ProgramFolder m_folder;
};

struct BadStepCase {
  const char* name;
  const char* step;
  const char* message;  // after "script line 2: "
};

void PrintTo(const BadStepCase& c, std::ostream* out) { *out << c.name; }

class BadStepTest : public ScriptRun, public testing::TestWithParam<BadStepCase> {};

INSTANTIATE_TEST_SUITE_P(
    Steps, BadStepTest,
    testing::Values(BadStepCase{"key_unknown", "key NOPE", "unknown key 'NOPE'"},
                    BadStepCase{"key_missing", "key", "key takes one key name"},
                    BadStepCase{"key_extra", "key DOWN UP", "key takes one key name"},
                    BadStepCase{"text_missing", "text", "text needs the text to type"},
                    BadStepCase{"tap_one_number", "tap 10", "tap needs two numbers"},
                    BadStepCase{"tap_extra", "tap 10 20 30", "tap needs two numbers"},
                    BadStepCase{"tap_not_numbers", "tap ten 20", "tap needs two numbers"},
                    BadStepCase{"tap_off_the_screen", "tap 240 20", "tap 240 20 is off the 240 x 320 screen"},
                    BadStepCase{"tap_negative", "tap 10 -1", "tap 10 -1 is off the 240 x 320 screen"},
                    BadStepCase{"wait_not_a_number", "wait soon", "wait needs milliseconds"},
                    BadStepCase{"wait_extra", "wait 5 6", "wait needs milliseconds"},
                    BadStepCase{"settle_not_a_number", "settle 5x",
                                "settle takes at most one number of milliseconds"},
                    BadStepCase{"snapshot_missing", "snapshot", "snapshot needs a file name"},
                    BadStepCase{"quit_extra", "quit now", "quit takes nothing after it"},
                    BadStepCase{"unknown_command", "jump 3", "unknown command 'jump'"}),
    NameField());

TEST_P(BadStepTest, IsRefusedBeforeTheBrowserStarts) {
  std::string errors;
  // Were the step taken, the run would wait for ever: the refusal ends it.
  EXPECT_EQ(RunProgram({"--input=settle;" + std::string(GetParam().step) + ";wait 3600000;quit"}, errors), kWrongScript);
  EXPECT_EQ(errors, "marlix: script line 2: " + std::string(GetParam().message) + "\n");
}

struct UnreadableScriptCase {
  const char* name;
  const char* path;  // in the test's folder
  const char* why;
  off_t size = -1;   // when not -1, a file of that many zero bytes (taking no room on the disk)
};

void PrintTo(const UnreadableScriptCase& c, std::ostream* out) { *out << c.name; }

class UnreadableScriptTest : public ScriptRun, public testing::TestWithParam<UnreadableScriptCase> {};

INSTANTIATE_TEST_SUITE_P(Scripts, UnreadableScriptTest,
                         testing::Values(UnreadableScriptCase{"folder", "runtime", "Is a directory"},
                                         UnreadableScriptCase{"missing", "steps.txt", "No such file or directory"},
                                         UnreadableScriptCase{"huge", "steps.txt", "larger than 16 MB", kHugeScript}),
                         NameField());

TEST_P(UnreadableScriptTest, EndsWithTwoNamingTheFile) {
  const std::string script = m_folder.File(GetParam().path);
  if (GetParam().size >= 0) {
    const int file = open(script.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(ftruncate(file, GetParam().size), 0);
    close(file);
  }
  std::string errors;
  EXPECT_EQ(RunProgram({"--script=" + script}, errors), kWrongScript);
  EXPECT_EQ(errors, "marlix: cannot read script " + script + ": " + GetParam().why + "\n");
}

struct FailedSnapshotCase {
  const char* name;
  bool step;         // the snapshot step, else --snapshot=
  const char* path;  // "FOLDER" is the test's folder
  const char* why;
};

void PrintTo(const FailedSnapshotCase& c, std::ostream* out) { *out << c.name; }

class FailedSnapshotTest : public ScriptRun, public testing::TestWithParam<FailedSnapshotCase> {};

INSTANTIATE_TEST_SUITE_P(
    Snapshots, FailedSnapshotTest,
    testing::Values(FailedSnapshotCase{"step_no_folder", true, "/no/such/dir/x.png", "No such file or directory"},
                    FailedSnapshotCase{"step_a_folder", true, "FOLDER", "Is a directory"},
                    FailedSnapshotCase{"idle_no_folder", false, "/no/such/dir/x.png", "No such file or directory"},
                    FailedSnapshotCase{"idle_a_folder", false, "FOLDER", "Is a directory"}),
    NameField());

TEST_P(FailedSnapshotTest, EndsTheRunWithFourNamingTheFile) {
  std::string path = GetParam().path;
  if (path == "FOLDER") path = m_folder.File("");
  std::vector<std::string> options;
  if (GetParam().step) {
    options.push_back("--input=settle;snapshot " + path + ";wait 3600000;quit");
  } else {
    options.insert(options.end(), {"--snapshot=" + path, "--input=settle;wait 3600000;quit"});
  }
  std::string errors;
  EXPECT_EQ(RunProgram(options, errors), kStepFailed);
  const std::string option = GetParam().step ? "snapshot" : "--snapshot";
  EXPECT_EQ(errors, "marlix: " + option + ": cannot write " + path + ": " + GetParam().why + "\n");
}

struct BlankNameCase {
  const char* name;
  bool file;          // the steps in a --script file, else in --input
  const char* step;   // "FOLDER" is the test's folder
  const char* wrote;  // the file the step writes in the folder
};

void PrintTo(const BlankNameCase& c, std::ostream* out) { *out << c.name; }

class BlankNameTest : public ScriptRun, public testing::TestWithParam<BlankNameCase> {};

INSTANTIATE_TEST_SUITE_P(
    Names, BlankNameTest,
    testing::Values(BlankNameCase{"input", false, "snapshot FOLDER/a b.png", "a b.png"},
                    BlankNameCase{"input_blanks_around", false, " snapshot  FOLDER/a  b.png ", "a  b.png"},
                    BlankNameCase{"script_file", true, "snapshot FOLDER/a b.png", "a b.png"},
                    BlankNameCase{"script_file_tab", true, "snapshot\tFOLDER/a\tb.png", "a\tb.png"}),
    NameField());

TEST_P(BlankNameTest, IsTheRestOfTheStep) {
  std::string step = GetParam().step;
  const std::string folder = m_folder.File("shots");
  std::filesystem::create_directories(folder);
  step.replace(step.find("FOLDER"), 6, folder);
  std::vector<std::string> options;
  if (GetParam().file) {
    const std::string script = m_folder.File("steps.txt");
    std::ofstream(script) << "settle\n" << step << "\nquit\n";
    options.push_back("--script=" + script);
  } else {
    options.push_back("--input=settle;" + step + ";quit");
  }
  std::string errors;
  EXPECT_EQ(RunProgram(options, errors), 0) << errors;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path().filename());
  EXPECT_EQ(written, std::vector<std::string>{GetParam().wrote});
  EXPECT_EQ(ReadFileText(folder + "/" + GetParam().wrote).substr(0, 4), "\x89PNG");
}

}  // namespace
