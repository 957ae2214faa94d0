// A key file that is no regular file - a FIFO, a folder, a socket, a device
// node - holds no program up: mx-setting storing a password and the browser
// starting on a page (its first connection saves the settings, which
// protects the passwords) each end within seconds and say that the key
// cannot be used and why, no password is stored, never in the clear, and
// the registry's lock is free for mx-setting while the browser runs. A FIFO
// with no writer held every program in its opening for good, with the
// registry's lock held by the browser; the other kinds were refused without
// a word.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/browser_program.h"
#include "testing/program_folder.h"
#include "testing/scoped_env.h"
#include "testing/temp_device.h"

namespace {

// Seconds a program may take before it counts as held up by the key.
constexpr const char* kRunBound = "15";

struct KeyCase {
  const char* name;
  const char* kind;  // as the line names it
  // Puts it in place of the key file; false when this machine cannot (a
  // device node needs root).
  std::function<bool(const std::string& path)> place;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

bool PlaceSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) ::close(socket);
  return bound && ::chmod(path.c_str(), 0600) == 0;
}

const KeyCase kKeyCases[] = {
    {"Fifo", "a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    {"Folder", "a folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }},
    {"Socket", "a socket", PlaceSocket},
    // The null device's numbers: a node that reads as nothing, made only by root.
    {"DeviceNode", "a device",
     [](const std::string& path) {
       return ::geteuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
     }},
};

class UnusableKeyTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override {
    m_env.Set("XDG_CONFIG_HOME", m_config);
    ASSERT_EQ(::mkdir(m_config.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((m_config + "/marlix").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((m_config + "/marlix/keys").c_str(), 0700), 0);
    ASSERT_TRUE(m_site.Serving());
    m_site.Write("a.wml", WmlDeck("A", "A page"));
  }

  // Puts the case's kind of file where the key file is; false when this
  // machine cannot make it (then another row stands for it).
  bool PlaceKey() const { return GetParam().place(KeyFile()); }

  // mx-setting on the test's device, bounded in time.
  int Setting(const std::vector<std::string>& arguments, std::string* errors) const {
    std::vector<std::string> command{MX_SETTING, "--root=" + m_device.Root()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(BrowserProgram::Bounded(kRunBound, command), "", nullptr, errors);
  }

  // The browser started on the site's page, bounded in time: its exit code
  // and what it said on its error output.
  int Browse(std::string* errors) const {
    return RunCommand(BrowserProgram::Bounded(kRunBound, {MARLIX_PROGRAM, "--headless",
                                                          "--input=settle 30000;wait 2000;quit", m_site.Url("/a.wml")}),
                      "", nullptr, errors);
  }

  std::string KeyFile() const { return m_config + "/marlix/keys/data-protection.key"; }
  // The line that says the key cannot be used, naming it and what it is.
  std::string UnusableLine() const {
    return "the key that protects the stored passwords cannot be used (" + KeyFile() + " is " + GetParam().kind + ")";
  }

  // The lines of registry.dat that hold a password.
  std::vector<std::string> PasswordLines() const {
    std::vector<std::string> found;
    std::istringstream lines(m_device.ReadHost("\\registry.dat"));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("net/proxy-pwd") != std::string::npos || line.find("net/gw-pwd") != std::string::npos) {
        found.push_back(line);
      }
    }
    return found;
  }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  const std::string m_config = m_device.Root() + "/config";
  ScopedEnv m_env;
  TestSite m_site;
};

TEST_P(UnusableKeyTest, MxSettingRefusesToStoreAPasswordAtOnce) {
  if (!PlaceKey()) GTEST_SKIP() << "only root makes a device node; the socket stands for it";
  std::string errors;
  EXPECT_EQ(Setting({"net/proxy-pwd", "x"}, &errors), 1) << errors;
  EXPECT_NE(errors.find("mx-setting: net/proxy-pwd is not stored: " + UnusableLine()), std::string::npos) << errors;
  EXPECT_EQ(PasswordLines(), std::vector<std::string>()) << "a password was stored";
}

TEST_P(UnusableKeyTest, BrowserStartsSaysSoAndLeavesTheRegistryFree) {
  if (!PlaceKey()) GTEST_SKIP() << "only root makes a device node; the socket stands for it";
  int code = -1;
  std::string said;
  std::thread browser([&] { code = Browse(&said); });
  // Once the page was asked for the settings were saved: another program
  // stores a setting of the device meanwhile without waiting for the lock.
  for (int i = 0; i < 200 && m_site.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string settingErrors;
  const int setting = Setting({"user/homepage_http", "http://home.example/"}, &settingErrors);
  browser.join();
  EXPECT_EQ(setting, 0) << settingErrors;
  EXPECT_EQ(settingErrors, "");
  EXPECT_EQ(code, 0) << said;
  EXPECT_FALSE(m_site.Requests().empty()) << "the browser asked for no page";
  EXPECT_NE(said.find("marlix: " + UnusableLine()), std::string::npos) << said;
  EXPECT_EQ(PasswordLines(), std::vector<std::string>()) << "a password was stored";
}

// A password stored under the key before it was replaced stays as it is
// stored: it cannot be opened, and the browser says so and why.
TEST_P(UnusableKeyTest, BrowserKeepsAStoredPassword) {
  std::string errors;
  ASSERT_EQ(Setting({"net/proxy-pwd", "stored secret"}, &errors), 0) << errors;
  const std::vector<std::string> stored = PasswordLines();
  ASSERT_FALSE(stored.empty());
  ASSERT_EQ(::unlink(KeyFile().c_str()), 0);
  if (!PlaceKey()) GTEST_SKIP() << "only root makes a device node; the socket stands for it";
  std::string said;
  EXPECT_EQ(Browse(&said), 0) << said;
  EXPECT_NE(said.find("marlix: " + UnusableLine()), std::string::npos) << said;
  EXPECT_NE(said.find("the password net/proxy-pwd stored for the connection "), std::string::npos) << said;
  EXPECT_EQ(PasswordLines(), stored) << "the stored password was written over";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
