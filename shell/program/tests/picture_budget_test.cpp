// A page of many large pictures whose files are small (forty 4000 x 4000
// PNGs of a few kilobytes each, made by netpbm) keeps the browser within
// its page's picture budget: every picture is fetched, those past the
// budget show their alternative text, and the program's peak memory stays
// under 1 GB where decoding them all would take 2.5 GB.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/memory/address_sanitizer.h"
#include "testing/peer_process.h"
#include "testing/request_log.h"
#include "testing/scoped_env.h"

namespace {

constexpr int kPictures = 40;

TEST(PictureBudgetProgramTest, APageOfHugePicturesStaysUnderAGigabyte) {
  if (kAddressSanitized) GTEST_SKIP() << "the sanitizer's shadow memory is no measure of the program's";
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  const std::string site = folder + "/site";
  const std::string root = folder + "/device";
  const std::string runtime = folder + "/runtime";
  for (const std::string& made : {site, root, runtime}) ASSERT_EQ(mkdir(made.c_str(), 0700), 0);
  ScopedEnv env;
  env.Set("MARLIX_ROOT", root).Set("XDG_RUNTIME_DIR", runtime);

  ASSERT_EQ(std::system(("ppmmake rgb:30/60/90 4000 4000 | pnmtopng > '" + site + "/big.png'").c_str()), 0);
  std::ofstream page(site + "/page.xhtml");
  page << "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Pictures</title>"
          "</head><body><p>";
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    std::filesystem::copy_file(site + "/big.png", site + "/" + name);
    page << "<img src=\"" + name + "\" alt=\"picture " + std::to_string(i) + "\"/>";
  }
  page << "</p></body></html>\n";
  page.close();

  const std::string log = folder + "/requests.log";
  PeerProcess server;
  ASSERT_TRUE(server.StartServer({Python(), PeerScript("tasks_peer.py"), site, log})) << server.Error();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.xhtml";
  EXPECT_EQ(RunCommand({MARLIX_PROGRAM, "--headless", "--input=settle 120000;quit", url}), 0);
  struct rusage usage {};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  server.Stop();

  int pictures = 0;
  for (const ServerRequest& request : ReadRequestLog(log)) pictures += request.path.ends_with(".png") ? 1 : 0;
  EXPECT_EQ(pictures, kPictures);
  // ru_maxrss is in kilobytes: the largest child this test waited for.
  EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "peak " << usage.ru_maxrss / 1024 << " MB";
  std::printf("peak memory %ld MB\n", usage.ru_maxrss / 1024);
  RemoveTree(folder);
}

}  // namespace
