// The connectionless stack against a scripted gateway: the PDUs it sends,
// the replies and pushes it accepts, and closing inside a callback.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/fake_gateway.h"
#include "testing/wps_test_client.h"

namespace {

const std::vector<std::uint8_t> kDefaultBlock = {
    0x81, 0xEA, 0x81, 0x84, 0x81, 0x03, 0x02, 0x03, 0xE8, 0x80, 0x94, 0x80, 0x95, 0x80, 0xA1, 0x80, 0x9D, 0xA9,
    'N',  'o',  'k',  'i',  'a',  '-',  'W',  'A',  'P',  '-',  'T',  'o',  'o',  'l',  'k',  'i',  't',  '/',
    '1',  '.',  '2',  0x00};

class ClSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_client.Ready());
    ASSERT_EQ(m_client.Connect(m_gateway.Port()), 0u);
  }
  // Sends a GET and answers the datagram it produced: its TID and the client's port.
  hreq GetAndCatch(std::uint8_t* tid, std::uint16_t* clientPort, const char* headers = WpsTestClient::kAcceptAll) {
    hreq request = m_client.Get("http://127.0.0.1/x", headers);
    std::vector<std::uint8_t> datagram;
    if (request == nullptr || !m_gateway.WaitDatagram(&datagram, clientPort) || datagram.size() < 2) return nullptr;
    *tid = datagram[0];
    return request;
  }

  FakeGateway m_gateway{FakeGateway::kRecordOnly};
  WpsTestClient m_client{kWpsModeCL};
};

TEST_F(ClSession, GetWithoutHeadersCarriesTheDefaultBlockAndCountsTids) {
  for (std::uint8_t expectedTid : {1, 2}) {
    ASSERT_NE(m_client.Get("http://h/", ""), nullptr);
    std::vector<std::uint8_t> datagram;
    ASSERT_TRUE(m_gateway.WaitDatagram(&datagram, nullptr));
    std::vector<std::uint8_t> expected = {expectedTid, 0x40, 9, 'h', 't', 't', 'p', ':', '/', '/', 'h', '/'};
    expected.insert(expected.end(), kDefaultBlock.begin(), kDefaultBlock.end());
    EXPECT_EQ(datagram, expected);
  }
}

TEST_F(ClSession, PostCarriesTypeHeadersAndBody) {
  ASSERT_NE(m_client.Post("http://h/", "a=1", "application/x-www-form-urlencoded"), nullptr);
  std::vector<std::uint8_t> datagram;
  ASSERT_TRUE(m_gateway.WaitDatagram(&datagram, nullptr));
  // TID, Post, URI length 9, headers length 3 (content type 0x92, Accept */* as 0x80 0x80), URI, headers, body.
  const std::vector<std::uint8_t> expected = {1,   0x60, 9,   3,    'h',  't',  't', 'p', ':', '/',
                                              '/', 'h',  '/', 0x92, 0x80, 0x80, 'a', '=', '1'};
  EXPECT_EQ(datagram, expected);
}

TEST_F(ClSession, HeaderTheTablesRefuseGoesAsText) {
  ASSERT_NE(m_client.Get("http://h/", "Accept: */*\r\nDate: yesterday"), nullptr);
  std::vector<std::uint8_t> datagram;
  ASSERT_TRUE(m_gateway.WaitDatagram(&datagram, nullptr));
  const std::string tail("Date\0yesterday", 14);
  std::vector<std::uint8_t> expected = {1, 0x40, 9, 'h', 't', 't', 'p', ':', '/', '/', 'h', '/', 0x80, 0x80};
  expected.insert(expected.end(), tail.begin(), tail.end());
  expected.push_back(0);
  EXPECT_EQ(datagram, expected);
}

// The gateway is sent the address written from the host, port and target
// the client's reader finds in it, which the gateway reads alike; an address
// that reader refuses is not sent.
TEST_F(ClSession, AddressGoesWrittenFromTheHostItNames) {
  ASSERT_NE(m_client.Get("HTTP://h:08080?@o:80/x", ""), nullptr);
  std::vector<std::uint8_t> datagram;
  ASSERT_TRUE(m_gateway.WaitDatagram(&datagram, nullptr));
  const std::string uri = "http://h:8080/?@o:80/x";
  ASSERT_GT(datagram.size(), 3 + uri.size());
  EXPECT_EQ(datagram[2], uri.size());
  EXPECT_EQ(std::string(datagram.begin() + 3, datagram.begin() + 3 + static_cast<std::ptrdiff_t>(uri.size())), uri);
  unsigned code = 0;
  for (const char* refused : {"http://h\\@o:80/x", "http://h%5c@o:80/x", "/x"}) {
    EXPECT_EQ(m_client.Get(refused, "", &code), nullptr) << refused;
    EXPECT_EQ(code, 3u) << refused;
  }
  EXPECT_FALSE(m_gateway.WaitDatagram(&datagram, nullptr, 300));
}

TEST_F(ClSession, RepliesFromAnotherPortAreIgnored) {
  std::uint8_t tid = 0;
  std::uint16_t clientPort = 0;
  hreq request = GetAndCatch(&tid, &clientPort);
  ASSERT_NE(request, nullptr);
  // Same TID, same address, another port: not the gateway of this session.
  m_gateway.SendAsStranger({tid, 0x04, 0x20, 0x01, 0x83, 'f', 'a', 'k', 'e'}, clientPort);
  TestResult result;
  EXPECT_FALSE(m_client.WaitResult(request, &result, 500));
  m_gateway.Send({tid, 0x04, 0x20, 0x01, 0x83, 'r', 'e', 'a', 'l'}, clientPort);
  ASSERT_TRUE(m_client.WaitResult(request, &result, 3000));
  EXPECT_EQ(result.body, "real");
  EXPECT_EQ(result.contentType, "text/plain");
  EXPECT_EQ(result.status, 0x20u);
}

TEST_F(ClSession, PushesAreTakenOnlyFromTheGateway) {
  const std::uint16_t clientPort = m_client.LocalPort();
  m_gateway.SendAsStranger({0x00, 0x06, 0x01, 0x83, 'x'}, clientPort);
  TestResult push;
  EXPECT_FALSE(m_client.WaitPush(&push, 500));
  m_gateway.Send({0x00, 0x06, 0x01, 0x83, 'p', 'u', 's', 'h'}, clientPort);
  ASSERT_TRUE(m_client.WaitPush(&push, 3000));
  EXPECT_EQ(push.body, "push");
  EXPECT_EQ(push.status, 0u);  // the push value
}

struct DatagramCase {
  const char* name;
  std::vector<std::uint8_t> tail;  // after the TID
};

class ClBadReply : public ClSession, public ::testing::WithParamInterface<DatagramCase> {};

// Malformed or foreign datagrams are dropped; the request still gets its real reply.
TEST_P(ClBadReply, IsDroppedAndTheRequestStaysOpen) {
  std::uint8_t tid = 0;
  std::uint16_t clientPort = 0;
  hreq request = GetAndCatch(&tid, &clientPort);
  ASSERT_NE(request, nullptr);
  std::vector<std::uint8_t> bad = {tid};
  bad.insert(bad.end(), GetParam().tail.begin(), GetParam().tail.end());
  if (GetParam().name == std::string("UnknownTid")) bad[0] = static_cast<std::uint8_t>(tid + 1);
  m_gateway.Send(bad, clientPort);
  TestResult result;
  EXPECT_FALSE(m_client.WaitResult(request, &result, 300));
  m_gateway.Send({tid, 0x04, 0x20, 0x01, 0x83, 'o', 'k'}, clientPort);
  ASSERT_TRUE(m_client.WaitResult(request, &result, 3000));
  EXPECT_EQ(result.body, "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, ClBadReply,
    ::testing::Values(DatagramCase{"TooShort", {0x04, 0x20}},
                      DatagramCase{"OtherType", {0x05, 0x20, 0x01, 0x83}},
                      DatagramCase{"HeadersPastTheEnd", {0x04, 0x20, 0x09, 0x83}},
                      DatagramCase{"UintvarNotEnded", {0x04, 0x20, 0x81}},
                      DatagramCase{"UnknownTid", {0x04, 0x20, 0x01, 0x83, 'n', 'o'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClSession, ReplyLargerThanTheReceiveLimitFailsItsRequest) {
  std::uint8_t tid = 0;
  std::uint16_t clientPort = 0;
  hreq request = GetAndCatch(&tid, &clientPort);
  ASSERT_NE(request, nullptr);
  std::vector<std::uint8_t> reply = {tid, 0x04, 0x20, 0x01, 0x83};
  reply.resize(65000, 'x');  // past the 64,512 bytes the socket takes
  m_gateway.Send(reply, clientPort);
  TestResult result;
  ASSERT_TRUE(m_client.WaitResult(request, &result, 3000));
  EXPECT_EQ(result.status, 0x63u);
  EXPECT_EQ(result.error, kWpsErrorReplyCut);
  EXPECT_TRUE(result.body.empty());
  // The request has ended: the whole reply coming late finds nothing.
  m_gateway.Send({tid, 0x04, 0x20, 0x01, 0x83, 'o', 'k'}, clientPort);
  EXPECT_FALSE(m_client.WaitResult(request, &result, 300));
}

TEST_F(ClSession, ReplyAfterAbortIsNeverDelivered) {
  std::uint8_t tid = 0;
  std::uint16_t clientPort = 0;
  hreq request = GetAndCatch(&tid, &clientPort);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(wps_abort(request), 0u);
  m_gateway.Send({tid, 0x04, 0x20, 0x01, 0x83, 'l', 'a', 't', 'e'}, clientPort);
  TestResult result;
  EXPECT_FALSE(m_client.WaitResult(request, &result, 500));
}

TEST_F(ClSession, CloseInsideTheResultCallbackIsDeferred) {
  std::uint8_t tid = 0;
  std::uint16_t clientPort = 0;
  hreq request = GetAndCatch(&tid, &clientPort);
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(clientPort, m_client.LocalPort());
  m_client.CloseInNextResult();
  m_gateway.Send({tid, 0x04, 0x20, 0x01, 0x83, 'o', 'k'}, clientPort);
  unsigned code = 99;
  ASSERT_TRUE(m_client.ClosedInCallback(&code, 3000));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(wps_close(m_client.Handle()), kWpsNotRegistered);
  // The listen thread ends the object once the callback is back: its socket is closed.
  EXPECT_TRUE(UdpPortReleased(clientPort, 3000));
}

// A gateway that never answers: each request ends with the gateway's
// time-out once the wait the handle allows has passed, and the stack goes
// on serving requests after it.
TEST_F(ClSession, UnansweredRequestEndsWithTheGatewayTimeout) {
  std::uint32_t value = 0;
  EXPECT_EQ(wps_get_prm(m_client.Handle(), kWpsLayerWsp, kWpsWspRequestTimeout, &value), 0u);
  EXPECT_EQ(value, 60000u);
  EXPECT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerWsp, kWpsWspRequestTimeout, 0), 4u);
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerWsp, kWpsWspRequestTimeout, 200), 0u);
  for (int round = 0; round < 2; ++round) {
    std::uint8_t tid = 0;
    std::uint16_t clientPort = 0;
    const hreq request = GetAndCatch(&tid, &clientPort);
    ASSERT_NE(request, nullptr);
    TestResult result;
    ASSERT_TRUE(m_client.WaitResult(request, &result, 5000)) << "round " << round;
    EXPECT_EQ(result.status, 0x48u);
    EXPECT_EQ(result.error, kWpsErrorGatewayTimeout);
    EXPECT_TRUE(result.body.empty());
  }
}

// Ending the session or the handle from inside a callback, on the listen
// thread (a reply, a push) or the timer thread (a time-out's result): the
// stack comes through, and a new session's request ends as it should.
struct EndCase {
  const char* name;
  int callback;
  bool reply;  // the gateway answers the request (else it times out)
  CallbackEnd how;
};

class ClEndInCallback : public ClSession, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ClEndInCallback, StackComesThrough) {
  const EndCase& c = GetParam();
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerWsp, kWpsWspRequestTimeout, 200), 0u);
  const std::uint16_t port = m_client.LocalPort();
  m_client.CloseInNextResult(c.callback, c.how);
  if (c.callback == kWpsCbPush) {
    m_gateway.Send({0x00, 0x06, 0x01, 0x83, 'p', 'u', 's', 'h'}, port);
  } else {
    std::uint8_t tid = 0;
    std::uint16_t clientPort = 0;
    ASSERT_NE(GetAndCatch(&tid, &clientPort), nullptr);
    if (c.reply) m_gateway.Send({tid, 0x04, 0x20, 0x01, 0x83, 'o', 'k'}, clientPort);
  }
  unsigned code = 99;
  ASSERT_TRUE(m_client.ClosedInCallback(&code, 3000));
  EXPECT_EQ(code, 0u);
  if (c.how == CallbackEnd::kClose) {
    EXPECT_TRUE(UdpPortReleased(port, 3000));
    return;
  }
  ASSERT_EQ(m_client.Connect(m_gateway.Port()), 0u);
  const hreq next = m_client.Get("http://127.0.0.1/next");
  ASSERT_NE(next, nullptr);
  TestResult result;
  ASSERT_TRUE(m_client.WaitResult(next, &result, 3000));
  EXPECT_EQ(result.error, kWpsErrorGatewayTimeout);
}

INSTANTIATE_TEST_SUITE_P(Ends, ClEndInCallback,
                         ::testing::Values(EndCase{"DisconnectInReply", kWpsCbResult, true, CallbackEnd::kDisconnect},
                                           EndCase{"DisconnectInTimeOut", kWpsCbResult, false, CallbackEnd::kDisconnect},
                                           EndCase{"CloseInTimeOut", kWpsCbResult, false, CallbackEnd::kClose},
                                           EndCase{"DisconnectInPush", kWpsCbPush, false, CallbackEnd::kDisconnect},
                                           EndCase{"CloseInPush", kWpsCbPush, false, CallbackEnd::kClose}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClSession, EncodingVersionParameter) {
  std::uint32_t value = 0;
  EXPECT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerWsp, 0, 22), 4u);
  EXPECT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerWsp, 0, 20), 0u);
  EXPECT_EQ(wps_get_prm(m_client.Handle(), kWpsLayerWsp, 0, &value), 0u);
  EXPECT_EQ(value, 20u);
  EXPECT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerWsp, 1, 0), 3u);
  EXPECT_EQ(wps_get_prm(m_client.Handle(), kWpsLayerUdp, 2, &value), 0u);
  EXPECT_EQ(value, m_client.LocalPort());
}

}  // namespace
