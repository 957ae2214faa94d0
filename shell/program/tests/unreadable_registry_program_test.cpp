// A registry file that is there and cannot be read is not an empty one. It
// is another account's (written by a run as root with the user's HOME, or
// from a container with other ids), or a folder stands in its place. The
// test's user is root without the rights that pass over file modes when
// the test runs as root (the file is then another id's, mode 0600), else
// the file's own user, who cannot read it at mode 000. mx-setting reading
// a value or changing one ends with 1 and the line that names the file and
// why (not "is not set", not 0), and the browser started on it says so once,
// works on, and says of each change the user confirms that it was not
// saved; the file is left as it was, byte for byte, never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "shell/dialogs/location_dialog.h"
#include "shell/favourites/favorite_list.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

namespace {

// How the file cannot be read.
struct Unreadable {
  const char* name;
  bool folder;         // a folder in the file's place, else a file of another account
  const char* reason;  // the system's words
};

const Unreadable kUnreadable[] = {
    {"AnotherAccount", false, "Permission denied"},
    {"Folder", true, "Is a directory"},
};

// The browser from its start page: a favourite added, the General settings
// confirmed with a home page typed, an address confirmed in Enter Location;
// each message that follows answered.
std::vector<std::string> BrowserCommand() {
  std::vector<std::string> steps{"settle"};
  auto add = [&steps](const std::vector<std::string>& more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add(BrowserProgram::MenuSteps(0));
  add({"key SOFT2", "settle", "key ENTER", "settle", "text Kept", "key SOFT1", "settle", "key ENTER", "settle",
       "key BACK", "settle"});
  add(BrowserProgram::MenuSteps(6, 0));
  add({"text /typed-home", "key SOFT1", "settle", "key ENTER", "settle"});
  add(BrowserProgram::MenuSteps(1));
  add({"text http://127.0.0.1:1/typed", "key SOFT1", "settle", "quit"});
  std::string input;
  for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
  return {MARLIX_PROGRAM, "--headless", "--input=" + input, "http://127.0.0.1:1/"};
}

// A program run on the device, and what it ends with.
struct Run {
  const char* name;
  std::vector<std::string> command;
  int code;
  // What it says was not saved, each followed by ": not saved, as " and why.
  std::vector<std::string> unsaved;
  std::string program = "mx-setting";
};

const Run kRuns[] = {
    {"ReadValue", {MX_SETTING, "user/homepage_wap"}, 1, {}},
    {"ReadNetworkValue", {MX_SETTING, "net/gw-host"}, 1, {}},
    {"ChangeValue", {MX_SETTING, "logwps", "--number", "1"}, 1, {"logwps"}},
    {"ChangeNetworkValue", {MX_SETTING, "net/proxy-host", "proxy.example"}, 1, {"net/proxy-host"}},
    {"Browser", BrowserCommand(), 0, {"a change to the favourites", "the General settings", "the typed addresses"},
     "marlix"},
};

void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }
void PrintTo(const Run& c, std::ostream* out) { *out << c.name; }

using Case = std::tuple<Unreadable, Run>;

class UnreadableRegistryProgramTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    RegistryStore registry;
    ASSERT_EQ(registry.WriteString(kSettingsSubkey, u"user/homepage_wap", u"http://home.example/", true), 0);
    ASSERT_EQ(registry.WriteString(FavoriteList::kSubkey, u"News", u"News\nhttp://news.example/\n7", true), 0);
    ASSERT_EQ(registry.WriteString(LocationDialog::kHistorySubkey, u"0", u"http://typed.example/", true), 0);
    ASSERT_EQ(RunCommand({MX_SETTING, "net/gw-host", "gateway.example"}), 0);
    m_before = ReadFileText(Registry());
    ASSERT_FALSE(m_before.empty());
  }

  std::string Registry() const { return m_device.Root() + "/registry.dat"; }

  // The file made unreadable as the case has it: `inode` says which it is.
  void Spoil(const Unreadable& how, ino_t& inode) {
    if (how.folder) {
      ASSERT_TRUE(std::filesystem::remove(Registry()));
      ASSERT_TRUE(std::filesystem::create_directory(Registry()));
      m_device.WriteHost("registry.dat/kept", m_before);
    } else if (geteuid() == 0) {
      ASSERT_EQ(chown(Registry().c_str(), kAnotherAccount, kAnotherAccount), 0);
    } else {
      ASSERT_EQ(chmod(Registry().c_str(), 0), 0);
    }
    struct stat info {};
    ASSERT_EQ(lstat(Registry().c_str(), &info), 0);
    inode = info.st_ino;
  }

  // The file as its owner can read it again.
  void Mend(const Unreadable& how) {
    if (how.folder) return;
    if (geteuid() == 0) {
      EXPECT_EQ(chown(Registry().c_str(), 0, 0), 0);
    } else {
      EXPECT_EQ(chmod(Registry().c_str(), 0600), 0);
    }
  }

  // The command run as the test's user: as root, without the rights that pass over file modes.
  static std::vector<std::string> AsTheUser(const std::vector<std::string>& command) {
    std::vector<std::string> run;
    if (geteuid() == 0) run = {"setpriv", "--bounding-set=-all", "--inh-caps=-all", "--"};
    run.insert(run.end(), command.begin(), command.end());
    return BrowserProgram::Bounded("120", run);
  }

  static constexpr uid_t kAnotherAccount = 65534;
  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  std::string m_before;
};

TEST_P(UnreadableRegistryProgramTest, IsLeftAsItIsAndSaidSo) {
  const auto& [how, run] = GetParam();
  ino_t inode = 0;
  Spoil(how, inode);
  std::string errors;
  EXPECT_EQ(RunCommand(AsTheUser(run.command), "", nullptr, &errors), run.code) << errors;

  const std::string unreadable = "the registry file " + Registry() + " cannot be read (" + how.reason + ")";
  const std::string said = run.program + ": " + unreadable +
                           ": it is left as it is, and nothing is saved into it while it cannot be read\n";
  EXPECT_NE(errors.find(said), std::string::npos) << errors;
  EXPECT_EQ(errors.find(said), errors.rfind(said)) << "said more than once: " << errors;
  EXPECT_EQ(errors.find("is not set"), std::string::npos) << errors;
  for (const std::string& what : run.unsaved) {
    EXPECT_NE(errors.find(run.program + ": " + what + ": not saved, as " + unreadable + "\n"), std::string::npos)
        << what << " in " << errors;
  }

  struct stat info {};
  ASSERT_EQ(lstat(Registry().c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, inode) << "the file was replaced";
  EXPECT_EQ(S_ISDIR(info.st_mode), how.folder);
  EXPECT_FALSE(std::filesystem::exists(Registry() + ".damaged"));
  Mend(how);
  EXPECT_EQ(ReadFileText(how.folder ? Registry() + "/kept" : Registry()), m_before);
}

INSTANTIATE_TEST_SUITE_P(Runs, UnreadableRegistryProgramTest,
                         ::testing::Combine(::testing::ValuesIn(kUnreadable), ::testing::ValuesIn(kRuns)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return CaseName(std::get<0>(info.param).name, std::get<1>(info.param).name);
                         });

}  // namespace
