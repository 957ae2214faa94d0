// A change that does not reach the registry file is not said as saved. The
// disk is full for the registry alone: it holds many favourites, more than
// the room a file may take (the size limit of the run, with SIGXFSZ
// ignored), while the pictures of the screen a run writes fit. mx-setting
// ends with 1 and a line that names what was not saved, the file and why;
// the browser says so on its error output, and in a message where a
// dialog's OK or a change in Favorites could not be saved. The file is as
// it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/favourites/favorite_list.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/message_box_shot.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

namespace {

// The room a file may take: far more than a picture of the screen, far
// less than the registry.
constexpr int kRoom = 256 * 1024;
constexpr int kFavourites = 200;

// A run on the full disk: the command ("SHOT" a picture of the screen the
// browser writes), what it says was not saved and the message it shows.
struct Case {
  const char* name;
  std::vector<std::string> command;
  int code;
  std::string unsaved;  // followed by ": not saved, as " and why
  std::string program = "mx-setting";
  WideString message = u"";  // with ": " and why after it
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Browser(std::vector<std::string> steps) {
  std::string input = "settle";
  for (const std::string& step : steps) input += ";" + step;
  return {MARLIX_PROGRAM, "--headless", "--input=" + input + ";quit", "http://127.0.0.1:1/"};
}

// The steps that open a menu entry, then `more`.
std::vector<std::string> Menu(int down, int subDown, std::vector<std::string> more) {
  std::vector<std::string> steps = BrowserProgram::MenuSteps(down, subDown);
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

const Case kCases[] = {
    {"SettingText", {MX_SETTING, "update/address", "http://new.example/"}, 1, "update/address"},
    {"SettingNumber", {MX_SETTING, "logwps", "--number", "1"}, 1, "logwps"},
    {"NetworkValue", {MX_SETTING, "net/gw-host", "new.example"}, 1, "net/gw-host"},
    {"TypedAddress", Browser(Menu(1, -1, {"text http://127.0.0.1:1/typed", "key SOFT1", "settle"})), 0,
     "the typed addresses", "marlix"},
    {"GeneralSettings",
     Browser(Menu(6, 0, {"text /typed-home", "key SOFT1", "settle", "snapshot SHOT", "key ENTER", "settle"})), 0,
     "the General settings", "marlix", u"The settings were not saved"},
    {"NewFavourite",
     Browser(Menu(0, -1,
                  {"key SOFT2", "settle", "key ENTER", "settle", "text Fresh", "key SOFT1", "settle", "snapshot SHOT",
                   "key ENTER", "settle", "key BACK", "settle"})),
     0, "a change to the favourites", "marlix", u"The change to the favourites was not saved"},
};

class UnsavedRegistryProgramTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    RegistryStore registry;
    ASSERT_EQ(registry.WriteString(kSettingsSubkey, u"update/address", u"http://old.example/", true), 0);
    ASSERT_EQ(RunCommand({MX_SETTING, "net/gw-host", "old.example"}), 0);
    const platform::RegistryUpdate update;
    for (int i = 0; i < kFavourites; ++i) {
      Favorite favourite{u"Site " + platform::ToWide(std::to_string(i)),
                         u"http://127.0.0.1:1/" + WideString(1000, u'a'), 0};
      ASSERT_EQ(registry.WriteString(FavoriteList::kSubkey, favourite.name, favourite.Format(), true), 0);
    }
  }

  std::string Registry() const { return m_device.Root() + "/registry.dat"; }

  // The command with no room on the disk for a file larger than kRoom.
  static std::vector<std::string> Full(const std::vector<std::string>& command) {
    std::vector<std::string> run{"sh", "-c", "trap '' XFSZ && exec prlimit --fsize=" + std::to_string(kRoom) +
                                                 " -- \"$@\"",
                                 "sh"};
    run.insert(run.end(), command.begin(), command.end());
    return BrowserProgram::Bounded("120", run);
  }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
};

TEST_P(UnsavedRegistryProgramTest, EndsInALineAndAMessage) {
  const Case& c = GetParam();
  const std::string before = ReadFileText(Registry());
  ASSERT_GT(before.size(), std::size_t(kRoom) * 2);
  const std::string shot = m_folder.File("shot.png");
  std::vector<std::string> command = c.command;
  for (std::string& argument : command) {
    if (argument.find("SHOT") != std::string::npos) argument.replace(argument.find("SHOT"), 4, shot);
  }
  std::string errors;
  EXPECT_EQ(RunCommand(Full(command), "", nullptr, &errors), c.code) << errors;

  const std::string why = "the registry file " + Registry() + " cannot be written (File too large)";
  EXPECT_NE(errors.find(c.program + ": " + c.unsaved + ": not saved, as " + why + "\n"), std::string::npos)
      << errors;
  if (!c.message.empty()) {
    EXPECT_TRUE(ShowsMessageBox(shot, c.message + u": " + platform::ToWide(why) + u".", u"Not saved",
                                MB_OK | MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(ReadFileText(Registry()), before);
}

INSTANTIATE_TEST_SUITE_P(Changes, UnsavedRegistryProgramTest, ::testing::ValuesIn(kCases), NameField());

}  // namespace
