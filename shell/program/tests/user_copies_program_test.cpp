// A copy the user keeps beside a store (cp registry.dat registry.dat.201218)
// is the user's, whatever its name: mx-setting reading or writing a value,
// mx-load and the browser's start leave it byte for byte, in its place,
// while the temporary file that an interrupted save of the store left is
// still cleared. (Names of a dot and six letters and digits with a capital
// or a digit among them were once taken for such temporary files.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

enum class Program { kSettingRead, kSettingWrite, kLoad, kBrowserStart };

struct CopyCase {
  const char* name;
  const char* store;  // the registry at the device root, the others in the data folder
  const char* copy;   // the store's name followed by this
  Program program;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

const CopyCase kCases[] = {
    {"RegistryDatedCopyAndARead", "registry.dat", ".201218", Program::kSettingRead},
    {"RegistryCapitalisedCopyAndARead", "registry.dat", ".Backup", Program::kSettingRead},
    {"RegistryNumberedCopyAndAWrite", "registry.dat", ".bak001", Program::kSettingWrite},
    {"RegistryVersionCopyAndTheBrowser", "registry.dat", ".2026v2", Program::kBrowserStart},
    {"CookiesCapitalCopyAndALoad", "Cookies.lst", ".OLDONE", Program::kLoad},
    {"CookiesNumberedCopyAndALoad", "Cookies.lst", ".bak001", Program::kLoad},
    {"CookiesCopyAndTheBrowser", "Cookies.lst", ".OLDONE", Program::kBrowserStart},
    {"HistoryVersionCopyAndTheBrowser", "History.lst", ".2026v2", Program::kBrowserStart},
    {"CacheIndexCopyAndALoad", "cache.idx", ".bak001", Program::kLoad},
};

class UserCopyProgramTest : public ::testing::TestWithParam<CopyCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("http_peer.py")})) << m_peer.Error(); }

  // A page that sets a lasting cookie, is kept in the cache and is visited.
  std::string Page(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/headers?" + name +
           "=1&h=Cache-Control:max-age%3D600&h=Set-Cookie:" + name + "%3D1%3B%20Max-Age%3D600";
  }
  int RunProgram(Program program, std::string* errors) const {
    std::vector<std::string> command;
    switch (program) {
      case Program::kSettingRead: command = {MX_SETTING, "update/address"}; break;
      case Program::kSettingWrite: command = {MX_SETTING, "update/address", "http://new.example/"}; break;
      case Program::kLoad: command = {MX_LOAD, Page("second")}; break;
      case Program::kBrowserStart: command = {MARLIX_PROGRAM, "--headless", "--input=settle;quit", Page("second")}; break;
    }
    return RunCommand(BrowserProgram::Bounded("120", command), "", nullptr, errors);
  }
  std::string Store(const std::string& name) const {
    return m_folder.File(name == "registry.dat" ? "device/" + name
                                                : "device/Documents and Settings/default/Veltrane/cache/" + name);
  }

  PeerProcess m_peer;
  ProgramFolder m_folder;
};

TEST_P(UserCopyProgramTest, StaysByteForByteWhileAnInterruptedSaveIsCleared) {
  const CopyCase& c = GetParam();
  std::string errors;
  ASSERT_EQ(RunCommand({MX_SETTING, "update/address", "http://old.example/"}, "", nullptr, &errors), 0) << errors;
  ASSERT_EQ(
      RunCommand(BrowserProgram::Bounded("120", {MARLIX_PROGRAM, "--headless", "--input=settle;quit", Page("first")}),
                 "", nullptr, &errors),
      0)
      << errors;
  const std::string store = Store(c.store);
  const std::string text = ReadFileText(store);
  ASSERT_FALSE(text.empty()) << store;
  const std::string copy = store + c.copy;
  std::ofstream(copy, std::ios::binary) << text;
  struct stat made {};
  ASSERT_EQ(stat(copy.c_str(), &made), 0);
  // What a save that was killed before its rename leaves.
  const std::string interrupted = store + ".tmp.a1B2c3";
  std::ofstream(interrupted, std::ios::binary) << text.substr(0, text.size() / 2);

  EXPECT_EQ(RunProgram(c.program, &errors), 0) << errors;

  struct stat after {};
  ASSERT_EQ(stat(copy.c_str(), &after), 0) << copy << " was removed";
  EXPECT_EQ(after.st_ino, made.st_ino) << copy << " was replaced";
  EXPECT_EQ(ReadFileText(copy), text) << copy << " was written";
  EXPECT_NE(stat(interrupted.c_str(), &after), 0) << interrupted << " was left";
}

INSTANTIATE_TEST_SUITE_P(Copies, UserCopyProgramTest, ::testing::ValuesIn(kCases), NameField());

}  // namespace
