// The connection-oriented stack against a scripted gateway: connect
// failures, results that come back at once or never, a gateway's
// Disconnect, and closing the handle from inside a callback.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/fake_gateway.h"
#include "testing/wps_test_client.h"

namespace {

class CoSession : public ::testing::Test {
 protected:
  void TearDown() override {
    // The WTP timer table is shared by every stack of the process.
    hwps probe = nullptr;
    if (wps_open(&probe, 0, kWpsModeCO) == 0) {
      wps_set_prm(probe, kWpsLayerWtp, kWpsWtpTimerW, 40);
      wps_set_prm(probe, kWpsLayerWtp, kWpsWtpTimerR, 5);
      wps_close(probe);
    }
  }

  // The invoke that carries the client's Get, and the port it came from.
  static std::vector<std::uint8_t> WaitForGet(FakeGateway& gateway, std::uint16_t* clientPort) {
    std::vector<std::uint8_t> datagram;
    while (gateway.WaitDatagram(&datagram, clientPort, 2000)) {
      if (datagram.size() > 4 && datagram[4] == 0x40) return datagram;
    }
    ADD_FAILURE() << "no Get reached the gateway";
    return {0, 0, 0, 0, 0};
  }

  static void Connected(WpsTestClient& client, const FakeGateway& gateway) {
    ASSERT_TRUE(client.Ready());
    ASSERT_EQ(client.Connect(gateway.Port()), 0u);
    TestEvent event;
    ASSERT_TRUE(client.WaitEvent(&event, 5000));
    ASSERT_EQ(event.kind, kWpsSessionConnected);
  }
};

TEST_F(CoSession, ConnectThatCannotBeSentFailsAndLeavesNoSession) {
  FakeGateway gateway(FakeGateway::kRecordOnly);
  WpsTestClient client(kWpsModeCO);
  ASSERT_TRUE(client.Ready());
  // A header line without a colon cannot be encoded: no Connect leaves.
  EXPECT_EQ(client.Connect(gateway.Port(), "NoColon"), kWpsFailed);
  EXPECT_EQ(client.Session(), nullptr);
  std::vector<std::uint8_t> datagram;
  EXPECT_FALSE(gateway.WaitDatagram(&datagram, nullptr, 300));
  // No session was left behind on the handle: the next connect goes out.
  EXPECT_EQ(client.Connect(gateway.Port()), 0u);
  ASSERT_TRUE(gateway.WaitDatagram(&datagram, nullptr));
  ASSERT_GE(datagram.size(), 5u);
  EXPECT_EQ(datagram[4], 0x01);  // WSP Connect
}

// A trace callback that takes its time after each PDU sent, as a client
// writing a log may: the answer is back before the request call returns.
void SlowTrace(int, void*, std::uint32_t, void* record) {
  if ((static_cast<WpsWtpPduEvent*>(record)->flags & 0x180) == 0x100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(CoSession, ResultsThatComeBackAtOnceAreNeverDropped) {
  FakeGateway gateway(FakeGateway::kAnswerAtOnce);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  ASSERT_EQ(wps_reg_callback_func(client.Handle(), kWpsCbWtpPdu, &SlowTrace, nullptr), 0u);
  for (int i = 0; i < 30; ++i) {
    hreq request = client.Get("http://127.0.0.1/fast");
    ASSERT_NE(request, nullptr);
    TestResult result;
    ASSERT_TRUE(client.WaitResult(request, &result, 5000)) << "request " << i;
    EXPECT_EQ(result.status, 0x20u);
    EXPECT_EQ(result.body, "ok");
    EXPECT_EQ(result.contentType, "text/plain");
  }
}

TEST_F(CoSession, AcknowledgedRequestWithoutResultEndsWithTimeout) {
  FakeGateway gateway(FakeGateway::kAckOnly);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  ASSERT_EQ(wps_set_prm(client.Handle(), kWpsLayerWtp, kWpsWtpTimerW, 1), 0u);
  hreq request = client.Get("http://127.0.0.1/never");
  ASSERT_NE(request, nullptr);
  TestResult result;
  ASSERT_TRUE(client.WaitResult(request, &result, 6000));
  EXPECT_EQ(result.status, 0x48u);
  EXPECT_EQ(result.error, kWpsErrorGatewayTimeout);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(result.contentType, "text/plain");
  EXPECT_EQ(gateway.MethodsSeen(), 1);
}

TEST_F(CoSession, GatewayDisconnectEndsSessionAndPendingRequests) {
  FakeGateway gateway(FakeGateway::kAckOnly);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  hreq request = client.Get("http://127.0.0.1/pending");
  ASSERT_NE(request, nullptr);
  std::uint16_t clientPort = 0;
  WaitForGet(gateway, &clientPort);
  // A class 0 invoke from the gateway carrying Disconnect (session id 1).
  gateway.Send({0x0E, 0x00, 0x07, 0x00, 0x05, 0x01}, clientPort);
  TestResult result;
  ASSERT_TRUE(client.WaitResult(request, &result, 3000));
  EXPECT_EQ(result.status, 225u);
  TestEvent event;
  ASSERT_TRUE(client.WaitEvent(&event, 3000));
  EXPECT_EQ(event.kind, kWpsSessionDisconnected);
  EXPECT_EQ(event.value, 225);
}

TEST_F(CoSession, GatewaySuspendEndsTheSessionAndTheNextConnectWorks) {
  FakeGateway gateway(FakeGateway::kSuspendOnce);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  hreq suspended = client.Get("http://127.0.0.1/first");
  ASSERT_NE(suspended, nullptr);
  TestResult result;
  ASSERT_TRUE(client.WaitResult(suspended, &result, 3000));
  EXPECT_TRUE(result.body.empty());
  TestEvent event;
  ASSERT_TRUE(client.WaitEvent(&event, 3000));
  EXPECT_EQ(event.kind, kWpsSessionDisconnected);
  EXPECT_EQ(event.value, 0xE2);  // SUSPEND
  // As the browser does on that event: the old session goes, a new one connects.
  EXPECT_EQ(wps_disconnect(client.Session()), 0u);
  Connected(client, gateway);
  hreq next = client.Get("http://127.0.0.1/next");
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(client.WaitResult(next, &result, 3000));
  EXPECT_EQ(result.status, 0x20u);
  EXPECT_EQ(result.body, "ok");
}

TEST_F(CoSession, ResultAfterAbortIsNeverDelivered) {
  FakeGateway gateway(FakeGateway::kAckOnly);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  hreq request = client.Get("http://127.0.0.1/pending");
  ASSERT_NE(request, nullptr);
  std::uint16_t clientPort = 0;
  const std::vector<std::uint8_t> datagram = WaitForGet(gateway, &clientPort);
  ASSERT_EQ(wps_abort(request), 0u);
  // The result the gateway had on its way when the client gave up.
  gateway.Send({0x16, static_cast<std::uint8_t>(datagram[1] | 0x80), datagram[2], 0x04, 0x20, 0x01, 0x83, 'o', 'k'},
               clientPort);
  TestResult result;
  EXPECT_FALSE(client.WaitResult(request, &result, 500));
}

TEST_F(CoSession, PushFromTheGatewayReachesThePushCallback) {
  FakeGateway gateway(FakeGateway::kAckOnly);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  std::vector<std::uint8_t> datagram;
  std::uint16_t clientPort = 0;
  ASSERT_TRUE(gateway.WaitDatagram(&datagram, &clientPort));
  // A class 0 invoke carrying Push: headers length 1 (text/plain), body "news".
  gateway.Send({0x0E, 0x00, 0x09, 0x00, 0x06, 0x01, 0x83, 'n', 'e', 'w', 's'}, clientPort);
  TestResult push;
  ASSERT_TRUE(client.WaitPush(&push, 3000));
  EXPECT_EQ(push.body, "news");
  EXPECT_EQ(push.contentType, "text/plain");
  EXPECT_EQ(push.status, 0u);
}

TEST_F(CoSession, RedirectAnswerRaisesTheNewAddress) {
  FakeGateway gateway(FakeGateway::kRedirect);
  WpsTestClient client(kWpsModeCO);
  ASSERT_TRUE(client.Ready());
  ASSERT_EQ(client.Connect(gateway.Port()), 0u);
  TestEvent event;
  ASSERT_TRUE(client.WaitEvent(&event, 3000));
  EXPECT_EQ(event.kind, kWpsSessionRedirected);
  EXPECT_EQ(event.text, "10.0.0.1");
  EXPECT_EQ(event.value, 9201);
}

TEST_F(CoSession, SilentGatewayEndsTheConnectAfterEightRetries) {
  FakeGateway gateway(FakeGateway::kRecordOnly);
  WpsTestClient client(kWpsModeCO);
  ASSERT_TRUE(client.Ready());
  ASSERT_EQ(wps_set_prm(client.Handle(), kWpsLayerWtp, kWpsWtpTimerR, 1), 0u);
  ASSERT_EQ(client.Connect(gateway.Port()), 0u);
  TestEvent event;
  ASSERT_TRUE(client.WaitEvent(&event, 15000));
  EXPECT_EQ(event.kind, kWpsSessionDisconnected);
  EXPECT_EQ(event.value, 8);
  int sent = 0;
  std::vector<std::uint8_t> datagram;
  while (gateway.WaitDatagram(&datagram, nullptr, 100)) ++sent;
  EXPECT_EQ(sent, 9);  // the Connect and 8 retransmissions, no Abort
}

struct CloseCase {
  const char* name;
  FakeGateway::Behaviour behaviour;  // at once: listen thread; acknowledged only: timer thread
};

class CoCloseInCallback : public CoSession, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CoCloseInCallback, CloseIsDeferredUntilTheCallbackReturns) {
  FakeGateway gateway(GetParam().behaviour);
  WpsTestClient client(kWpsModeCO);
  Connected(client, gateway);
  ASSERT_EQ(wps_set_prm(client.Handle(), kWpsLayerWtp, kWpsWtpTimerW, 1), 0u);
  const std::uint16_t port = client.LocalPort();
  ASSERT_NE(port, 0);
  client.CloseInNextResult();
  ASSERT_NE(client.Get("http://127.0.0.1/close"), nullptr);
  unsigned code = 99;
  ASSERT_TRUE(client.ClosedInCallback(&code, 6000));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(wps_close(client.Handle()), kWpsNotRegistered);
  // The object ends once the callback is back: its socket is closed.
  EXPECT_TRUE(UdpPortReleased(port, 3000));
}

INSTANTIATE_TEST_SUITE_P(Threads, CoCloseInCallback,
                         ::testing::Values(CloseCase{"ListenThread", FakeGateway::kAnswerAtOnce},
                                           CloseCase{"TimerThread", FakeGateway::kAckOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ending the session or the handle from inside a callback, on the listen
// thread (the connected event, a result, a push) or the timer thread (a
// time-out's result): the stack comes through, and a session connects again.
struct EndCase {
  const char* name;
  FakeGateway::Behaviour behaviour;
  int callback;
  CallbackEnd how;
};

class CoEndInCallback : public CoSession, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CoEndInCallback, StackComesThrough) {
  const EndCase& c = GetParam();
  FakeGateway gateway(c.behaviour);
  WpsTestClient client(kWpsModeCO);
  ASSERT_TRUE(client.Ready());
  ASSERT_EQ(wps_set_prm(client.Handle(), kWpsLayerWtp, kWpsWtpTimerW, 1), 0u);
  const std::uint16_t port = client.LocalPort();
  client.CloseInNextResult(c.callback, c.how);
  if (c.callback == kWpsCbSessionEvent) {
    ASSERT_EQ(client.Connect(gateway.Port()), 0u);
  } else {
    Connected(client, gateway);
  }
  if (c.callback == kWpsCbResult) {
    ASSERT_NE(client.Get("http://127.0.0.1/end"), nullptr);
  }
  if (c.callback == kWpsCbPush) {
    std::vector<std::uint8_t> datagram;
    std::uint16_t clientPort = 0;
    ASSERT_TRUE(gateway.WaitDatagram(&datagram, &clientPort));
    gateway.Send({0x0E, 0x00, 0x09, 0x00, 0x06, 0x01, 0x83, 'n', 'e', 'w', 's'}, clientPort);
  }
  unsigned code = 99;
  ASSERT_TRUE(client.ClosedInCallback(&code, 6000));
  EXPECT_EQ(code, 0u);
  TestEvent event;
  if (c.callback == kWpsCbSessionEvent) {
    ASSERT_TRUE(client.WaitEvent(&event, 3000));  // the one it ended in
  }
  if (c.how == CallbackEnd::kClose) {
    EXPECT_TRUE(UdpPortReleased(port, 3000));
    return;
  }
  Connected(client, gateway);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CoEndInCallback,
    ::testing::Values(EndCase{"DisconnectInConnected", FakeGateway::kAnswerAtOnce, kWpsCbSessionEvent,
                              CallbackEnd::kDisconnect},
                      EndCase{"CloseInConnected", FakeGateway::kAnswerAtOnce, kWpsCbSessionEvent, CallbackEnd::kClose},
                      EndCase{"DisconnectInResult", FakeGateway::kAnswerAtOnce, kWpsCbResult, CallbackEnd::kDisconnect},
                      EndCase{"DisconnectInTimeOut", FakeGateway::kAckOnly, kWpsCbResult, CallbackEnd::kDisconnect},
                      EndCase{"DisconnectInPush", FakeGateway::kAckOnly, kWpsCbPush, CallbackEnd::kDisconnect},
                      EndCase{"CloseInPush", FakeGateway::kAckOnly, kWpsCbPush, CallbackEnd::kClose}),
    [](const auto& info) { return std::string(info.param.name); });

// The trace callback is raised on the client's own thread too, inside
// wps_connect, wps_get and wps_abort: a client that closes the handle there
// gets its answers, and the object ends once the call is done.
std::atomic<hwps> g_closeInTrace{nullptr};
std::atomic<unsigned> g_closeInTraceCode{99};

void CloseInTrace(int, void*, std::uint32_t, void* record) {
  if ((static_cast<WpsWtpPduEvent*>(record)->flags & 0x180) != 0) return;  // before a PDU goes out
  if (const hwps handle = g_closeInTrace.exchange(nullptr)) g_closeInTraceCode = wps_close(handle);
}

struct TraceCloseCase {
  const char* name;
  bool connected;  // the close comes after the session is connected
  bool pending;    // and after a request was sent
};

class CoCloseInTrace : public CoSession, public ::testing::WithParamInterface<TraceCloseCase> {};

TEST_P(CoCloseInTrace, CallReturnsAndTheObjectEnds) {
  const TraceCloseCase& c = GetParam();
  FakeGateway gateway(FakeGateway::kAckOnly);
  WpsTestClient client(kWpsModeCO);
  ASSERT_TRUE(client.Ready());
  const std::uint16_t port = client.LocalPort();
  ASSERT_EQ(wps_reg_callback_func(client.Handle(), kWpsCbWtpPdu, &CloseInTrace, nullptr), 0u);
  if (c.connected) Connected(client, gateway);
  const hreq request = c.pending ? client.Get("http://127.0.0.1/pending") : nullptr;
  g_closeInTraceCode = 99;
  g_closeInTrace = client.Handle();
  if (!c.connected) {
    EXPECT_EQ(client.Connect(gateway.Port()), kWpsFailed);
  } else if (!c.pending) {
    unsigned code = 0;
    EXPECT_EQ(client.Get("http://127.0.0.1/closed", WpsTestClient::kAcceptAll, &code), nullptr);
    EXPECT_EQ(code, kWpsNoObject);
  } else {
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(wps_abort(request), 0u);
  }
  EXPECT_EQ(g_closeInTraceCode.load(), 0u);
  EXPECT_EQ(wps_close(client.Handle()), kWpsNotRegistered);
  EXPECT_TRUE(UdpPortReleased(port, 3000));
}

INSTANTIATE_TEST_SUITE_P(Calls, CoCloseInTrace,
                         ::testing::Values(TraceCloseCase{"Connect", false, false},
                                           TraceCloseCase{"Get", true, false},
                                           TraceCloseCase{"Abort", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoSession, ParametersByLayer) {
  WpsTestClient client(kWpsModeCO);
  ASSERT_TRUE(client.Ready());
  std::uint32_t value = 0;
  EXPECT_EQ(wps_get_prm(client.Handle(), kWpsLayerUdp, 0, &value), 0u);
  EXPECT_EQ(value, 65536u - 1024u);
  EXPECT_EQ(wps_set_prm(client.Handle(), kWpsLayerUdp, 0, 8192), kWpsNotAvailable);  // bound already
  EXPECT_EQ(wps_set_prm(client.Handle(), kWpsLayerWtp, kWpsWtpFirstGroup, 0), 4u);  // group size out of range
  EXPECT_EQ(wps_set_prm(client.Handle(), kWpsLayerWtp, kWpsWtpFirstGroup, 3), 0u);
  EXPECT_EQ(wps_get_prm(client.Handle(), kWpsLayerWtp, kWpsWtpFirstGroup, &value), 0u);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(wps_set_prm(client.Handle(), kWpsLayerWsp, 9, 5000), kWpsNotAvailable);  // needs WSP 1.4
  EXPECT_EQ(wps_set_prm(client.Handle(), kWpsLayerWsp, 0, 0x14), 0u);
  EXPECT_EQ(wps_set_prm(client.Handle(), kWpsLayerWsp, 9, 5000), 0u);
  EXPECT_EQ(wps_get_prm(client.Handle(), kWpsLayerWsp, 9, &value), 0u);
  EXPECT_EQ(value, 5000u);
  EXPECT_EQ(wps_set_prm(client.Handle(), 7, 0, 0), 2u);
}

}  // namespace
