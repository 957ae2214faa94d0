// A store's lock that cannot be taken for another reason than another
// program holding it is said at once with that reason, as the system words
// it: a device root mounted read-only, a folder in the lock file's place, a
// lock file of another account. So is a store that is a folder. The lock
// once said, after waiting 5 s for nothing, that another program had held
// it; a folder in a store's place was "Permission denied".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/message_box_shot.h"
#include "testing/other_account.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

enum class Blocked { kReadOnlyRoot, kFolder, kOtherAccount };

// A run that a blocked file keeps from saving. In the command, PAGE stands
// for a page that sets a lasting cookie (after FIRST set another) and SHOT
// for a picture of the screen; in the line and the message, ROOT for the device root and DATA
// for the data folder.
struct LockCase {
  const char* name;
  Blocked blocked;
  const char* file;  // below the device root (ROOT or DATA)
  std::vector<std::string> command;
  int code;
  std::string line;          // on the error output
  WideString message = u"";  // of the box the SHOT shows
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Browser(const std::string& address, std::vector<std::string> steps) {
  std::string input = "settle";
  for (const std::string& step : steps) input += ";" + step;
  return {MARLIX_PROGRAM, "--headless", "--input=" + input + ";quit", address};
}

std::vector<std::string> GeneralSettingsOk() {
  std::vector<std::string> steps = BrowserProgram::MenuSteps(6, 0);
  steps.insert(steps.end(), {"text /typed-home", "key SOFT1", "settle", "snapshot SHOT", "key ENTER", "settle"});
  return Browser("http://127.0.0.1:1/", steps);
}

const std::vector<std::string> kSettingWrite{MX_SETTING, "update/address", "http://new/"};
const std::vector<std::string> kLoad{MX_LOAD, "PAGE"};
const std::string kSettingUnsaved = "mx-setting: update/address: not saved, as ROOT/registry.lock cannot be opened";
const std::string kSettingsMessage = "The settings were not saved: ROOT/registry.lock cannot be opened";
const std::string kBrowserUnsaved = "marlix: the General settings: not saved, as ROOT/registry.lock cannot be opened";
const std::string kCookiesUnsaved = "mx-load: the cookies of this run: not saved, as DATA/";
const std::string kHistoryUnsaved = "marlix: the history of this run: not saved, as DATA/History.lock cannot be opened";

const LockCase kCases[] = {
    {"SettingOnAReadOnlyRoot", Blocked::kReadOnlyRoot, "ROOT/registry.lock", kSettingWrite, 1,
     kSettingUnsaved + " (Read-only file system)"},
    {"SettingWithAFolderAtTheLock", Blocked::kFolder, "ROOT/registry.lock", kSettingWrite, 1,
     kSettingUnsaved + " (Is a directory)"},
    {"SettingWithAnotherAccountsLock", Blocked::kOtherAccount, "ROOT/registry.lock", kSettingWrite, 1,
     kSettingUnsaved + " (Permission denied)"},
    {"GeneralSettingsOnAReadOnlyRoot", Blocked::kReadOnlyRoot, "ROOT/registry.lock", GeneralSettingsOk(), 0,
     kBrowserUnsaved + " (Read-only file system)", platform::ToWide(kSettingsMessage + " (Read-only file system).")},
    {"GeneralSettingsWithAFolderAtTheLock", Blocked::kFolder, "ROOT/registry.lock", GeneralSettingsOk(), 0,
     kBrowserUnsaved + " (Is a directory)", platform::ToWide(kSettingsMessage + " (Is a directory).")},
    {"LoadOnAReadOnlyRoot", Blocked::kReadOnlyRoot, "DATA/Cookies.lock", kLoad, 1,
     kCookiesUnsaved + "Cookies.lock cannot be opened (Read-only file system)"},
    {"LoadWithAFolderAtTheLock", Blocked::kFolder, "DATA/Cookies.lock", kLoad, 1,
     kCookiesUnsaved + "Cookies.lock cannot be opened (Is a directory)"},
    {"LoadWithAnotherAccountsLock", Blocked::kOtherAccount, "DATA/Cookies.lock", kLoad, 1,
     kCookiesUnsaved + "Cookies.lock cannot be opened (Permission denied)"},
    {"LoadWithAFolderAtTheList", Blocked::kFolder, "DATA/Cookies.lst", kLoad, 1,
     kCookiesUnsaved + "Cookies.lst cannot be read (Is a directory)"},
    {"LoadWithAFolderAtTheCacheIndex", Blocked::kFolder, "DATA/cache.idx", kLoad, 1,
     "mx-load: the cache: not used, as DATA/cache.idx cannot be read (Is a directory)"},
    {"BrowserWithAFolderAtTheHistorysLock", Blocked::kFolder, "DATA/History.lock", Browser("PAGE", {}), 0,
     kHistoryUnsaved + " (Is a directory)"},
    {"BrowserOnAReadOnlyRoot", Blocked::kReadOnlyRoot, "DATA/History.lock", Browser("PAGE", {}), 0,
     kHistoryUnsaved + " (Read-only file system)"},
};

class UntakableLockProgramTest : public ::testing::TestWithParam<LockCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("http_peer.py")})) << m_peer.Error();
    // The pictures of the screen go where the user may write.
    ASSERT_EQ(mkdir(Shots().c_str(), 0700), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(Shots().c_str(), OtherAccount::kAccount, OtherAccount::kAccount), 0);
    }
  }

  std::string Expanded(std::string text) const {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"PAGE", Page("later")},
                                      {"FIRST", Page("first")},
                                      {"SHOT", Shots() + "/shot.png"},
                                      {"ROOT", Root()},
                                      {"DATA", Root() + "/Documents and Settings/default/Veltrane/cache"}}) {
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  }
  // A page that sets a lasting cookie of that name and is kept in the cache.
  std::string Page(const std::string& cookie) const {
    return "http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/headers?h=Set-Cookie:" + cookie +
           "%3D1%3B%20Max-Age%3D3600&h=Cache-Control:max-age%3D600";
  }
  std::string Shots() const { return m_folder.File("shots"); }
  std::string Root() const { return m_folder.File("device"); }

  // The command as the user, with the device root mounted read-only for it
  // alone when asked: in a mount namespace of its own, in a user namespace
  // too where the test is not root.
  std::vector<std::string> AsUser(std::vector<std::string> command, bool readOnly) const {
    for (std::string& argument : command) argument = Expanded(argument);
    command = m_account.Command(command);
    if (readOnly) {
      const std::vector<std::string> mounted{
          "unshare",
          geteuid() == 0 ? "-m" : "-rm",
          "sh",
          "-c",
          "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
          Root()};
      command.insert(command.begin(), mounted.begin(), mounted.end());
    }
    return BrowserProgram::Bounded("120", command);
  }

  PeerProcess m_peer;
  ProgramFolder m_folder;
  OtherAccount m_account{m_folder.File("")};
};

TEST_P(UntakableLockProgramTest, IsSaidAtOnceWithItsOwnReason) {
  const LockCase& c = GetParam();
  std::string errors;
  // The stores as a run left them, then the file in the way.
  ASSERT_EQ(RunCommand(AsUser(kSettingWrite, false), "", nullptr, &errors), 0) << errors;
  ASSERT_EQ(RunCommand(AsUser(Browser("FIRST", {}), false), "", nullptr, &errors), 0) << errors;
  const std::string file = Expanded(c.file);
  switch (c.blocked) {
    case Blocked::kReadOnlyRoot: break;
    case Blocked::kFolder:
      std::filesystem::remove(file);
      ASSERT_EQ(mkdir(file.c_str(), 0700), 0) << file;
      if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), OtherAccount::kAccount, OtherAccount::kAccount), 0);
      }
      break;
    case Blocked::kOtherAccount:
      std::ofstream(file).flush();
      m_account.KeepOut(file);
      break;
  }
  const std::string registry = ReadFileText(Root() + "/registry.dat");

  EXPECT_EQ(RunCommand(AsUser(c.command, c.blocked == Blocked::kReadOnlyRoot), "", nullptr, &errors), c.code) << errors;
  const std::string line = Expanded(c.line);
  EXPECT_NE(errors.find(line + "\n"), std::string::npos) << "not said: " << line << "\nbut:\n" << errors;
  EXPECT_EQ(errors.find("has held"), std::string::npos) << errors;
  if (!c.message.empty()) {
    EXPECT_TRUE(ShowsMessageBox(Shots() + "/shot.png", platform::ToWide(Expanded(platform::ToUtf8(c.message))),
                                u"Not saved", MB_OK | MB_ICONEXCLAMATION));
  }
  if (file.ends_with("registry.lock")) {
    EXPECT_EQ(ReadFileText(Root() + "/registry.dat"), registry);
  }
  m_account.LetTheTestIn(file);
}

INSTANTIATE_TEST_SUITE_P(Reasons, UntakableLockProgramTest, ::testing::ValuesIn(kCases), NameField());

}  // namespace
