// Network Settings opened from the main frame's menu on the headless
// screen: what each mode shows and lets the user edit, the values of
// another destination, port checks, typed text kept when the way changes,
// and the passwords, masked in the dialog and protected in the registry.
#include "shell/settings_dialogs/network_settings_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/services/connection_script.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"

namespace {

using N = NetworkSettingsDialog;

constexpr const char16_t* kInternet = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr const char16_t* kWork = u"{0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}";

// Network values of a destination written as an earlier run saved them.
void StoreDestination(RegistryStore& registry, const std::u16string& guid, int mode, const std::u16string& proxyHost,
                      int proxyPort, const std::u16string& gatewayHost, int gatewayPort,
                      const std::u16string& gatewayUser) {
  const std::u16string key = std::u16string(kSettingsSubkey) + u"\\" + guid;
  registry.WriteDword(key, u"net/mode", static_cast<DWORD>(mode), true);
  registry.WriteString(key, u"net/proxy-host", proxyHost, true);
  registry.WriteDword(key, u"net/proxy-port", static_cast<DWORD>(proxyPort), true);
  registry.WriteString(key, u"net/proxy-usr", u"puser", true);
  registry.WriteString(key, u"net/proxy-pwd", u"ppass", true);  // plain text, as an earlier version kept it
  registry.WriteString(key, u"net/gw-host", gatewayHost, true);
  registry.WriteDword(key, u"net/gw-port", static_cast<DWORD>(gatewayPort), true);
  registry.WriteString(key, u"net/gw-usr", gatewayUser, true);
}

class NetworkDialogTest : public SettingsFrameTest {
 protected:
  void BeforeFrame() override {
    std::string error;
    ASSERT_TRUE(platform::SetConnectionScript(
        "The Internet={436EF144-B4FB-4863-A041-8F905A62C572};Work={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}", &error))
        << error;
    StoreDestination(m_registry, kInternet, m_storedMode, u"proxy.example", 3128, u"gw.example", m_storedGatewayPort,
                     u"gwuser");
    StoreDestination(m_registry, kWork, 1, u"work.proxy", 8080, u"work.gw", 9200, u"");
  }

  std::u16string Subkey(const char16_t* guid) const { return std::u16string(kSettingsSubkey) + u"\\" + guid; }

  int m_storedMode = 1;
  int m_storedGatewayPort = 9201;
};

// What the dialog shows for a mode.
struct ModeCase {
  const char* name;
  int mode;
  std::vector<unsigned> checks;  // HTTP, HTTP Proxy, WAP Gateway, Connection less
  std::vector<bool> enabled;     // Connection less, address, port, user, password (each with its label)
  std::string address;
  std::string port;
  std::string user;
};

class NetworkModeTest : public NetworkDialogTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  void BeforeFrame() override {
    m_storedMode = GetParam().mode;
    NetworkDialogTest::BeforeFrame();
  }
};

TEST_P(NetworkModeTest, ControlsFollowTheModeAndOkWritesBothGroupsBack) {
  const ModeCase& c = GetParam();
  std::vector<unsigned> checks;
  std::vector<bool> enabled;
  std::vector<bool> labels;
  std::string address, port, user;
  DialogSteps steps(u"Network Settings");
  steps.Then([&](HWND dialog) {
    for (int id : {N::kHttpId, N::kProxyId, N::kGatewayId, N::kConnectionlessId})
      checks.push_back(IsDlgButtonChecked(dialog, id));
    for (int id : {N::kConnectionlessId, N::kAddressId, N::kPortId, N::kUserId, N::kPasswordId})
      enabled.push_back(IsWindowEnabled(GetDlgItem(dialog, id)) != 0);
    for (int id : {N::kConnectionlessId, N::kAddressLabelId, N::kPortLabelId, N::kUserLabelId, N::kPasswordLabelId})
      labels.push_back(IsWindowEnabled(GetDlgItem(dialog, id)) != 0);
    address = platform::ToUtf8(ReadTextField(dialog, N::kAddressId));
    port = platform::ToUtf8(ReadTextField(dialog, N::kPortId));
    user = platform::ToUtf8(ReadTextField(dialog, N::kUserId));
  });
  steps.Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  EXPECT_EQ(checks, c.checks);
  EXPECT_EQ(enabled, c.enabled);
  EXPECT_EQ(labels, c.enabled);
  EXPECT_EQ(address, c.address);
  EXPECT_EQ(port, c.port);
  EXPECT_EQ(user, c.user);
  // OK writes both groups, as they were, whatever the mode.
  const std::u16string key = Subkey(kInternet);
  EXPECT_EQ(RegistryNumber(u"net/mode", key), c.mode);
  EXPECT_EQ(RegistryText(u"net/proxy-host", key), "proxy.example");
  EXPECT_EQ(RegistryNumber(u"net/proxy-port", key), 3128);
  EXPECT_EQ(RegistryText(u"net/gw-host", key), "gw.example");
  EXPECT_EQ(RegistryNumber(u"net/gw-port", key), 9201);
  EXPECT_EQ(RegistryText(u"net/gw-usr", key), "gwuser");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NetworkModeTest,
    ::testing::Values(
        ModeCase{"direct", 0, {1, 0, 0, 0}, {false, false, false, false, false}, "proxy.example", "3128", "puser"},
        ModeCase{"proxy", 1, {0, 1, 0, 0}, {false, true, true, true, true}, "proxy.example", "3128", "puser"},
        ModeCase{"wap_connectionless", 3, {0, 0, 1, 1}, {true, true, true, false, false}, "gw.example", "9201",
                 "gwuser"},
        ModeCase{"wap_connection_oriented", 4, {0, 0, 1, 0}, {true, true, true, false, false}, "gw.example", "9201",
                 "gwuser"}),
    [](const auto& info) { return std::string(info.param.name); });

// Choosing another destination loads all of its values at once; OK keeps
// it, and the frame lets the old destination's connection go.
TEST_F(NetworkDialogTest, AnotherDestinationLoadsItsValues) {
  std::string address, port, user, destination;
  unsigned proxyChecked = 0;
  DialogSteps steps(u"Network Settings");
  steps.Then([&](HWND dialog) { destination = platform::ToUtf8(ReadTextField(dialog, N::kConnectionId)); });
  steps.Focus(N::kConnectionId).Key(VK_RIGHT).Then([&](HWND dialog) {
    address = platform::ToUtf8(ReadTextField(dialog, N::kAddressId));
    port = platform::ToUtf8(ReadTextField(dialog, N::kPortId));
    user = platform::ToUtf8(ReadTextField(dialog, N::kUserId));
    proxyChecked = IsDlgButtonChecked(dialog, N::kProxyId);
  });
  steps.Key(VK_TSOFT1);
  ASSERT_TRUE(m_frame->Connection().Connect(kInternet, m_frame->Window()));
  Command(kCommandNetworkSettings);
  EXPECT_EQ(destination, "The Internet");
  EXPECT_EQ(address, "work.proxy");
  EXPECT_EQ(port, "8080");
  EXPECT_EQ(user, "puser");
  EXPECT_EQ(proxyChecked, 1u);
  EXPECT_EQ(RegistryText(u"net/net"), platform::ToUtf8(kWork));
  EXPECT_EQ(RegistryText(u"net/proxy-host", Subkey(kWork)), "work.proxy");
  EXPECT_FALSE(m_frame->Connection().IsConnected());
}

// Typed text stays with its group when the way changes; the group shown
// again is the one typed, and OK stores it.
TEST_F(NetworkDialogTest, TypedTextStaysWithItsGroup) {
  std::string gatewayShown, proxyShown;
  DialogSteps steps(u"Network Settings");
  steps.Type(N::kAddressId, u"typed.proxy").Click(N::kGatewayId).Then([&](HWND dialog) {
    gatewayShown = platform::ToUtf8(ReadTextField(dialog, N::kAddressId));
  });
  steps.Type(N::kAddressId, u"typed.gw").Click(N::kProxyId).Then([&](HWND dialog) {
    proxyShown = platform::ToUtf8(ReadTextField(dialog, N::kAddressId));
  });
  steps.Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  EXPECT_EQ(gatewayShown, "gw.example");
  EXPECT_EQ(proxyShown, "typed.proxy");
  EXPECT_EQ(RegistryNumber(u"net/mode", Subkey(kInternet)), 1);
  EXPECT_EQ(RegistryText(u"net/proxy-host", Subkey(kInternet)), "typed.proxy");
  EXPECT_EQ(RegistryText(u"net/gw-host", Subkey(kInternet)), "typed.gw");
}

// Unchecking "Connection less" with "WAP Gateway" chosen stores mode 4.
TEST_F(NetworkDialogTest, ConnectedGatewayFromTheCheckBox) {
  DialogSteps steps(u"Network Settings");
  steps.Click(N::kGatewayId).Click(N::kConnectionlessId).Click(N::kConnectionlessId).Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  EXPECT_EQ(RegistryNumber(u"net/mode", Subkey(kInternet)), 4);
}

// The gateway's port follows the way the user picks when it is the other
// WAP mode's well-known port (9200 connectionless, 9201 connection-
// oriented); another port, or a mode left as it was, keeps its port.
struct GatewayPortCase {
  const char* name;
  int storedMode;
  int storedPort;
  std::vector<int> clicks;
  int mode;
  int port;
  std::string shown;  // the port field after the clicks
};

class NetworkGatewayPortTest : public NetworkDialogTest, public ::testing::WithParamInterface<GatewayPortCase> {
 protected:
  void BeforeFrame() override {
    m_storedMode = GetParam().storedMode;
    m_storedGatewayPort = GetParam().storedPort;
    NetworkDialogTest::BeforeFrame();
  }
};

TEST_P(NetworkGatewayPortTest, FollowsTheWayChosen) {
  const GatewayPortCase& c = GetParam();
  std::string shown;
  DialogSteps steps(u"Network Settings");
  for (int id : c.clicks) steps.Click(id);
  steps.Then([&](HWND dialog) { shown = platform::ToUtf8(ReadTextField(dialog, N::kPortId)); }).Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(RegistryNumber(u"net/mode", Subkey(kInternet)), c.mode);
  EXPECT_EQ(RegistryNumber(u"net/gw-port", Subkey(kInternet)), c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NetworkGatewayPortTest,
    ::testing::Values(
        GatewayPortCase{"ProxyToConnectionless", 1, 9201, {N::kGatewayId, N::kConnectionlessId}, 3, 9200, "9201"},
        GatewayPortCase{"ProxyToConnectionOriented", 1, 9201, {N::kGatewayId}, 4, 9201, "9201"},
        GatewayPortCase{"ConnectionlessToConnectionOriented", 3, 9200, {N::kConnectionlessId}, 4, 9201, "9200"},
        GatewayPortCase{"ConnectionlessByTheRadioButton", 4, 9201, {N::kConnectionlessId, N::kGatewayId}, 3, 9200,
                        "9200"},
        GatewayPortCase{"OwnPortStays", 4, 9999, {N::kConnectionlessId}, 3, 9999, "9999"},
        GatewayPortCase{"UnchangedModeKeepsItsPort", 3, 9201, {}, 3, 9201, "9201"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PortCase {
  const char* name;
  std::u16string typed;
  bool accepted;
};

class NetworkPortTest : public NetworkDialogTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(NetworkPortTest, PortMustLieBetween1And65535) {
  const PortCase& c = GetParam();
  unsigned beeps = 0;
  int focus = 0;
  DialogSteps steps(u"Network Settings");
  steps.Type(N::kPortId, c.typed).Focus(N::kAddressId).Then([&](HWND) { beeps = platform::MessageBeepCount(); });
  steps.Key(VK_TSOFT1).Then([&](HWND) {
    beeps = platform::MessageBeepCount() - beeps;
    focus = GetDlgCtrlID(GetFocus());
  });
  steps.Key(VK_TSOFT2);
  Command(kCommandNetworkSettings);
  if (c.accepted) {
    EXPECT_EQ(RegistryNumber(u"net/proxy-port", Subkey(kInternet)), std::stoll(platform::ToUtf8(c.typed)));
  } else {
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(focus, N::kPortId);
    EXPECT_EQ(RegistryNumber(u"net/proxy-port", Subkey(kInternet)), 3128);
  }
}

INSTANTIATE_TEST_SUITE_P(Ports, NetworkPortTest,
                         ::testing::Values(PortCase{"zero", u"0", false}, PortCase{"too_big", u"65536", false},
                                           PortCase{"empty", u"", false}, PortCase{"huge", u"99999999999", false},
                                           PortCase{"lowest", u"1", true}, PortCase{"highest", u"65535", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored gateway port that is no port shows as the gateway's default.
class NetworkBadPortTest : public NetworkDialogTest {
 protected:
  void BeforeFrame() override {
    m_storedMode = 3;
    m_storedGatewayPort = 70000;
    NetworkDialogTest::BeforeFrame();
  }
};

TEST_F(NetworkBadPortTest, InvalidGatewayPortShowsTheGatewayDefault) {
  std::string port;
  DialogSteps steps(u"Network Settings");
  steps.Then([&](HWND dialog) { port = platform::ToUtf8(ReadTextField(dialog, N::kPortId)); }).Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  EXPECT_EQ(port, "9201");
  EXPECT_EQ(RegistryNumber(u"net/gw-port", Subkey(kInternet)), 9201);
}

// The password field masks its text; the registry keeps passwords
// protected (REG_BINARY, not the text), the plain one of an earlier
// version included.
TEST_F(NetworkDialogTest, PasswordsAreMaskedAndStoredProtected) {
  LONG style = 0;
  DialogSteps steps(u"Network Settings");
  steps.Then([&](HWND dialog) { style = GetWindowLongW(GetDlgItem(dialog, N::kPasswordId), GWL_STYLE); });
  steps.Type(N::kPasswordId, u"s3cret").Click(N::kGatewayId).Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  EXPECT_NE(style & ES_PASSWORD, 0);
  for (const auto& [name, plain] : {std::pair{u"net/proxy-pwd", u"s3cret"}, std::pair{u"net/gw-pwd", u""}}) {
    DWORD type = REG_NONE;
    std::string bytes;
    ASSERT_EQ(m_registry.ReadRaw(Subkey(kInternet), name, type, bytes, 4096), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    const std::u16string text(plain);
    if (!text.empty()) {
      EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)),
                std::string::npos);
    }
  }
  // What was typed comes back from the registry.
  ConnectionProfile profile;
  profile.guid = kInternet;
  LoadNetworkSettings(m_registry, profile);
  EXPECT_EQ(platform::ToUtf8(profile.proxyPassword.text), "s3cret");
  EXPECT_EQ(profile.mode, 4);  // "Connection less" was not checked
}

// A stored proxy password that does not open (protected with another key,
// or damaged) shows as a masked password, not as an empty field, and stays
// as it is stored through OK and through a change of way; only what the
// user types into the field replaces it, an empty field included.
struct UnopenedCase {
  const char* name;
  std::vector<int> clicks;
  const char16_t* typed;  // none: the field is left alone
  const char* stored;     // what the password opens to after OK; none: kept as stored
};

const std::string kUnopened = "not a protected blob";

class NetworkUnopenedPasswordTest : public NetworkDialogTest, public ::testing::WithParamInterface<UnopenedCase> {
 protected:
  void BeforeFrame() override {
    NetworkDialogTest::BeforeFrame();
    m_registry.WriteBinary(Subkey(kInternet), u"net/proxy-pwd", kUnopened.data(),
                           static_cast<DWORD>(kUnopened.size()), true);
  }
};

TEST_P(NetworkUnopenedPasswordTest, StaysUntilTypedOver) {
  const UnopenedCase& c = GetParam();
  std::u16string shown;
  DialogSteps steps(u"Network Settings");
  steps.Then([&](HWND dialog) { shown = ReadTextField(dialog, N::kPasswordId); });
  for (int id : c.clicks) steps.Click(id);
  if (c.typed != nullptr) steps.Type(N::kPasswordId, c.typed);
  steps.Key(VK_TSOFT1);
  Command(kCommandNetworkSettings);
  ASSERT_TRUE(steps.Done());
  EXPECT_FALSE(shown.empty());
  DWORD type = REG_NONE;
  std::string bytes;
  ASSERT_EQ(m_registry.ReadRaw(Subkey(kInternet), u"net/proxy-pwd", type, bytes, 4096), ERROR_SUCCESS);
  ConnectionProfile profile;
  profile.guid = kInternet;
  LoadNetworkSettings(m_registry, profile);
  if (c.stored == nullptr) {
    EXPECT_EQ(bytes, kUnopened);
    EXPECT_TRUE(profile.proxyPassword.unopened);
  } else {
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(profile.proxyPassword, NetworkPassword{platform::ToWide(c.stored)});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkUnopenedPasswordTest,
    ::testing::Values(UnopenedCase{"Untouched", {}, nullptr, nullptr},
                      UnopenedCase{"WayChangedAndBack", {N::kGatewayId, N::kProxyId}, nullptr, nullptr},
                      UnopenedCase{"Typed", {}, u"new secret", "new secret"},
                      UnopenedCase{"Emptied", {}, u"", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
