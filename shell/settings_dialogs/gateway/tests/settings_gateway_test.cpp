// The WAP gateway chosen in the Network Settings dialog carries the next
// page, in both gateway modes, through Kannel on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "shell/settings_dialogs/network_settings_dialog.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"

namespace {

using N = NetworkSettingsDialog;

class SettingsGatewayTest : public PeerSuite<GatewayPeer, SettingsFrameTest> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }
  void SetUp() override {
    PeerSuite::SetUp();
    SettingsFrameTest::SetUp();
    // The gateway handles are bound to the loopback address only.
    ASSERT_EQ(m_frame->Host().SetLocalAddress(u"127.0.0.1"), 1);
  }

  // Confirms the gateway in the dialog, opens the gateway's deck and
  // answers the caption the page gives the frame.
  std::string OpenThroughGateway(bool connectionless, const std::u16string& port) {
    DialogSteps steps(u"Network Settings");
    steps.Click(N::kGatewayId);
    if (connectionless) steps.Click(N::kConnectionlessId);
    steps.Type(N::kAddressId, u"127.0.0.1").Type(N::kPortId, port).Key(VK_TSOFT1);
    Command(kCommandNetworkSettings);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(SettingsStore::Instance().GetInt(kSettingNetMode), connectionless ? 3 : 4);
    return OpenAndCaption(SuitePeer().Url("/deck.wml"));
  }
};

TEST_F(SettingsGatewayTest, ConnectionlessGatewayCarriesThePage) {
  EXPECT_EQ(OpenThroughGateway(true, u"9200"), "Gateway deck");
}

TEST_F(SettingsGatewayTest, ConnectionOrientedGatewayCarriesThePage) {
  EXPECT_EQ(OpenThroughGateway(false, u"9201"), "Gateway deck");
}

}  // namespace
