// Requests through a real proxy (tinyproxy with BasicAuth) started by the test.
#include <gtest/gtest.h>

#include <string>

#include "stack/core/callbacks.h"
#include "stack/tests/stack_client.h"
#include "testing/login_proxy.h"
#include "testing/peer_process.h"
#include "testing/test_certificates.h"

namespace {

constexpr const char* kCredentials = "Proxy-Authorization: Basic dGVzdHVzZXI6czNjcmV0";  // testuser:s3cret

class ProxyPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TestCertificates& certificates = TestCertificates::Get();
    ASSERT_TRUE(certificates.Made()) << certificates.Error();
    ASSERT_TRUE(m_origin.StartServer({Python(), PeerScript("http_peer.py")})) << m_origin.Error();
    m_originPort = m_origin.Port();
    ASSERT_TRUE(m_tlsOrigin.StartServer(
        {Python(), PeerScript("http_peer.py"), "0", certificates.Path("leaf.pem"), certificates.Path("leaf.key")}))
        << m_tlsOrigin.Error();
    m_tlsPort = m_tlsOrigin.Port();

    // Each test's tinyproxy has a folder of its own for its configuration,
    // and a port it was seen to listen on: tests running at once never
    // share either.
    m_proxyFolder = MakeTempDir();
    ASSERT_FALSE(m_proxyFolder.empty());
    ASSERT_TRUE(m_proxy.Start(m_proxyFolder, "testuser", "s3cret")) << m_proxy.Error();
    m_proxyPort = m_proxy.Port();
  }
  void TearDown() override {
    if (!m_proxyFolder.empty()) RemoveTree(m_proxyFolder);
  }

  ResultRecord Fetch(StackClient& client, const std::string& url) {
    hreq request = client.Get(url);
    EXPECT_NE(request, nullptr);
    ResultRecord result;
    EXPECT_TRUE(client.WaitResult(request, &result, 10000));
    return result;
  }

  std::string OriginUrl(const std::string& path) { return "http://127.0.0.1:" + std::to_string(m_originPort) + path; }

  PeerProcess m_origin;
  PeerProcess m_tlsOrigin;
  LoginProxy m_proxy;
  std::string m_proxyFolder;
  int m_originPort = 0;
  int m_tlsPort = 0;
  int m_proxyPort = 0;
};

TEST_F(ProxyPeerTest, AbsoluteUriWithCredentialsThatTheOriginNeverSees) {
  StackClient client(kWpsModeHttp);
  ASSERT_EQ(client.Connect("127.0.0.1", static_cast<std::uint16_t>(m_proxyPort), kCredentials), 0u);
  const ResultRecord r = Fetch(client, OriginUrl("/headers"));
  EXPECT_EQ(r.status, 0x20u);
  EXPECT_NE(r.body.find("GET /headers"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("Proxy-Authorization"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("dGVzdHVzZXI6czNjcmV0"), std::string::npos) << r.body;
}

TEST_F(ProxyPeerTest, WithoutCredentialsTheProxyAnswers407) {
  StackClient client(kWpsModeHttp);
  ASSERT_EQ(client.Connect("127.0.0.1", static_cast<std::uint16_t>(m_proxyPort), nullptr), 0u);
  EXPECT_EQ(Fetch(client, OriginUrl("/plain")).status, 0x47u);
}

TEST_F(ProxyPeerTest, BypassedHostGetsNoCredentials) {
  StackClient client(kWpsModeHttp);
  ASSERT_EQ(client.Connect("127.0.0.1", static_cast<std::uint16_t>(m_proxyPort), kCredentials), 0u);
  ASSERT_EQ(wps_set_prm_ptr(client.Handle(), kWpsLayerHttp, kWpsHttpProxyBypass, "127.0.0.0/8", 0), 0u);
  const ResultRecord r = Fetch(client, OriginUrl("/headers"));
  EXPECT_EQ(r.status, 0x20u);
  EXPECT_NE(r.body.find("GET /headers HTTP/1.1"), std::string::npos) << r.body;  // direct: no absolute URI
  EXPECT_EQ(r.body.find("Proxy-Authorization"), std::string::npos) << r.body;
}

TEST_F(ProxyPeerTest, HttpsGoesThroughAnAuthenticatedTunnel) {
  StackClient client(kWpsModeHttps);
  ASSERT_EQ(client.Connect("127.0.0.1", static_cast<std::uint16_t>(m_proxyPort), kCredentials), 0u);
  client.RegisterCertCheck(1);
  const ResultRecord r = Fetch(client, "https://127.0.0.1:" + std::to_string(m_tlsPort) + "/headers");
  EXPECT_EQ(r.status, 0x20u);
  // Inside the tunnel the credentials are not repeated.
  EXPECT_NE(r.body.find("/headers HTTP/1.1"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("Proxy-Authorization"), std::string::npos) << r.body;
}

TEST_F(ProxyPeerTest, RefusedTunnelFailsWith503) {
  StackClient client(kWpsModeHttps);
  ASSERT_EQ(client.Connect("127.0.0.1", static_cast<std::uint16_t>(m_proxyPort), nullptr), 0u);
  client.RegisterCertCheck(1);
  EXPECT_EQ(Fetch(client, "https://127.0.0.1:" + std::to_string(m_tlsPort) + "/headers").status, kWspStatusUnavailable);
}

}  // namespace
