// The browser's WTP timers, as a silent connection-oriented gateway
// (peers/hostile_gateway_peer.py) sees them: started with its gateway in
// the registry, as an earlier run's Network settings left it, the browser
// sets the retry timer to 10 s, so the Connect goes again every 10.2 s;
// once the General settings are confirmed it is 60 s, and the Connect of
// the next page goes again 60.2 s later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/connection_manager.h"
#include "shell/connection/connection_link.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/gateway_log.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

constexpr const char* kAddress = "http://first.example/deck.wml";

struct RetryCase {
  const char* name;
  bool generalSettings;  // confirmed before the page is opened
  double interval;       // seconds between one Connect and the next
  std::size_t connects;  // how many are awaited
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

class WtpTimersProgramTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(WtpTimersProgramTest, SilentGatewayIsAskedAgainAtTheRetryInterval) {
  const RetryCase& c = GetParam();
  TempDevice device;
  PeerProcess gateway;
  const std::string log = device.Root() + "/gateway.log";
  ASSERT_TRUE(gateway.StartServer({Python(), PeerScript("hostile_gateway_peer.py"), "silent", log}))
      << gateway.Error();
  RegistryStore registry;
  const std::u16string network = std::u16string(kSettingsSubkey) + u"\\" + FormatGuidText(IID_DestNetInternet);
  ASSERT_EQ(registry.WriteDword(network, u"net/mode", 4, true), ERROR_SUCCESS);
  ASSERT_EQ(registry.WriteString(network, u"net/gw-host", u"127.0.0.1", true), ERROR_SUCCESS);
  ASSERT_EQ(registry.WriteDword(network, u"net/gw-port", static_cast<DWORD>(gateway.Port()), true), ERROR_SUCCESS);

  // Long enough for the Connects awaited, with some to spare.
  const std::string wait = "wait " + std::to_string(static_cast<int>((c.connects - 1) * c.interval * 1000) + 3000);
  std::vector<std::string> steps;
  std::string start = kAddress;
  if (c.generalSettings) {
    // The page opens from a link of the device's own start page, after the
    // dialog: Options > General, OK.
    device.WriteHost("\\start.wml", std::string("<?xml version=\"1.0\"?><wml><card id=\"s\" title=\"Start\"><p>"
                                                "<a href=\"") + kAddress + "\">Deck</a></p></card></wml>");
    start = "file:///start.wml";
    steps = BrowserProgram::MenuSteps(6, 0);
    steps.insert(steps.begin(), "settle");
    steps.insert(steps.end(), {"key SOFT1", "settle", "key DOWN", "key ENTER"});
  }
  steps.insert(steps.end(), {wait, "quit"});
  BrowserProgram browser(MARLIX_PROGRAM, device);
  std::string input;
  for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
  const std::string limit = std::to_string(static_cast<int>((c.connects - 1) * c.interval) + 60);
  EXPECT_EQ(RunCommand(BrowserProgram::Bounded(limit, {MARLIX_PROGRAM, "--headless", "--input=" + input, start})), 0);
  gateway.Stop();

  const std::vector<GatewayDatagram> connects = GatewayDatagramsOf(ReadGatewayLog(log), "connect");
  ASSERT_GE(connects.size(), c.connects) << "Connects in the run";
  EXPECT_FALSE(connects[0].retransmitted);
  for (std::size_t i = 1; i < c.connects; ++i) {
    EXPECT_TRUE(connects[i].retransmitted) << "Connect " << i;
    EXPECT_NEAR(connects[i].at - connects[i - 1].at, c.interval, 0.6) << "retransmission " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, WtpTimersProgramTest,
                         ::testing::Values(RetryCase{"AtStart", false, 10.2, 3},
                                           RetryCase{"AfterGeneralSettings", true, 60.2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
