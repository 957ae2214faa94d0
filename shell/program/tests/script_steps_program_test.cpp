// What a headless script asks for is done, or the run says what was not:
// a step the browser cannot take (a key it has no name for, a word too many
// or too few, a number that does not parse, a point off the screen) and a
// script that cannot be read are refused before the browser starts, with 2
// and the line; a snapshot that cannot be written ends the run with 4 and a
// line naming the file and why, and leaves what stood at its path as it was.
// A file name is the rest of its step, blanks inside it included. Every run
// is bounded in time and memory, so a run that goes on past a failed step
// ends as a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/full_device.h"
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
  // output in `errors`. With `noRoom` no file it writes can grow, as on a
  // full disk: a write fails with "File too large".
  int RunProgram(const std::vector<std::string>& options, std::string& errors, bool noRoom = false) const {
    std::string bound = kAddressSanitized ? "" : "ulimit -v " + std::to_string(kBrowserMemoryLimitKb) + " && ";
    if (noRoom) bound += "trap '' XFSZ && ulimit -f 0 && ";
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

// What stands where a snapshot is to go.
enum class Target {
  kNoFolder,    // a path in a folder that does not exist
  kFolder,      // the test's folder itself
  kFullDevice,  // a device node that takes no bytes
  kFifo,        // a FIFO no one reads
  kUsersFile,   // a file of the user's, on a disk with no room left
  kLink,        // a symbolic link to a file of the user's
};

struct FailedSnapshotCase {
  const char* name;
  bool step;  // the snapshot step, else --snapshot=
  Target target;
  const char* why;
};

void PrintTo(const FailedSnapshotCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kUsersText = "the user's own words\n";

class FailedSnapshotTest : public ScriptRun, public testing::TestWithParam<FailedSnapshotCase> {
 protected:
  // Puts the case's target in place in the folder "shots"; its path.
  std::string PlaceTarget() {
    std::filesystem::create_directory(Shots());
    switch (GetParam().target) {
      case Target::kNoFolder: return "/no/such/dir/x.png";
      case Target::kFolder: return Shots();
      case Target::kFullDevice: return FullDevice(Shots());
      case Target::kFifo: return mkfifo(Shot().c_str(), 0600) == 0 ? Shot() : "";
      case Target::kUsersFile: std::ofstream(Shot()) << kUsersText; return Shot();
      case Target::kLink:
        std::ofstream(Shots() + "/users.txt") << kUsersText;
        std::filesystem::create_symlink("users.txt", Shot());
        return Shot();
    }
    return "";
  }

  // The target is as it was, and nothing else was left beside it.
  void ExpectTargetAsItWas(const std::string& path, const std::vector<std::string>& before) const {
    struct stat info {};
    switch (GetParam().target) {
      case Target::kNoFolder:
      case Target::kFolder: break;
      case Target::kFullDevice: EXPECT_TRUE(IsFullDevice(path)); break;
      case Target::kFifo: EXPECT_TRUE(lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)); break;
      case Target::kUsersFile: EXPECT_TRUE(ReadFileText(path) == kUsersText) << "the user's file was changed"; break;
      case Target::kLink:
        EXPECT_EQ(std::filesystem::read_symlink(path), "users.txt");
        EXPECT_TRUE(ReadFileText(Shots() + "/users.txt") == kUsersText) << "the link was followed";
        break;
    }
    EXPECT_EQ(ShotsHeld(), before);
  }

  std::string Shots() const { return m_folder.File("shots"); }
  std::string Shot() const { return Shots() + "/shot.png"; }
  std::vector<std::string> ShotsHeld() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Shots())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

INSTANTIATE_TEST_SUITE_P(
    Snapshots, FailedSnapshotTest,
    testing::Values(
        FailedSnapshotCase{"step_no_folder", true, Target::kNoFolder, "No such file or directory"},
        FailedSnapshotCase{"step_a_folder", true, Target::kFolder, "Is a directory"},
        FailedSnapshotCase{"idle_no_folder", false, Target::kNoFolder, "No such file or directory"},
        FailedSnapshotCase{"idle_a_folder", false, Target::kFolder, "Is a directory"},
        FailedSnapshotCase{"step_full_device", true, Target::kFullDevice, "No space left on device"},
        FailedSnapshotCase{"idle_full_device", false, Target::kFullDevice, "No space left on device"},
        FailedSnapshotCase{"step_fifo", true, Target::kFifo, "No such device or address"},
        FailedSnapshotCase{"step_users_file", true, Target::kUsersFile, "File too large"},
        FailedSnapshotCase{"idle_users_file", false, Target::kUsersFile, "File too large"},
        FailedSnapshotCase{"step_link", true, Target::kLink, "it is a symbolic link, which is not followed"},
        FailedSnapshotCase{"idle_link", false, Target::kLink, "it is a symbolic link, which is not followed"}),
    NameField());

TEST_P(FailedSnapshotTest, EndsTheRunWithFourNamingTheFile) {
  const std::string path = PlaceTarget();
  ASSERT_FALSE(path.empty()) << "the target could not be made";
  const std::vector<std::string> before = ShotsHeld();
  std::vector<std::string> options;
  if (GetParam().step) {
    options.push_back("--input=settle;snapshot " + path + ";wait 3600000;quit");
  } else {
    options.insert(options.end(), {"--snapshot=" + path, "--input=settle;wait 3600000;quit"});
  }
  std::string errors;
  const bool noRoom = GetParam().target == Target::kUsersFile;
  EXPECT_EQ(RunProgram(options, errors, noRoom), kStepFailed);
  const std::string option = GetParam().step ? "snapshot" : "--snapshot";
  // With no room on the disk, the registry the first start makes could not be written either.
  const std::string registry = noRoom ? "marlix: a change to the settings, favourites or typed addresses: not saved, as "
                                        "the registry file " + m_folder.File("device") +
                                            "/registry.dat cannot be written (File too large)\n"
                                      : "";
  EXPECT_EQ(errors, registry + "marlix: " + option + ": cannot write " + path + ": " + GetParam().why + "\n");
  ExpectTargetAsItWas(path, before);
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
