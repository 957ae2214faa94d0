// What the browser leaves below its device root is its user's alone: a run
// against a server, on a root that others may read and under the usual
// umask or none, leaves every file it wrote (cache entries, index and lock,
// cookies, history, registry) readable by its owner only and every folder
// it made closed to others.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/scoped_env.h"
#include "testing/umask_cases.h"

namespace {

class PrivateFilesTest : public ::testing::TestWithParam<UmaskCase> {};

TEST_P(PrivateFilesTest, EverythingBelowAnOpenRootIsTheUsersAlone) {
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  const std::string root = folder + "/device";
  const std::string runtime = folder + "/runtime";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ScopedEnv env;
  env.Set("MARLIX_ROOT", root).Set("XDG_RUNTIME_DIR", runtime);
  std::optional<ScopedUmask> mask(std::in_place, GetParam().mask);

  PeerProcess server;
  ASSERT_TRUE(server.StartServer({Python(), PeerScript("http_peer.py")})) << server.Error();
  // A cacheable page that sets a lasting cookie: its entry, the cache index,
  // the cookie list and the history are written.
  const std::string deck = "http://127.0.0.1:" + std::to_string(server.Port()) +
                           "/headers?h=Cache-Control:max-age%3D60&h=Set-Cookie:kept%3D1%3B%20Max-Age%3D86400";
  EXPECT_EQ(RunCommand({MARLIX_PROGRAM, "--headless", "--input=settle;quit", deck}), 0);
  server.Stop();
  mask.reset();

  int files = 0;
  bool cacheEntry = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat info {};
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    const mode_t mode = info.st_mode & 07777;
    if (S_ISDIR(info.st_mode)) {
      EXPECT_EQ(mode, 0700u) << entry.path();
    } else {
      EXPECT_EQ(mode & 077, 0u) << entry.path() << " has mode " << std::oct << mode;
      ++files;
      cacheEntry = cacheEntry || entry.path().extension() == ".dat";
    }
  }
  for (const char* name : {"cache.idx", "cache.lock", "History.lst", "Cookies.lst"}) {
    bool found = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      found = found || entry.path().filename() == name;
    EXPECT_TRUE(found) << name;
  }
  EXPECT_TRUE(cacheEntry);
  EXPECT_GE(files, 6);
  RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, ::testing::ValuesIn(kUmaskCases), NameField());

}  // namespace
