// Files the browser keeps below its device root, grown far past any size the
// browser writes them in (a disk filled by something else, a file planted in
// a shared root): the program, bounded in memory and time, starts on a page,
// takes its quit and ends with 0, reading no more of them than a store may
// hold. An oversized registry is set aside as a damaged one is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"

namespace {

// Two gigabytes of nothing: four times the program's memory bound, and
// taking no room on the disk.
constexpr off_t kOversize = off_t{2} << 30;

struct StoreCase {
  const char* name;
  const char* path;  // below the device root
  bool setAside;     // kept beside it as a damaged file
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class OversizedStoreProgramTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(OversizedStoreProgramTest, IsNotReadWholeAndTheBrowserRuns) {
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write("deck.wml", "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"Shown\"><p>Shown</p></card></wml>");
  const std::filesystem::path store = folder.File("device") + GetParam().path;
  std::filesystem::create_directories(store.parent_path());
  const int file = open(store.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, kOversize), 0);
  close(file);

  EXPECT_EQ(RunBrowser(site.Url("/deck.wml"), {"settle", "quit"}), 0);
  EXPECT_EQ(site.RequestLines(), std::vector<std::string>{"GET /deck.wml"});
  EXPECT_EQ(std::filesystem::exists(store.string() + ".damaged"), GetParam().setAside);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, OversizedStoreProgramTest,
    ::testing::Values(StoreCase{"Registry", "/registry.dat", true},
                      StoreCase{"Cookies", "/Documents and Settings/default/Veltrane/cache/Cookies.lst", false},
                      StoreCase{"History", "/Documents and Settings/default/Veltrane/cache/History.lst", false},
                      StoreCase{"CacheIndex", "/Documents and Settings/default/Veltrane/cache/cache.idx", false}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

}  // namespace
