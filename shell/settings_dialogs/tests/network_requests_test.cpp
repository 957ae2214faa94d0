// Network settings confirmed in the dialog reach the requests the browser
// makes next: through tinyproxy, which demands the login typed in the
// dialog, and then directly once "HTTP" is chosen again.
#include <gtest/gtest.h>

#include <string>

#include "shell/settings_dialogs/network_settings_dialog.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"
#include "testing/login_proxy.h"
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
  LoginProxy proxy;
  ASSERT_TRUE(proxy.Start(m_device.Root(), "puser", "ppass")) << proxy.Error();
  ConfirmProxy(proxy.Port(), u"ppass");
  EXPECT_EQ(OpenThroughNetwork("a.wml"), "Deck A");
  EXPECT_NE(proxy.Log().find("/a.wml"), std::string::npos) << proxy.Log();

  DialogSteps steps(u"Network Settings");
  steps.Click(N::kHttpId).Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  ASSERT_TRUE(steps.Done());
  EXPECT_EQ(OpenThroughNetwork("b.wml"), "Deck B");
  EXPECT_EQ(proxy.Log().find("/b.wml"), std::string::npos) << proxy.Log();
}

// A wrong password typed in the dialog is what the proxy gets: it refuses,
// and the browser asks for a login of its own.
TEST_F(NetworkRequestsTest, WrongProxyPasswordIsRefused) {
  LoginProxy proxy;
  ASSERT_TRUE(proxy.Start(m_device.Root(), "puser", "ppass")) << proxy.Error();
  ConfirmProxy(proxy.Port(), u"wrong");
  // The browser asks for another login; none is given.
  DialogSteps login(u"Auth Dialog");
  login.Key(VK_ESCAPE);
  EXPECT_NE(OpenThroughNetwork("a.wml"), "Deck A");
  EXPECT_TRUE(login.Done());
}

}  // namespace
