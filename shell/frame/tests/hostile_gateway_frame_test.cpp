// The main frame in this process on the headless screen, loading through a
// WAP gateway that answers as a hostile one would (peers/hostile_gateway_peer.py):
// each load ends in an error page that names what the gateway did, within
// the stack's time-outs (a script's settle ends on that page), and the next
// address opened goes out; the left soft key offers Stop while the session
// is being set up, and Stop ends the attempt; the frame sets the WTP timers
// A, R and W to 3, 10 and 60 s at its start and to 10, 60 and 300 s once the
// General settings are confirmed, so a silent gateway is asked again every
// 10.2 s, and then every 60.2 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/services/connection_manager.h"
#include "platform/services/connection_script.h"
#include "platform/ui/windows.h"
#include "shell/connection/connection_link.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "stack/wps.h"
#include "testing/gateway_log.h"
#include "testing/key_script.h"
#include "testing/message_pump.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/short_retry_timer.h"
#include "testing/snapshot_pixels.h"
#include "testing/soft_key_text.h"
#include "testing/temp_device.h"
#include "testing/tree_dump.h"

namespace {

constexpr int kConnectionless = 3;
constexpr int kConnectionOriented = 4;
constexpr const char* kFirst = "http://first.example/deck.wml";
constexpr const char* kSecond = "http://second.example/deck.wml";

class HostileGatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetConnectionScript();
    SettingsStore::Instance().LoadDefaults();
  }
  void TearDown() override {
    m_frame.reset();
    PumpFor(50);
    m_peer.Stop();
    SettingsStore::Instance().LoadDefaults();
  }

  // Starts the peer playing `behaviour`, and the frame with the peer as its
  // gateway in the mode, as the user chose it in the Network settings of an
  // earlier run.
  void StartWithGateway(const std::string& behaviour, int mode) {
    ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("hostile_gateway_peer.py"), behaviour, Log()}))
        << m_peer.Error();
    const std::u16string destination = std::u16string(kSettingsSubkey) + u"\\" + FormatGuidText(IID_DestNetInternet);
    ASSERT_EQ(m_registry.WriteDword(destination, u"net/mode", static_cast<DWORD>(mode), true), ERROR_SUCCESS);
    ASSERT_EQ(m_registry.WriteString(destination, u"net/gw-host", u"127.0.0.1", true), ERROR_SUCCESS);
    ASSERT_EQ(m_registry.WriteDword(destination, u"net/gw-port", static_cast<DWORD>(m_peer.Port()), true),
              ERROR_SUCCESS);
    m_frame = std::make_unique<MainFrame>(m_registry);
    ASSERT_NE(m_frame->Create(), nullptr);
    ShowWindow(m_frame->Window(), SW_SHOW);
  }
  std::string Log() const { return m_device.Root() + "/gateway.log"; }
  std::string Gateway() const { return "127.0.0.1:" + std::to_string(m_peer.Port()); }
  std::vector<GatewayDatagram> Datagrams(const std::string& kind) const {
    return GatewayDatagramsOf(ReadGatewayLog(Log()), kind);
  }

  void Open(const std::string& url) { m_frame->Host().OpenUrl(platform::ToWide(url), false, 0); }
  // Until no load runs and the frame has handled every engine event.
  bool WaitForPage(int milliseconds) {
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading() && SoftKey(0) != "Stop"; }, milliseconds);
    PumpFor(100);
    return done;
  }
  bool WaitForDatagrams(const std::string& kind, std::size_t count, int milliseconds) {
    return PumpUntil([&] { return Datagrams(kind).size() >= count; }, milliseconds);
  }
  std::string SoftKey(int index) { return SoftKeyText(m_frame->SoftKeyBar(), index); }
  // The elements of the page shown, with their texts.
  std::string Shown() {
    ParseTreeBuilder* tree = m_frame->Host().GetDocument()->GetParseTree();
    return tree != nullptr ? DumpTree(tree->GetRoot()) : std::string();
  }

  ScriptedScreen m_screen{{}};
  TempDevice m_device;
  RegistryStore m_registry;
  PeerProcess m_peer;
  std::unique_ptr<MainFrame> m_frame;
};

struct AnswerCase {
  const char* name;
  const char* behaviour;  // the peer's case
  const char* message;    // what the page says, after the gateway's address
};

class HostileAnswerTest : public HostileGatewayTest, public ::testing::WithParamInterface<AnswerCase> {};

// The answer ends the load at once with the error page; the next address
// goes to the gateway (in a new session when the first was refused).
TEST_P(HostileAnswerTest, EndsTheLoadWithAnErrorPageAndTheNextRequestGoesOut) {
  const AnswerCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWithGateway(c.behaviour, kConnectionOriented));
  Open(kFirst);
  ASSERT_TRUE(WaitForPage(10000)) << "the load is still pending: " << Shown();
  EXPECT_NE(Shown().find("The WAP gateway " + Gateway() + " " + c.message), std::string::npos) << Shown();
  EXPECT_NE(Shown().find("Network error"), std::string::npos) << Shown();
  EXPECT_NE(SoftKey(0), "Stop");

  Open(kSecond);
  EXPECT_TRUE(WaitForPage(10000));
  const std::vector<GatewayDatagram> gets = Datagrams("get");
  ASSERT_FALSE(gets.empty());
  EXPECT_EQ(gets.back().uri, kSecond) << "the second address did not go out";
  EXPECT_NE(Shown().find("Answered"), std::string::npos) << Shown();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileAnswerTest,
    ::testing::Values(AnswerCase{"ShortReply", "short-reply", "sent an answer that could not be read."},
                      AnswerCase{"OneByteReply", "one-byte-reply", "sent an answer that could not be read."},
                      AnswerCase{"ReplyToTheConnect", "reply-to-connect", "refused the session."},
                      AnswerCase{"ShortConnectReply", "short-connect-reply", "sent an answer that could not be read."},
                      AnswerCase{"ShortRedirect", "short-redirect", "sent an answer that could not be read."}),
    [](const auto& info) { return std::string(info.param.name); });

struct SilentCase {
  const char* name;
  int mode;
  int limitMs;  // the stack's time-out with the retry timer shortened, and some
};

class SilentGatewayTest : public HostileGatewayTest, public ::testing::WithParamInterface<SilentCase> {};

// Connection-oriented, the Connect is given up after its retransmissions
// (Timer R shortened to one second); connectionless, the request after the
// stack's minute.
TEST_P(SilentGatewayTest, PageSaysTheGatewayDidNotAnswerInTime) {
  ASSERT_NO_FATAL_FAILURE(StartWithGateway("silent", GetParam().mode));
  // After the frame's start, which sets the timers of its own.
  ShortRetryTimer timer;
  ASSERT_TRUE(timer.Set());
  Open(kFirst);
  ASSERT_TRUE(WaitForPage(GetParam().limitMs)) << "the load is still pending: " << Shown();
  EXPECT_NE(Shown().find("The WAP gateway " + Gateway() + " did not answer in time."), std::string::npos) << Shown();
}

INSTANTIATE_TEST_SUITE_P(Modes, SilentGatewayTest,
                         ::testing::Values(SilentCase{"ConnectionOriented", kConnectionOriented, 30000},
                                           SilentCase{"Connectionless", kConnectionless, 75000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A script's settle ends once the page saying that the gateway did not
// answer is shown, not with the news that the Connect was given up, which
// comes just before that page: the screen it leaves is the one the load
// ends in, as it stays.
TEST_F(HostileGatewayTest, SettleEndsOnThePageThatSaysTheGatewayDidNotAnswer) {
  ASSERT_NO_FATAL_FAILURE(StartWithGateway("silent", kConnectionOriented));
  ShortRetryTimer timer;
  ASSERT_TRUE(timer.Set());
  Open(kFirst);
  const std::string settled = m_device.Root() + "/settled.png", later = m_device.Root() + "/later.png";
  ASSERT_TRUE(PlayScript({"settle 30000", "snapshot " + settled, "wait 1000"}, later, 40000));
  EXPECT_NE(Shown().find("did not answer in time."), std::string::npos) << Shown();
  platform::Picture afterSettle, page;
  ASSERT_TRUE(ReadSnapshot(settled, afterSettle) && ReadSnapshot(later, page));
  EXPECT_TRUE(afterSettle.pixels == page.pixels) << "the settle ended before the page was shown";
}

// While the Connect is unanswered the left key is Stop; Stop ends the
// attempt (the Connect is asked no more) and the next address starts a new one.
TEST_F(HostileGatewayTest, StopEndsTheConnectAttempt) {
  ASSERT_NO_FATAL_FAILURE(StartWithGateway("silent", kConnectionOriented));
  ShortRetryTimer timer;
  ASSERT_TRUE(timer.Set());
  Open(kFirst);
  ASSERT_TRUE(WaitForDatagrams("connect", 1, 5000));
  ASSERT_TRUE(PumpUntil([&] { return SoftKey(0) == "Stop"; }, 5000)) << SoftKey(0);
  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandStop, 0);
  EXPECT_TRUE(WaitForPage(2000));
  EXPECT_FALSE(m_frame->Host().IsLoading());
  const std::size_t sent = Datagrams("connect").size();
  PumpFor(3000);  // more than two retry intervals
  EXPECT_EQ(Datagrams("connect").size(), sent) << "the Connect is still being retransmitted";

  Open(kSecond);
  ASSERT_TRUE(WaitForDatagrams("connect", sent + 1, 5000));
  EXPECT_FALSE(Datagrams("connect").back().retransmitted) << "no new Connect was sent";
}

struct RetryCase {
  const char* name;
  int settingsCommand;  // a settings dialog confirmed before the load, or 0
  const char* caption;
  std::uint32_t timers[3];  // A, R and W in seconds, as the stack then holds them
  std::size_t connects;     // how many Connects are awaited
};

class RetryIntervalTest : public HostileGatewayTest, public ::testing::WithParamInterface<RetryCase> {};

// The Connect goes again every R seconds and 200 ms.
TEST_P(RetryIntervalTest, SilentGatewayIsAskedAgainEveryRetryInterval) {
  const RetryCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWithGateway("silent", kConnectionOriented));
  if (c.settingsCommand != 0) {
    KeyScript keys(platform::ToWide(c.caption));
    keys.Press(VK_TSOFT1);
    SendMessageW(m_frame->Window(), WM_COMMAND, static_cast<WPARAM>(c.settingsCommand), 0);
    ASSERT_TRUE(keys.Done());
  }
  // Both variants of each timer, read on a handle of the stack's own.
  hwps probe = nullptr;
  ASSERT_EQ(wps_open(&probe, 0, kWpsModeCO), kWpsOk);
  const int ids[] = {kWpsWtpTimerA, kWpsWtpTimerR, kWpsWtpTimerW};
  for (int i = 0; i < 3; ++i) {
    for (const std::uint32_t variant : {0u, 0x80000000u}) {
      std::uint32_t value = variant;
      EXPECT_EQ(wps_get_prm(probe, kWpsLayerWtp, ids[i], &value), kWpsOk);
      EXPECT_EQ(value, c.timers[i]) << "timer " << ids[i] << " variant " << variant;
    }
  }
  wps_close(probe);

  const double interval = c.timers[1] + 0.2;
  const int wait = static_cast<int>((c.connects - 1) * interval * 1000) + 5000;
  Open(kFirst);
  ASSERT_TRUE(WaitForDatagrams("connect", c.connects, wait)) << Datagrams("connect").size() << " Connects";
  const std::vector<GatewayDatagram> connects = Datagrams("connect");
  for (std::size_t i = 1; i < c.connects; ++i) {
    EXPECT_TRUE(connects[i].retransmitted);
    EXPECT_NEAR(connects[i].at - connects[i - 1].at, interval, 0.6) << "retransmission " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, RetryIntervalTest,
                         ::testing::Values(RetryCase{"AtStart", 0, "", {3, 10, 60}, 3},
                                           RetryCase{"AfterGeneralSettings", kCommandGeneralSettings,
                                                     "General Settings", {10, 60, 300}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
