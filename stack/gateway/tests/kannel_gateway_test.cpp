// Both gateway modes against Kannel's bearerbox and wapbox, whose ports are
// on a loopback address of their own (the relay's on 127.0.0.1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack/wbxml/wbxml_decoder.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"
#include "testing/wps_test_client.h"

namespace {

constexpr std::uint16_t kConnectionlessPort = 9200;
constexpr std::uint16_t kSessionPort = 9201;

std::string BigBody() {
  std::string body;
  char line[64];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(line, sizeof line, "line %05d of a body that needs WTP segmentation\n", i);
    body += line;
  }
  return body;
}

class KannelGateway : public PeerSuite<GatewayPeer> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }

  // A client of the mode with its session up (event 0 for a connection-oriented
  // one), to the gateway or, given its address, another peer such as the relay.
  static void Open(WpsTestClient& client, int mode, std::uint16_t port, const char* host = nullptr) {
    ASSERT_TRUE(client.Ready());
    ASSERT_EQ(client.Connect(port, nullptr, host != nullptr ? host : SuitePeer().Host().c_str()), 0u);
    if (mode == kWpsModeCO) {
      TestEvent event;
      ASSERT_TRUE(client.WaitEvent(&event));
      ASSERT_EQ(event.kind, kWpsSessionConnected);
    }
  }
};

struct FetchCase {
  const char* name;
  int mode;
  bool post;
  const char* path;
  std::string body;
  std::uint32_t status;
  const char* contentType;
  std::string expected;  // the whole body, or "" to skip the check
};

void PrintTo(const FetchCase& c, std::ostream* out) { *out << c.name; }

std::vector<FetchCase> FetchCases() {
  const std::string hello = "Hello through the gateway\n";
  const std::string form = "a=1&b=two";
  const std::string posted = "posted 9 bytes of application/x-www-form-urlencoded\n" + form;
  const std::string bigPost(12000, 'x');
  const std::string bigPosted = "posted 12000 bytes of text/plain\n" + bigPost;
  return {
      {"CoGet", kWpsModeCO, false, "/hello.txt", "", 0x20, "text/plain", hello},
      {"ClGet", kWpsModeCL, false, "/hello.txt", "", 0x20, "text/plain", hello},
      {"CoPost", kWpsModeCO, true, "/echo", form, 0x20, "text/plain", posted},
      {"ClPost", kWpsModeCL, true, "/echo", form, 0x20, "text/plain", posted},
      {"CoBigResult", kWpsModeCO, false, "/big.txt", "", 0x20, "text/plain", BigBody()},
      {"ClBigResult", kWpsModeCL, false, "/big.txt", "", 0x20, "text/plain", BigBody()},
      {"CoBigPost", kWpsModeCO, true, "/echo", bigPost, 0x20, "text/plain", bigPosted},
      {"CoNotFound", kWpsModeCO, false, "/missing", "", 0x44, "text/plain", ""},
      {"ClNotFound", kWpsModeCL, false, "/missing", "", 0x44, "text/plain", ""},
  };
}

class KannelFetch : public KannelGateway, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(KannelFetch, ResultMatchesTheServer) {
  const FetchCase& c = GetParam();
  WpsTestClient client(c.mode);
  Open(client, c.mode, c.mode == kWpsModeCO ? kSessionPort : kConnectionlessPort);
  unsigned code = 99;
  const std::string url = SuitePeer().Url(c.path);
  const char* type = c.body.size() > 100 ? "text/plain" : "application/x-www-form-urlencoded";
  hreq request = c.post ? client.Post(url, c.body, type, &code) : client.Get(url, WpsTestClient::kAcceptAll, &code);
  ASSERT_EQ(code, 0u);
  TestResult result;
  ASSERT_TRUE(client.WaitResult(request, &result));
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.contentType.rfind(c.contentType, 0), 0u) << result.contentType;
  if (!c.expected.empty()) {
    EXPECT_TRUE(result.body == c.expected) << "got " << result.body.size() << " bytes, expected " << c.expected.size()
                                           << ": " << result.body.substr(0, 80);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, KannelFetch, ::testing::ValuesIn(FetchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KannelGateway, ConnectAndDisconnectRaiseNoEventForTheUser) {
  WpsTestClient client(kWpsModeCO);
  Open(client, kWpsModeCO, kSessionPort);
  EXPECT_EQ(wps_disconnect(client.Session()), 0u);
  // The session is gone from the registry before the layer reports it.
  TestEvent event;
  EXPECT_FALSE(client.WaitEvent(&event, 500));
  // The handle connects again afterwards.
  Open(client, kWpsModeCO, kSessionPort);
}

TEST_F(KannelGateway, WmlDeckComesBackCompiledAndDecodes) {
  for (int mode : {kWpsModeCO, kWpsModeCL}) {
    WpsTestClient client(mode);
    Open(client, mode, mode == kWpsModeCO ? kSessionPort : kConnectionlessPort);
    hreq request = client.Get(SuitePeer().Url("/deck.wml"));
    ASSERT_NE(request, nullptr);
    TestResult result;
    ASSERT_TRUE(client.WaitResult(request, &result));
    EXPECT_EQ(result.status, 0x20u);
    EXPECT_EQ(result.contentType.rfind("application/vnd.wap.wmlc", 0), 0u) << result.contentType;
    std::string text(8192, '\0');
    std::uint32_t length = static_cast<std::uint32_t>(text.size());
    ASSERT_EQ(DecodeWbxml(reinterpret_cast<const std::uint8_t*>(result.body.data()),
                          static_cast<std::uint32_t>(result.body.size()), text.data(), &length, nullptr),
              kWbxmlOk);
    text.resize(length);
    EXPECT_NE(text.find("Compiled by the gateway"), std::string::npos) << text;
    EXPECT_NE(text.find("<card"), std::string::npos) << text;
  }
}

TEST_F(KannelGateway, LostResultSegmentIsRecovered) {
  // The relay drops the first result segment the gateway sends.
  WpsTestClient client(kWpsModeCO);
  Open(client, kWpsModeCO, static_cast<std::uint16_t>(SuitePeer().RelayPort()), "127.0.0.1");
  hreq request = client.Get(SuitePeer().Url("/big.txt"));
  ASSERT_NE(request, nullptr);
  TestResult result;
  ASSERT_TRUE(client.WaitResult(request, &result, 60000));
  EXPECT_EQ(result.status, 0x20u);
  EXPECT_TRUE(result.body == BigBody()) << "got " << result.body.size() << " bytes";
}

TEST_F(KannelGateway, ManyRequestsInFlightAllComeBack) {
  WpsTestClient client(kWpsModeCO);
  Open(client, kWpsModeCO, kSessionPort);
  std::vector<hreq> requests;
  for (int i = 0; i < 8; ++i) {
    hreq request = client.Get(SuitePeer().Url("/hello.txt"));
    ASSERT_NE(request, nullptr);
    requests.push_back(request);
  }
  for (hreq request : requests) {
    TestResult result;
    ASSERT_TRUE(client.WaitResult(request, &result));
    EXPECT_EQ(result.status, 0x20u);
  }
}

}  // namespace
