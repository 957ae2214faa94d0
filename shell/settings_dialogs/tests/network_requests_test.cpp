// Network settings confirmed in the dialog reach the requests the browser
// makes next: through tinyproxy, which demands the login typed in the
// dialog, and then directly once "HTTP" is chosen again.
#include <gtest/gtest.h>

#include <array>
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

  // Opens a deck of the peer by a name of this machine that is not local,
  // so that it goes through a proxy when one is set; answers the caption.
  std::string OpenThroughNetwork(const std::string& path) {
    m_frame->Host().OpenUrl(platform::ToWide("http://vm:" + std::to_string(SuitePeer().Port()) + "/" + path), false,
                            0);
    PumpUntil([&] { return !m_frame->Host().IsLoading() && SoftKey(0) != "Stop"; }, 10000);
    PumpFor(100);
    std::array<char16_t, 128> text{};
    GetWindowTextW(m_frame->Window(), text.data(), static_cast<int>(text.size()));
    return platform::ToUtf8(text.data());
  }
};

TEST_F(NetworkRequestsTest, ConfirmedProxyCarriesRequestsUntilHttpIsChosen) {
  const int port = FreeLocalPort();
  const std::string config = m_device.Host("\\tinyproxy.conf").string();
  const std::string log = m_device.Host("\\tinyproxy.log").string();
  std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                        << "BasicAuth puser ppass\nAllow 127.0.0.1\nLogLevel Info\nLogFile \"" << log << "\"\n"
                        << "PidFile \"" << m_device.Host("\\tinyproxy.pid").string() << "\"\n";
  PeerProcess proxy;
  ASSERT_TRUE(proxy.Start({"tinyproxy", "-d", "-c", config})) << proxy.Error();
  ASSERT_TRUE(WaitForPort(port, 5000)) << "tinyproxy did not start";

  {
    DialogSteps steps(u"Network Settings");
    steps.Click(N::kProxyId)
        .Type(N::kAddressId, u"127.0.0.1")
        .Type(N::kPortId, PortText(port))
        .Type(N::kUserId, u"puser")
        .Type(N::kPasswordId, u"ppass")
        .Key(VK_TSOFT1);
    Command(kCommandNetworkSettings);
    ASSERT_TRUE(steps.Done());
  }
  EXPECT_EQ(OpenThroughNetwork("a.wml"), "Deck A");
  EXPECT_NE(ReadFileText(log).find("/a.wml"), std::string::npos) << ReadFileText(log);

  {
    DialogSteps steps(u"Network Settings");
    steps.Click(N::kHttpId).Key(VK_TSOFT1);
    Command(kCommandNetworkSettings);
    ASSERT_TRUE(steps.Done());
  }
  EXPECT_EQ(OpenThroughNetwork("b.wml"), "Deck B");
  EXPECT_EQ(ReadFileText(log).find("/b.wml"), std::string::npos) << ReadFileText(log);
}

// A wrong password typed in the dialog is what the proxy gets: it refuses,
// and the browser asks for a login of its own.
TEST_F(NetworkRequestsTest, WrongProxyPasswordIsRefused) {
  const int port = FreeLocalPort();
  const std::string config = m_device.Host("\\tinyproxy.conf").string();
  std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                        << "BasicAuth puser ppass\nAllow 127.0.0.1\nLogLevel Info\n"
                        << "PidFile \"" << m_device.Host("\\tinyproxy.pid").string() << "\"\n";
  PeerProcess proxy;
  ASSERT_TRUE(proxy.Start({"tinyproxy", "-d", "-c", config})) << proxy.Error();
  ASSERT_TRUE(WaitForPort(port, 5000)) << "tinyproxy did not start";
  DialogSteps steps(u"Network Settings");
  steps.Click(N::kProxyId)
      .Type(N::kAddressId, u"127.0.0.1")
      .Type(N::kPortId, PortText(port))
      .Type(N::kUserId, u"puser")
      .Type(N::kPasswordId, u"wrong")
      .Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  // The browser asks for another login; none is given.
  DialogSteps login(u"Auth Dialog");
  login.Key(VK_ESCAPE);
  EXPECT_NE(OpenThroughNetwork("a.wml"), "Deck A");
  EXPECT_TRUE(login.Done());
}

}  // namespace
