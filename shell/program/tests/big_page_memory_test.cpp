// A big page's trees take tens of megabytes, touched once while they are
// built: the browser keeps that memory where the system may back it with
// huge pages, as the page path does, so that building it does not cost a
// page fault per 4 KB. A region the allocator made for a thread that ended
// early in the start and then handed to the page (committed a small page at
// a time) held 30 MB of a 5 MB page's trees in small pages.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/memory/address_sanitizer.h"
#include "testing/huge_pages.h"
#include "testing/peer_process.h"
#include "testing/scoped_env.h"

namespace {

// Items of a portal page, headings, paragraphs, lists and tables, up to `size` bytes.
std::string MakeBigPage(std::size_t size) {
  std::string page =
      "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Big</title>"
      "</head><body>\n";
  for (int i = 0; page.size() < size; ++i) {
    const std::string n = std::to_string(i);
    page += "<div><h3>Section " + n + "</h3><p>Ordinary words, <b>some bold</b>, and a <a href=\"/item?n=" + n +
            "\">link " + n + "</a> with more text that wraps over lines.</p><ul><li>point " + n +
            "</li></ul><table><tr><td>" + n + ".99</td></tr></table></div>\n";
  }
  return page + "</body></html>\n";
}

// Kilobytes resident in the process's anonymous mappings that may not take
// huge pages.
long AnonymousKbInSmallPagesOnly(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  long total = 0, rss = 0;
  bool anonymous = false;
  std::string line;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first, permissions, offset, device, inode, path;
    fields >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      fields >> permissions >> offset >> device >> inode >> path;
      anonymous = path.empty();
    } else if (first == "Rss:") {
      fields >> rss;
    } else if (first == "THPeligible:") {
      int eligible = 1;
      fields >> eligible;
      if (anonymous && eligible == 0) total += rss;
    }
  }
  return total;
}

TEST(BigPageMemoryProgramTest, ABigPagesTreesLieWhereHugePagesMayBackThem) {
  if (kAddressSanitized) GTEST_SKIP() << "the sanitizer's allocator takes small pages";
  if (HugePagesMode() == "never") GTEST_SKIP() << "the system offers no huge pages";
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  const std::string root = folder + "/device";
  const std::string runtime = folder + "/runtime";
  for (const std::string& made : {root, runtime}) ASSERT_EQ(mkdir(made.c_str(), 0700), 0);
  ScopedEnv env;
  env.Set("MARLIX_ROOT", root).Set("XDG_RUNTIME_DIR", runtime);
  std::ofstream(root + "/big.xhtml", std::ios::binary) << MakeBigPage(4 << 20);

  const std::string shot = folder + "/shot.png";
  PeerProcess browser;
  ASSERT_TRUE(browser.Start(
      {MARLIX_PROGRAM, "--headless", "--input=settle 60000;snapshot " + shot + ";wait 60000;quit", "file:///big.xhtml"}))
      << browser.Error();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(shot) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(shot)) << "the page was not shown";
  const long smallOnlyKb = AnonymousKbInSmallPagesOnly(browser.Pid());
  browser.Stop();

  EXPECT_LT(smallOnlyKb, 6 * 1024) << smallOnlyKb / 1024 << " MB in small pages only";
  std::printf("%ld KB of anonymous memory in small pages only\n", smallOnlyKb);
  RemoveTree(folder);
}

}  // namespace
