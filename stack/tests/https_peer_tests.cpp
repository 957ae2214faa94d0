// The HTTPS transport against `openssl s_server` with certificates made by the test.
#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include <string>
#include <vector>

#include "stack/core/callbacks.h"
#include "stack/tests/stack_client.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/test_certificates.h"

namespace {

class HttpsPeerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TestCertificates::Get().Made()) << TestCertificates::Get().Error(); }

  // Starts s_server with the named leaf; `extra` adds options.
  void Serve(const std::string& leaf, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> options = {"-cert", leaf + ".pem", "-key", leaf + ".key", "-cert_chain", "chain.pem"};
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_TRUE(m_server.StartTlsServer(options, TestCertificates::Get().Folder())) << m_server.Error();
    m_url = "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/";
  }

  std::string Der(const std::string& name) { return ReadFileText(TestCertificates::Get().Path(name)); }

  unsigned Trust(const std::string& der) {
    WpsCertPrm prm{0, reinterpret_cast<const std::uint8_t*>(der.data()), static_cast<std::int32_t>(der.size())};
    return wps_set_prm_ptr(m_client.Handle(), kWpsLayerTls, kWpsTlsTrustedCa, &prm, sizeof prm);
  }

  ResultRecord Fetch() {
    hreq request = m_client.Get(m_url);
    EXPECT_NE(request, nullptr);
    ResultRecord result;
    EXPECT_TRUE(m_client.WaitResult(request, &result, 10000));
    return result;
  }

  PeerProcess m_server;
  StackClient m_client{kWpsModeHttps};
  std::string m_url;
};

TEST_F(HttpsPeerTest, TrustedChainOfThreeIsQuestionedDeepestFirst) {
  Serve("leaf");
  ASSERT_EQ(m_client.Connect(), 0u);
  ASSERT_EQ(Trust(Der("root.der")), 0u);
  EXPECT_EQ(Trust(Der("root.der")), kWpsTlsRefused);  // already trusted
  m_client.RegisterCertCheck(-1);
  const ResultRecord r = Fetch();
  EXPECT_EQ(r.status, 0x20u);
  EXPECT_NE(r.body.find("<HTML>"), std::string::npos);  // read until the server closed
  const auto questions = m_client.Questions();
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions.front().depth, 2);
  EXPECT_EQ(questions.back().depth, 0);
  for (std::size_t i = 1; i < questions.size(); ++i) EXPECT_LE(questions[i].depth, questions[i - 1].depth);
  for (const CertQuestion& q : questions) {
    EXPECT_EQ(q.chainLength, 3);
    EXPECT_EQ(q.accept, 1u);
    EXPECT_EQ(q.error, 0);
  }
}

TEST_F(HttpsPeerTest, UntrustedChainIsTheClientsDecision) {
  Serve("leaf");
  ASSERT_EQ(m_client.Connect(), 0u);
  m_client.RegisterCertCheck(1);
  EXPECT_EQ(Fetch().status, 0x20u);
  bool refusedOne = false;
  for (const CertQuestion& q : m_client.Questions()) refusedOne |= q.accept == 0 && q.error != 0;
  EXPECT_TRUE(refusedOne);
}

TEST_F(HttpsPeerTest, RejectedCertificateFailsTheRequest) {
  Serve("leaf");
  ASSERT_EQ(m_client.Connect(), 0u);
  ASSERT_EQ(Trust(Der("root.der")), 0u);
  m_client.RegisterCertCheck(0);
  const ResultRecord r = Fetch();
  EXPECT_EQ(r.status, kWspStatusUnavailable);
  EXPECT_EQ(r.error, kWpsErrorCertificate);  // not taken for a network failure
  EXPECT_EQ(m_client.Questions().size(), 1u);  // the first refusal ends the questions
}

TEST_F(HttpsPeerTest, LogShowsNoBodyThatTravelledEncrypted) {
  // The HTTP peer over TLS echoes the request: the body goes out and comes back encrypted.
  const std::string folder = TestCertificates::Get().Folder();
  ASSERT_TRUE(m_server.StartServer({Python(), PeerScript("http_peer.py"), "0", folder + "/leaf.pem",
                                    folder + "/leaf.key"}))
      << m_server.Error();
  ASSERT_EQ(m_client.Connect(), 0u);
  m_client.RegisterCertCheck(1);
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/marlix.log";
  WpsLogPrm prm{path.c_str(), 4, 0};
  ASSERT_EQ(wps_init_log(&prm), 0u);
  hreq request = m_client.Post("https://127.0.0.1:" + std::to_string(m_server.Port()) + "/echo",
                               "field=encrypted-post-body", "application/x-www-form-urlencoded");
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r, 10000));
  WpsLogPrm off{"", 0, 0};
  wps_init_log(&off);
  EXPECT_NE(r.body.find("field=encrypted-post-body"), std::string::npos);
  const std::string log = ReadFileText(path);
  EXPECT_NE(log.find("sending to 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find("recieved from 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find("POST /echo"), std::string::npos) << log;  // the head is shown
  // Any five characters of the body: a dump line may cut it anywhere.
  const std::string secret = "encrypted-post-body";
  for (std::size_t i = 0; i + 5 <= secret.size(); ++i) {
    EXPECT_EQ(log.find(secret.substr(i, 5)), std::string::npos) << secret.substr(i, 5);
  }
  RemoveTree(dir);
}

TEST_F(HttpsPeerTest, CloseInsideTheResultCallbackReturns) {
  Serve("leaf");
  ASSERT_EQ(m_client.Connect(), 0u);
  ASSERT_EQ(Trust(Der("root.der")), 0u);
  m_client.CloseInNextCallback();
  EXPECT_EQ(Fetch().status, 0x20u);
  unsigned code = 99;
  EXPECT_TRUE(m_client.ClosedInCallback(&code, 5000));
  EXPECT_EQ(code, 0u);
}

struct VerdictCase {
  const char* leaf;
  bool trustRoot;
  std::uint32_t status;
  int depth0Error;  // expected error reported for the server's certificate, -1 for any non-zero
};

class HttpsVerdictTest : public HttpsPeerTest, public ::testing::WithParamInterface<VerdictCase> {};

// Without a certificate function the library's verdict stands: fail closed.
TEST_P(HttpsVerdictTest, LibraryVerdictStandsWithoutAClientFunction) {
  Serve(GetParam().leaf);
  ASSERT_EQ(m_client.Connect(), 0u);
  if (GetParam().trustRoot) {
    ASSERT_EQ(Trust(Der("root.der")), 0u);
  }
  const ResultRecord r = Fetch();
  EXPECT_EQ(r.status, GetParam().status) << GetParam().leaf;
  EXPECT_EQ(r.error, r.status == kWspStatusUnavailable ? kWpsErrorCertificate : kWpsErrorNone) << GetParam().leaf;
}

TEST_P(HttpsVerdictTest, ClientSeesTheVerificationError) {
  Serve(GetParam().leaf);
  ASSERT_EQ(m_client.Connect(), 0u);
  if (GetParam().trustRoot) {
    ASSERT_EQ(Trust(Der("root.der")), 0u);
  }
  m_client.RegisterCertCheck(-1);
  EXPECT_EQ(Fetch().status, GetParam().status);
  int error = 0;
  for (const CertQuestion& q : m_client.Questions()) {
    if (q.depth == 0 && q.error != 0) error = q.error;
  }
  if (GetParam().depth0Error < 0) {
    EXPECT_NE(error, 0);
  } else {
    EXPECT_EQ(error, GetParam().depth0Error);
  }
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpsVerdictTest,
                         ::testing::Values(VerdictCase{"leaf", true, 0x20, 0},
                                           VerdictCase{"leaf", false, kWspStatusUnavailable, 0},
                                           VerdictCase{"expired", true, kWspStatusUnavailable, X509_V_ERR_CERT_HAS_EXPIRED},
                                           VerdictCase{"wrong", true, kWspStatusUnavailable, -1}),
                         [](const auto& info) {
                           return CaseName(info.param.leaf, info.param.trustRoot ? "trusted" : "untrusted");
                         });

TEST_F(HttpsPeerTest, ClientCertificateGoesToAServerThatAsksForIt) {
  Serve("leaf", {"-Verify", "1", "-CAfile", "root.pem"});
  ASSERT_EQ(m_client.Connect(), 0u);
  ASSERT_EQ(Trust(Der("root.der")), 0u);
  m_client.RegisterClientCertQuery(-1);
  // None configured: the server refuses the handshake.
  EXPECT_EQ(Fetch().status, kWspStatusUnavailable);
  EXPECT_GE(m_client.ClientCertQueries(), 1);

  const std::string cert = Der("client.der");
  const std::string key = Der("client.key.der");
  const std::string badKey = "not a key";
  WpsCertKeyPrm bad{0, reinterpret_cast<const std::uint8_t*>(cert.data()), static_cast<std::int32_t>(cert.size()), 0,
                    reinterpret_cast<const std::uint8_t*>(badKey.data()), static_cast<std::int32_t>(badKey.size())};
  EXPECT_EQ(wps_set_prm_ptr(m_client.Handle(), kWpsLayerTls, kWpsTlsClientCert, &bad, sizeof bad), 6u);
  EXPECT_EQ(wps_set_prm_ptr(m_client.Handle(), kWpsLayerTls, kWpsTlsClientCert, &bad, 3), 5u);
  WpsCertKeyPrm good = bad;
  good.key = reinterpret_cast<const std::uint8_t*>(key.data());
  good.key_length = static_cast<std::int32_t>(key.size());
  ASSERT_EQ(wps_set_prm_ptr(m_client.Handle(), kWpsLayerTls, kWpsTlsClientCert, &good, sizeof good), 0u);
  EXPECT_EQ(Fetch().status, 0x20u);

  // The client may decline to present it.
  m_client.RegisterClientCertQuery(0);
  EXPECT_EQ(Fetch().status, kWspStatusUnavailable);
}

// The client-certificate question comes in the middle of the handshake: a
// client that aborts the request, disconnects or closes from inside it ends
// the request without a result, and the stack goes on.
class HttpsQuestionEndTest : public HttpsPeerTest, public ::testing::WithParamInterface<StackClient::CallbackEnd> {};

TEST_P(HttpsQuestionEndTest, EndingInsideTheClientCertificateQuestion) {
  Serve("leaf", {"-Verify", "1", "-CAfile", "root.pem"});
  ASSERT_EQ(m_client.Connect(), 0u);
  ASSERT_EQ(Trust(Der("root.der")), 0u);
  m_client.RegisterClientCertQuery(-1);
  m_client.CloseInNextCallback(kWpsCbClientCertQuery, GetParam());
  const hreq request = m_client.Get(m_url);
  ASSERT_NE(request, nullptr);
  unsigned code = 99;
  ASSERT_TRUE(m_client.ClosedInCallback(&code, 10000));
  EXPECT_EQ(code, 0u);
  ResultRecord result;
  EXPECT_FALSE(m_client.WaitResult(request, &result, 500));
  if (GetParam() == StackClient::CallbackEnd::kClose) return;
  if (GetParam() == StackClient::CallbackEnd::kDisconnect) {
    ASSERT_EQ(m_client.Connect(), 0u);
  }
  // Asked again, and without a certificate to present refused by the server.
  EXPECT_EQ(Fetch().status, kWspStatusUnavailable);
  EXPECT_EQ(m_client.ClientCertQueries(), 2);
}

INSTANTIATE_TEST_SUITE_P(Ends, HttpsQuestionEndTest,
                         ::testing::Values(StackClient::CallbackEnd::kAbort, StackClient::CallbackEnd::kDisconnect,
                                           StackClient::CallbackEnd::kClose),
                         [](const auto& info) {
                           switch (info.param) {
                             case StackClient::CallbackEnd::kAbort: return std::string("Abort");
                             case StackClient::CallbackEnd::kDisconnect: return std::string("Disconnect");
                             default: return std::string("Close");
                           }
                         });

}  // namespace
