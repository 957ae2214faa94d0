// Making a folder path on the device: every missing folder along the path
// is made, folders that exist are no failure, and a path that cannot be
// made (a file stands where a folder must be) is reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/dialogs/shell_dialogs.h"
#include "testing/temp_device.h"

namespace {

TEST(CreateDirectoryPathTest, MakesWhatIsMissingAndReportsWhatCannotBeMade) {
  TempDevice device;
  EXPECT_TRUE(CreateDirectoryPath(u"\\My Documents\\a\\b\\c"));
  EXPECT_TRUE(std::filesystem::is_directory(device.Host("\\My Documents\\a\\b\\c")));
  // All of it there already.
  EXPECT_TRUE(CreateDirectoryPath(u"\\My Documents\\a\\b\\c"));
  EXPECT_TRUE(CreateDirectoryPath(u"\\My Documents"));

  // A file holds the first folder's name: neither it nor anything below is made.
  device.WriteHost("\\blocked", "a file");
  EXPECT_FALSE(CreateDirectoryPath(u"\\blocked\\x\\y"));
  EXPECT_FALSE(std::filesystem::exists(device.Host("\\blocked\\x")));
  EXPECT_FALSE(CreateDirectoryPath(u"\\blocked"));
  // The last folder of the path is a file.
  device.WriteHost("\\My Documents\\a\\file", "a file");
  EXPECT_FALSE(CreateDirectoryPath(u"\\My Documents\\a\\file"));
}

}  // namespace
