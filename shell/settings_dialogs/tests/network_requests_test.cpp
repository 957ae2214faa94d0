// Network settings confirmed in the dialog reach the requests the browser
// makes next: through tinyproxy, which demands the login typed in the
// dialog, and then directly once "HTTP" is chosen again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/settings_dialogs/network_settings_dialog.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"
#include "testing/peer_suite.h"

namespace {

using N = NetworkSettingsDialog;

std::u16string PortText(int port) {
  const std::string text = std::to_string(port);
  return std::u16string(text.begin(), text.end());
}

class NetworkRequestsTest : public PeerSuite<PeerProcess, SettingsFrameTest> {
 protected:
  static void SetUpTestSuite() {
    StartSuitePeer([](PeerProcess& peer) {
      return peer.StartServer({Python(), PeerScript("controller_peer.py"),
                               std::string(MARLIX_SOURCE_DIR) + "/shell/frame/tests/fixtures"});
    });
  }
  void SetUp() override {
    PeerSuite::SetUp();
    SettingsFrameTest::SetUp();
  }

  // A deck of the peer by a name of this machine that is not local, so
  // that it goes through a proxy when one is set; the page's title.
  std::string OpenThroughNetwork(const std::string& path) {
    return OpenAndCaption("http://vm:" + std::to_string(SuitePeer().Port()) + "/" + path);
  }

  // Starts tinyproxy on a free port, demanding the login puser/ppass;
  // answers the port, 0 when it did not come up.
  int StartProxy(PeerProcess& proxy, const std::string& log) {
    const int port = FreeLocalPort();
    const std::string config = m_device.Host("\\tinyproxy.conf").string();
    std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                          << "BasicAuth puser ppass\nAllow 127.0.0.1\nLogLevel Info\nLogFile \"" << log << "\"\n"
                          << "PidFile \"" << m_device.Host("\\tinyproxy.pid").string() << "\"\n";
    EXPECT_TRUE(proxy.Start({"tinyproxy", "-d", "-c", config})) << proxy.Error();
    return WaitForPort(port, 5000) ? port : 0;
  }

  // Confirms the proxy with that password in the dialog.
  void ConfirmProxy(int port, const std::u16string& password) {
    DialogSteps steps(u"Network Settings");
    steps.Click(N::kProxyId)
        .Type(N::kAddressId, u"127.0.0.1")
        .Type(N::kPortId, PortText(port))
        .Type(N::kUserId, u"puser")
        .Type(N::kPasswordId, password)
        .Key(VK_TSOFT1);
    Command(kCommandNetworkSettings);
    EXPECT_TRUE(steps.Done());
  }
};

TEST_F(NetworkRequestsTest, ConfirmedProxyCarriesRequestsUntilHttpIsChosen) {
  const std::string log = m_device.Host("\\tinyproxy.log").string();
  PeerProcess proxy;
  const int port = StartProxy(proxy, log);
  ASSERT_NE(port, 0) << "tinyproxy did not start";
  ConfirmProxy(port, u"ppass");
  EXPECT_EQ(OpenThroughNetwork("a.wml"), "Deck A");
  EXPECT_NE(ReadFileText(log).find("/a.wml"), std::string::npos) << ReadFileText(log);

  DialogSteps steps(u"Network Settings");
  steps.Click(N::kHttpId).Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  ASSERT_TRUE(steps.Done());
  EXPECT_EQ(OpenThroughNetwork("b.wml"), "Deck B");
  EXPECT_EQ(ReadFileText(log).find("/b.wml"), std::string::npos) << ReadFileText(log);
}

// A wrong password typed in the dialog is what the proxy gets: it refuses,
// and the browser asks for a login of its own.
TEST_F(NetworkRequestsTest, WrongProxyPasswordIsRefused) {
  PeerProcess proxy;
  const int port = StartProxy(proxy, m_device.Host("\\tinyproxy.log").string());
  ASSERT_NE(port, 0) << "tinyproxy did not start";
  ConfirmProxy(port, u"wrong");
  // The browser asks for another login; none is given.
  DialogSteps login(u"Auth Dialog");
  login.Key(VK_ESCAPE);
  EXPECT_NE(OpenThroughNetwork("a.wml"), "Deck A");
  EXPECT_TRUE(login.Done());
}

}  // namespace
