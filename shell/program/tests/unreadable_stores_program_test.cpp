// A store of the device root that another account wrote (a run as root on
// the user's device root leaves it root's, mode 0600) cannot be read by the
// user's browser. It is another's to keep: the browser leaves it byte for
// byte, says which file it cannot read and why, and works on without
// saving that store, while the others take what the run changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/browser_program.h"
#include "testing/other_account.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

constexpr const char* kDataFolder = "device/Documents and Settings/default/Veltrane/cache/";

struct StoreCase {
  const char* name;
  const char* file;
  const char* consequence;  // what the browser says comes of it
  const char* kept;         // what the second run leaves in the file when it can
};

const StoreCase kCases[] = {
    {"Cookies", "Cookies.lst", "the cookies of this run: not saved", "\tsecond\t1\n"},
    {"History", "History.lst", "the history of this run: not saved", "second=1"},
    {"CacheIndex", "cache.idx", "the cache: not used", "second=1"},
};

class UnreadableStoreProgramTest : public ::testing::TestWithParam<StoreCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("http_peer.py")})) << m_peer.Error(); }

  // A page that sets a lasting cookie named `name`, is kept in the cache
  // and is visited.
  std::string Page(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/headers?" + name +
           "=1&h=Cache-Control:max-age%3D600&h=Set-Cookie:" + name + "%3D1%3B%20Max-Age%3D600";
  }
  // The browser on the page, as the user; its exit code and error output.
  int Browse(const std::string& url, std::string* errors) const {
    const std::vector<std::string> command =
        m_account.Command({MARLIX_PROGRAM, "--headless", "--input=settle;quit", url});
    return RunCommand(BrowserProgram::Bounded("120", command), "", nullptr, errors);
  }
  std::string Data(const std::string& name) const { return m_folder.File(kDataFolder + name); }

  PeerProcess m_peer;
  ProgramFolder m_folder;
  OtherAccount m_account{m_folder.File("")};
};

TEST_P(UnreadableStoreProgramTest, IsLeftAsItIsAndTheBrowserWorksOn) {
  const StoreCase& c = GetParam();
  std::string errors;
  ASSERT_EQ(Browse(Page("first"), &errors), 0) << errors;
  const std::string store = Data(c.file);
  const std::string before = ReadFileText(store);
  ASSERT_FALSE(before.empty()) << store;
  struct stat made {};
  ASSERT_EQ(stat(store.c_str(), &made), 0);
  m_account.KeepOut(store);

  EXPECT_EQ(Browse(Page("second"), &errors), 0) << errors;
  EXPECT_NE(
      errors.find(std::string("marlix: ") + c.consequence + ", as " + store + " cannot be read (Permission denied)\n"),
      std::string::npos)
      << errors;

  m_account.LetTheTestIn(store);
  struct stat after {};
  ASSERT_EQ(stat(store.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, made.st_ino) << "replaced";
  EXPECT_EQ(ReadFileText(store), before) << "written over";
  for (const StoreCase& other : kCases) {
    if (other.file == c.file) continue;
    const std::string text = ReadFileText(Data(other.file));
    EXPECT_NE(text.find(other.kept), std::string::npos) << other.file << " lost the run: " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, UnreadableStoreProgramTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
