// The WAP gateway chosen in the Network Settings dialog carries the next
// page, in both gateway modes, through Kannel on a loopback address of its
// own; and in the program, a gateway set with the keypad alone carries the
// page a link leads to. mx-setting reads the network values the dialog
// stored, and a gateway set with mx-setting carries the program's page
// through Kannel.
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/registry.h"
#include "shell/settings_dialogs/network_settings_dialog.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"
#include "testing/browser_program.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"
#include "testing/snapshot_pixels.h"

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
    const std::string& host = SuitePeer().Host();
    steps.Type(N::kAddressId, std::u16string(host.begin(), host.end())).Type(N::kPortId, port).Key(VK_TSOFT1);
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

class KeypadGatewayTest : public PeerSuite<GatewayPeer> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }

  // The program's title bar over a deck of its own with that title.
  std::vector<std::uint32_t> TitleBarOf(const std::string& title) {
    TempDevice device;
    device.WriteHost("\\deck.wml", "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"" + title +
                                      "\"><p>" + title + "</p></card></wml>");
    BrowserProgram browser(MARLIX_PROGRAM, device);
    const std::string shot = device.Root() + "/title.png";
    EXPECT_EQ(browser.Run({"settle", "snapshot " + shot, "quit"}, {"file:///deck.wml"}), 0);
    platform::Picture picture;
    if (!ReadSnapshot(shot, picture)) return {};
    return SnapshotRegion(picture, RECT{0, 0, 240, 24});
  }
};

// Menu > Options > Network, then only keys: Down past the destination list
// and the ways to "WAP Gateway", the action key on it and on "Connection
// less", Down to the address, typed, OK. The gateway's port follows the
// connectionless way, and the link on the page then comes through Kannel.
TEST_F(KeypadGatewayTest, GatewaySetWithTheKeypadCarriesThePage) {
  const std::vector<std::uint32_t> expected = TitleBarOf("Gateway deck");
  ASSERT_FALSE(expected.empty());
  TempDevice device;
  device.WriteHost("\\start.wml", "<?xml version=\"1.0\"?><wml><card id=\"s\" title=\"Start\"><p><a href=\"" +
                                       SuitePeer().Url("/deck.wml") + "\">Deck</a></p></card></wml>");
  BrowserProgram browser(MARLIX_PROGRAM, device);
  const std::string shot = device.Root() + "/deck.png";
  std::vector<std::string> steps{"settle"};
  const std::vector<std::string> menu = BrowserProgram::MenuSteps(6, 1);
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.insert(steps.end(), {"key DOWN", "key DOWN", "key DOWN", "key ENTER", "key DOWN", "key ENTER", "key DOWN",
                             "text " + SuitePeer().Host(), "key SOFT1", "settle", "key DOWN", "key ENTER",
                             "settle 60000", "snapshot " + shot, "quit"});
  std::string output;
  EXPECT_EQ(browser.Run(steps, {"file:///start.wml"}, &output), 0) << output;

  platform::ReloadRegistry();
  RegistryStore registry;
  WideString destination;
  ASSERT_EQ(registry.ReadString(kSettingsSubkey, u"net/net", destination, 64), ERROR_SUCCESS);
  const WideString subkey = WideString(kSettingsSubkey) + u"\\" + destination;
  WideString host;
  DWORD mode = 0;
  DWORD port = 0;
  EXPECT_EQ(registry.ReadValue(subkey, u"net/mode", mode), ERROR_SUCCESS);
  EXPECT_EQ(registry.ReadValue(subkey, u"net/gw-port", port), ERROR_SUCCESS);
  EXPECT_EQ(registry.ReadString(subkey, u"net/gw-host", host, 64), ERROR_SUCCESS);
  EXPECT_EQ(mode, 3u);
  EXPECT_EQ(port, 9200u);
  EXPECT_EQ(platform::ToUtf8(host), SuitePeer().Host());

  platform::Picture picture;
  ASSERT_TRUE(ReadSnapshot(shot, picture)) << output;
  EXPECT_EQ(SnapshotRegion(picture, RECT{0, 0, 240, 24}), expected) << "the gateway's deck is not shown";
}

// mx-setting on the same device as the program.
class MxSettingGatewayTest : public KeypadGatewayTest {
 protected:
  // The tool's exit code, and what it printed in `output` when given.
  static int Setting(const TempDevice& device, std::vector<std::string> arguments, std::string* output = nullptr) {
    arguments.insert(arguments.begin(), {MX_SETTING, "--root=" + device.Root()});
    return RunCommand(arguments, "", output);
  }
  static std::string Read(const TempDevice& device, const std::string& name) {
    std::string output;
    EXPECT_EQ(Setting(device, {name}, &output), 0) << name;
    return output;
  }
};

// The values the Network dialog stored for the connection, as the tool
// reads them: a connectionless gateway on 127.0.0.1, port 9200.
TEST_F(MxSettingGatewayTest, ReadsTheNetworkValuesTheDialogStored) {
  TempDevice device;
  BrowserProgram browser(MARLIX_PROGRAM, device);
  std::vector<std::string> steps{"settle"};
  const std::vector<std::string> menu = BrowserProgram::MenuSteps(6, 1);
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.insert(steps.end(), {"key DOWN", "key DOWN", "key DOWN", "key ENTER", "key DOWN", "key ENTER", "key DOWN",
                             "text 127.0.0.1", "key SOFT1", "settle", "quit"});
  std::string output;
  ASSERT_EQ(browser.Run(steps, {}, &output), 0) << output;
  EXPECT_EQ(Read(device, "net/mode"), "3\n");
  EXPECT_EQ(Read(device, "net/gw-host"), "127.0.0.1\n");
  EXPECT_EQ(Read(device, "net/gw-port"), "9200\n");
}

// A connection-oriented gateway set with the tool alone: the program's
// page comes through Kannel, which names itself to the server.
TEST_F(MxSettingGatewayTest, GatewaySetWithTheToolCarriesThePage) {
  const std::vector<std::uint32_t> expected = TitleBarOf("Through the gateway");
  ASSERT_FALSE(expected.empty());
  TempDevice device;
  EXPECT_EQ(Setting(device, {"net/mode", "--number", "4"}), 0);
  EXPECT_EQ(Setting(device, {"net/gw-host", SuitePeer().Host()}), 0);
  EXPECT_EQ(Setting(device, {"net/gw-port", "--number", "9201"}), 0);
  EXPECT_EQ(Read(device, "net/mode"), "4\n");

  BrowserProgram browser(MARLIX_PROGRAM, device);
  const std::string shot = device.Root() + "/via.png";
  std::string output;
  EXPECT_EQ(browser.Run({"settle 60000", "snapshot " + shot, "quit"}, {SuitePeer().Url("/via.wml")}, &output), 0)
      << output;
  platform::Picture picture;
  ASSERT_TRUE(ReadSnapshot(shot, picture)) << output;
  EXPECT_EQ(SnapshotRegion(picture, RECT{0, 0, 240, 24}), expected) << "the page did not come through the gateway";
}

}  // namespace
