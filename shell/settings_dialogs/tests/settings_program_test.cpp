// The marlix program with the colour picker open over the Appearance
// dialog: the screen shows the palette, and the script's quit ends the
// program there.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/peer_process.h"
#include "testing/scoped_env.h"

namespace {

struct Png {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  unsigned at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (unsigned(rgb[i]) << 16) | (unsigned(rgb[i + 1]) << 8) | rgb[i + 2];
  }
};

bool ReadPng(const std::string& path, Png& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

TEST(SettingsProgramTest, QuitWhileThePickerIsOpenEndsTheProgram) {
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  const std::string root = folder + "/device";
  const std::string runtime = folder + "/runtime";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  ScopedEnv env;
  env.Set("MARLIX_ROOT", root).Set("XDG_RUNTIME_DIR", runtime);
  const std::string shot = folder + "/picker.png";
  // Menu > Options > Appearance; a tap on the background colour's button
  // (its dialog's top left is at 0, 24 of the screen) opens the picker;
  // Left moves it off white.
  const std::string script =
      "settle;key SOFT2;settle;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key DOWN;key RIGHT;settle;"
      "key DOWN;key DOWN;key ENTER;settle;tap 214 85;settle;key LEFT;settle;snapshot " + shot + ";quit";
  std::string output;
  EXPECT_EQ(RunCommand({MARLIX_PROGRAM, "--headless", "--input=" + script}, "", &output), 0) << output;
  Png png;
  ASSERT_TRUE(ReadPng(shot, png)) << output;
  // The picker, centred over the dialog's client area (240 x 270 below the
  // title bar): cell 38 (row 4, column 6) is selected, its ring highlighted.
  const int left = (240 - 177) / 2;
  const int top = 24 + (270 - 111) / 2;
  EXPECT_EQ(png.at(left + 6 * 22 + 11, top + 4 * 22 + 11), 0xE6E6FAu);  // 0xFAE6E6 with red low
  EXPECT_EQ(png.at(left + 5 * 22 + 11, top + 4 * 22 + 11), 0x68838Bu);
  RemoveTree(folder);
}

}  // namespace
