// The files the browser keeps below its device root (the cache index, the
// cookie list, the history and the registry) are written when what they
// hold changed and left alone otherwise: a first start on the start page
// leaves only the registry, a start and quit that change nothing rewrite no
// file, and a run that files a new cookie and visits a new page writes the
// list, the history and the index again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "testing/file_watch.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

constexpr const char* kDataFolder = "/Documents and Settings/default/Veltrane/cache/";
constexpr const char* kDataFiles[] = {"cache.idx", "Cookies.lst", "History.lst"};

// Cacheable pages that set a lasting cookie each.
const std::string kFirstPage = "/headers?h=Cache-Control:max-age%3D60&h=Set-Cookie:first%3D1%3B%20Max-Age%3D86400";
const std::string kSecondPage = "/headers?h=Cache-Control:max-age%3D60&h=Set-Cookie:second%3D2%3B%20Max-Age%3D86400";

class StoredFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.StartServer({Python(), PeerScript("http_peer.py")})) << m_server.Error(); }

  // A run of the browser to idle and quit, on a page of the peer when given.
  void Run(const std::string& path = "") {
    std::vector<std::string> command{MARLIX_PROGRAM, "--headless", "--input=settle;quit"};
    if (!path.empty()) command.push_back("http://127.0.0.1:" + std::to_string(m_server.Port()) + path);
    ASSERT_EQ(RunCommand(command), 0);
  }

  std::string Path(const std::string& name) const {
    return m_folder.File("device") + (name == "registry.dat" ? "/" : kDataFolder) + name;
  }
  bool Exists(const std::string& name) const {
    struct stat info {};
    return stat(Path(name).c_str(), &info) == 0;
  }
  std::string Text(const std::string& name) const { return ReadFileText(Path(name)); }

  // Watches every store's file from now on.
  void Watch() {
    m_watches.clear();
    for (const char* name : {"cache.idx", "Cookies.lst", "History.lst", "registry.dat"}) {
      m_watches[name] = std::make_unique<FileWatch>(Path(name), m_folder.File(std::string("seen-") + name));
    }
  }
  bool Replaced(const std::string& name) const { return m_watches.at(name)->Replaced(); }

 private:
  ProgramFolder m_folder;
  PeerProcess m_server;
  std::map<std::string, std::unique_ptr<FileWatch>> m_watches;
};

TEST_F(StoredFilesTest, FirstStartOnTheStartPageLeavesOnlyTheRegistry) {
  Run();
  EXPECT_TRUE(Exists("registry.dat"));
  for (const char* name : kDataFiles) EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(StoredFilesTest, OnlyWhatChangedIsWritten) {
  Run(kFirstPage);
  for (const char* name : kDataFiles) ASSERT_TRUE(Exists(name)) << name;
  EXPECT_NE(Text("Cookies.lst").find("first\t1"), std::string::npos);

  Watch();
  Run();
  for (const char* name : {"cache.idx", "Cookies.lst", "History.lst", "registry.dat"}) {
    EXPECT_FALSE(Replaced(name)) << name << " after a start and quit that change nothing";
  }

  Run(kSecondPage);
  for (const char* name : kDataFiles) EXPECT_TRUE(Replaced(name)) << name << " after a new page and cookie";
  EXPECT_NE(Text("Cookies.lst").find("second\t2"), std::string::npos);
  EXPECT_NE(Text("History.lst").find("second"), std::string::npos);

  // The page again, from the cache: the history, the index and the settings
  // (the day of the update check among them) hold it already.
  Watch();
  Run(kSecondPage);
  for (const char* name : {"cache.idx", "History.lst", "registry.dat"}) {
    EXPECT_FALSE(Replaced(name)) << name << " after the same page again";
  }
}

}  // namespace
