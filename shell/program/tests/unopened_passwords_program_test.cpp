// Passwords stored with mx-setting under one data protection key (one
// $XDG_CONFIG_HOME) and the browser run under another, as another account,
// sudo or a container runs it: whatever the run saves (the update date on a
// first start through the proxy, the Network dialog confirmed without
// touching its password field, the General dialog, which saves every
// setting) the stored passwords stay byte for byte and open again under the
// first key. Under the second the browser and mx-setting say that they
// cannot be opened with that key; a password typed in the Network dialog
// replaces the kept one, and a plain-text one of an earlier version is
// protected at the next save.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/registry.h"
#include "shell/connection/connection_link.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/login_proxy.h"
#include "testing/scoped_env.h"

namespace {

constexpr const char* kProxyPassword = "ppass";
constexpr const char* kGatewayPassword = "gw secret";
// Menu > Options is the seventh entry of the frame's menu.
constexpr int kOptionsEntry = 6;
constexpr int kGeneralEntry = 0;
constexpr int kNetworkEntry = 1;

std::vector<std::string> Join(std::vector<std::string> steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Opens a settings dialog, takes the keys and confirms it with OK.
std::vector<std::string> ConfirmedDialog(int entry, const std::vector<std::string>& keys = {}) {
  return Join(Join(BrowserProgram::MenuSteps(kOptionsEntry, entry), keys), {"key SOFT1"});
}

class UnopenedPasswordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_proxy.Start(m_device.Root(), "puser", kProxyPassword)) << m_proxy.Error();
    for (const std::vector<std::string>& setting :
         {std::vector<std::string>{"net/mode", "--number", "1"}, {"net/proxy-host", "127.0.0.1"},
          {"net/proxy-port", "--number", std::to_string(m_proxy.Port())}, {"net/proxy-usr", "puser"},
          {"net/proxy-pwd", kProxyPassword}, {"net/gw-pwd", kGatewayPassword}}) {
      ASSERT_EQ(Setting(m_first, setting), 0) << setting.front();
    }
    m_stored = PasswordLines();
    ASSERT_EQ(m_stored.size(), 2u) << ReadFileText(RegistryFile());
  }

  // mx-setting on the test's device under the key of that configuration
  // folder: its exit code, what it printed and what it said on its error output.
  int Setting(const std::string& config, std::vector<std::string> arguments, std::string* output = nullptr,
              std::string* errors = nullptr) const {
    ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config);
    arguments.insert(arguments.begin(), {MX_SETTING, "--root=" + m_device.Root()});
    return RunCommand(arguments, "", output, errors);
  }
  std::string Read(const std::string& config, const std::string& name) const {
    std::string output;
    std::string errors;
    EXPECT_EQ(Setting(config, {name}, &output, &errors), 0) << name << ": " << errors;
    return output;
  }

  // One run of the browser under the key of that configuration folder,
  // taking the steps once it is idle and quitting; what it said on its
  // error output.
  std::string Browse(const std::string& config, const std::vector<std::string>& steps,
                     const std::vector<std::string>& arguments = {}) const {
    ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config);
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    std::string output;
    std::string errors;
    EXPECT_EQ(browser.Run(Join(Join({"settle"}, steps), {"settle", "quit"}), arguments, &output, "", &errors), 0)
        << output << errors;
    return errors;
  }

  // The line that names the password and says it does not open with the
  // key of that configuration folder.
  static bool SaysUnopened(const std::string& said, const std::string& name, const std::string& config) {
    const std::string password = "the password " + name + " stored for the connection ";
    const std::string key = "cannot be opened with this key (" + config + "/marlix/keys/data-protection.key)";
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(password) != std::string::npos && line.find(key) != std::string::npos) return true;
    }
    return false;
  }

  std::string RegistryFile() const { return m_device.Root() + "/registry.dat"; }
  // The lines of registry.dat that hold the passwords, as stored.
  std::vector<std::string> PasswordLines() const {
    std::vector<std::string> found;
    std::istringstream lines(ReadFileText(RegistryFile()));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("net/proxy-pwd") != std::string::npos || line.find("net/gw-pwd") != std::string::npos) {
        found.push_back(line);
      }
    }
    return found;
  }

  // Both passwords open whole under the first key.
  void ExpectKeptForTheFirstKey() const {
    EXPECT_EQ(PasswordLines(), m_stored) << "the stored passwords were written over";
    EXPECT_EQ(Read(m_first, "net/proxy-pwd"), std::string(kProxyPassword) + "\n");
    EXPECT_EQ(Read(m_first, "net/gw-pwd"), std::string(kGatewayPassword) + "\n");
  }

  TempDevice m_device;
  const std::string m_first = m_device.Root() + "/first-config";
  const std::string m_second = m_device.Root() + "/second-config";
  LoginProxy m_proxy;
  std::vector<std::string> m_stored;
};

// What a run under the second key does before it quits.
struct SecondRun {
  const char* name;
  std::vector<std::string> steps;
  const char* address;  // opened at start, through the proxy; none: the start page
};

class SecondKeyRunTest : public UnopenedPasswordsTest, public ::testing::WithParamInterface<SecondRun> {};

TEST_P(SecondKeyRunTest, KeepsThePasswordsAndSaysTheyDoNotOpen) {
  const SecondRun& run = GetParam();
  std::vector<std::string> arguments;
  if (run.address != nullptr) arguments.push_back(run.address);
  const std::string said = Browse(m_second, run.steps, arguments);
  if (run.address != nullptr) {
    EXPECT_NE(m_proxy.Log().find(run.address), std::string::npos) << m_proxy.Log();
  }
  EXPECT_TRUE(SaysUnopened(said, "net/proxy-pwd", m_second)) << said;
  EXPECT_TRUE(SaysUnopened(said, "net/gw-pwd", m_second)) << said;
  ExpectKeptForTheFirstKey();

  // Under the second key they are no empty passwords.
  for (const char* name : {"net/proxy-pwd", "net/gw-pwd"}) {
    std::string output;
    std::string errors;
    EXPECT_EQ(Setting(m_second, {name}, &output, &errors), 1) << name;
    EXPECT_EQ(output, "") << name;
    EXPECT_TRUE(SaysUnopened(errors, name, m_second)) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SecondKeyRunTest,
    ::testing::Values(
        // A first start saves the update date; its page goes to the proxy,
        // which refuses it without the password.
        SecondRun{"PageThroughTheProxy", {}, "http://marlix.invalid/a.wml"},
        SecondRun{"NetworkDialogConfirmed", ConfirmedDialog(kNetworkEntry), nullptr},
        SecondRun{"GeneralDialogConfirmed", ConfirmedDialog(kGeneralEntry), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A password typed in the Network dialog replaces the kept one; the other
// stays as it is stored.
TEST_F(UnopenedPasswordsTest, PasswordTypedInTheDialogReplacesTheKeptOne) {
  // Down from the destination: HTTP, HTTP Proxy, WAP Gateway, then (past
  // "Connection less", off for a proxy) address, port, user and password.
  std::vector<std::string> keys(7, "key DOWN");
  keys.push_back("text typed");
  Browse(m_second, ConfirmedDialog(kNetworkEntry, keys));
  EXPECT_EQ(Read(m_second, "net/proxy-pwd"), "typed\n");
  std::string errors;
  EXPECT_EQ(Setting(m_first, {"net/proxy-pwd"}, nullptr, &errors), 1);
  EXPECT_TRUE(SaysUnopened(errors, "net/proxy-pwd", m_first)) << errors;
  EXPECT_EQ(Read(m_first, "net/gw-pwd"), std::string(kGatewayPassword) + "\n");
}

// A password an earlier version kept as plain text is read under any key
// and stored protected at the next save, under the key of that run.
TEST_F(UnopenedPasswordsTest, PlainTextPasswordIsProtectedAtTheNextSave) {
  platform::ReloadRegistry();
  RegistryStore registry;
  DestinationList destinations;
  EnumerateDestinations(destinations);
  const WideString subkey = WideString(kSettingsSubkey) + u"\\" + ChooseDestination(registry, destinations);
  ASSERT_EQ(registry.WriteString(subkey, u"net/proxy-pwd", u"plain secret", true), ERROR_SUCCESS);
  EXPECT_EQ(Read(m_first, "net/proxy-pwd"), "plain secret\n");

  Browse(m_second, ConfirmedDialog(kGeneralEntry));
  platform::ReloadRegistry();
  DWORD type = REG_NONE;
  std::string bytes;
  ASSERT_EQ(registry.ReadRaw(subkey, u"net/proxy-pwd", type, bytes, 4096), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(Read(m_second, "net/proxy-pwd"), "plain secret\n");
  EXPECT_EQ(Read(m_first, "net/gw-pwd"), std::string(kGatewayPassword) + "\n");
}

}  // namespace
