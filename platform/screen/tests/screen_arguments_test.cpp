// Screen options from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/screen/screen_arguments.h"

using namespace platform;

namespace {

// Runs argument lists through ParseScreenArguments and checks the ScreenArguments it fills, then
// builds screens from some of them. Bad option values and unreadable script files already fail in
// parsing. A script step is kept as plain text there, so an unknown key name shows up only in
// CreateScreen.
TEST(ScreenArguments, OptionsAreTakenAndTheRestKept) {
  ScreenArguments a;
  std::string error;
  ASSERT_TRUE(ParseScreenArguments({"--landscape", "--headless", "--scale=3", "-browse=http://x/",
                                    "--input=key 1;wait 5;snapshot s.png", "--snapshot=idle.png"},
                                   a, &error));
  EXPECT_TRUE(a.options.landscape);
  EXPECT_EQ(a.choice, ScreenChoice::Headless);
  EXPECT_EQ(a.options.scale, 3);
  EXPECT_EQ(a.options.script, (std::vector<std::string>{"key 1", "wait 5", "snapshot s.png"}));
  EXPECT_EQ(a.options.idleSnapshot, "idle.png");
  EXPECT_EQ(a.rest, (std::vector<std::string>{"-browse=http://x/"}));
  auto screen = CreateScreen(a, &error);
  ASSERT_TRUE(screen) << error;
  // Landscape gives the width of 320; the scale of 3 does not enter Size().
  EXPECT_EQ(screen->Size().cx, 320);
}

TEST(ScreenArguments, ScriptFilesAndBadValues) {
  const auto path = std::filesystem::temp_directory_path() / ("marlix_script_" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so both lines are written before the
  // parser opens the file.
  std::ofstream(path) << "key DOWN\nwait 10\n";
  ScreenArguments a;
  std::string error;
  ASSERT_TRUE(ParseScreenArguments({"--script=" + path.string()}, a, &error));
  EXPECT_EQ(a.options.script.size(), 2u);
  std::filesystem::remove(path);
  for (const char* bad : {"--scale=0", "--scale=x", "--script=/nonexistent/script"}) {
    ScreenArguments b;
    EXPECT_FALSE(ParseScreenArguments({bad}, b, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  ScreenArguments c;
  ASSERT_TRUE(ParseScreenArguments({"--headless", "--input=key NOPE"}, c, &error));
  EXPECT_EQ(CreateScreen(c, &error), nullptr);
  EXPECT_EQ(error, "script line 1: unknown key 'NOPE'");
}

}  // namespace
