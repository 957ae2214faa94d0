// What every test program starts with, whatever the machine and the user's
// session hold: the fonts of fonts-dejavu-core alone, and a runtime folder,
// a device root and a home made for this run, so neither a browser the user
// has open, nor the user's own data and keys, nor another test run shares
// them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/services/data_protection.h"
#include "platform/services/single_instance.h"
#include "platform/sys/device_root.h"

namespace {

int CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
  if (type == TRUETYPE_FONTTYPE) reinterpret_cast<std::set<std::u16string>*>(lParam)->insert(font->lfFaceName);
  return 1;
}

TEST(TestMain, OnlyTheProjectsFontsAreSeen) {
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  std::set<std::u16string> families;
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontFamiliesExW(dc, &all, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
  DeleteDC(dc);
  EXPECT_EQ(families, (std::set<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif"}));
}

TEST(TestMain, TheRuntimeFolderAndDeviceRootAreThisRunsOwn) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  const std::filesystem::path run = std::filesystem::path(runtime).parent_path();
  EXPECT_EQ(run.filename().string().rfind("marlix-run-", 0), 0u) << runtime;
  struct stat info {};
  ASSERT_EQ(stat(runtime, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::UserRuntimeFolder(), std::string(runtime));
  EXPECT_EQ(std::filesystem::path(platform::DeviceRoot()).parent_path(), run);
}

// The key that protects stored passwords, and whatever a tool or peer keeps
// in a home, stay with the run: no test reaches the person's own.
TEST(TestMain, TheHomeAndItsFoldersAreThisRunsOwn) {
  const std::filesystem::path run = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")).parent_path();
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const char* folder = std::getenv(name);
    ASSERT_NE(folder, nullptr) << name;
    EXPECT_EQ(std::string(folder).rfind(run.string() + "/", 0), 0u) << name << "=" << folder;
    struct stat info {};
    EXPECT_EQ(stat(folder, &info), 0) << name;
  }
  EXPECT_EQ(platform::DataProtectionKeyFolder().rfind(run.string() + "/", 0), 0u)
      << platform::DataProtectionKeyFolder();
}

// A test's forked child that ends by calling exit (not _exit) runs the
// program's exit handlers: the run's folder is the parent's, and stays.
TEST(TestMain, AForkedChildThatExitsLeavesTheRunsFolder) {
  const std::filesystem::path runtime = std::getenv("XDG_RUNTIME_DIR");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(std::filesystem::is_directory(runtime));
}

}  // namespace
