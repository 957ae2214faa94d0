// The fetcher against openssl s_server on 127.0.0.1 with certificates made
// for the test: trusted, trusted but for another host, and self-signed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/tests/recording_fetcher.h"
#include "testing/peer_process.h"
#include "testing/scoped_env.h"
#include "testing/temp_device.h"

#include <openssl/x509_vfy.h>

namespace {

// Checks how a fetcher treats server certificates over TLS, with a CA, two certificates signed by
// it and a self-signed one made anew for each test. SetUp names the CA in SSL_CERT_FILE; a test
// then calls StartServer with a certificate name, which also builds and configures the fetcher,
// and after that starts its requests. Responses and certificate questions are read back from the
// recording fetcher, so a refusal after a question can be told from one without.
class FetcherHttpsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = device_.Host("\\tls").string();
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(MakeCertificates()) << "openssl could not make the test certificates";
    env_.Set("SSL_CERT_FILE", dir_ + "/ca.pem");
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device("\\cache")));
  }
  // The fetcher goes first, so its destructor stops it while the server is still up.
  void TearDown() override {
    fetcher_.reset();
    server_.Stop();
  }

  // Splits at every space and knows no quoting, so no single argument, the directory path
  // included, may contain a space. "req -nodes" becomes the arguments openssl, req and -nodes.
  bool OpenSsl(const std::string& args) {
    std::vector<std::string> argv{"openssl"};
    std::size_t start = 0;
    while (start < args.size()) {
      std::size_t space = args.find(' ', start);
      if (space == std::string::npos) space = args.size();
      argv.push_back(args.substr(start, space - start));
      start = space + 1;
    }
    return RunCommand(argv) == 0;
  }

  // A CA, server certificates it signs for 127.0.0.1 and for another name, and a self-signed one.
  bool MakeCertificates() {
    const std::string d = dir_ + "/";
    // Makes a key and a signing request, then has the CA sign it. The subjectAltName goes in
    // through the extension file at the signing step, because x509 -req does not take extensions
    // from the request by default.
    auto server = [&](const std::string& name, const std::string& san) {
      std::ofstream(d + name + ".ext") << "subjectAltName=" << san << "\n";
      return OpenSsl("req -newkey rsa:2048 -nodes -keyout " + d + name + ".key -subj /CN=" + name + " -out " + d +
                     name + ".csr") &&
             OpenSsl("x509 -req -in " + d + name + ".csr -CA " + d + "ca.pem -CAkey " + d + "ca.key -CAcreateserial -days 2 -out " +
                     d + name + ".pem -extfile " + d + name + ".ext");
    };
    std::ofstream(d + "self.ext") << "subjectAltName=IP:127.0.0.1\n";
    // The CA has to come first, as both server() calls sign with ca.pem and ca.key. The && chain
    // stops at the first command that fails.
    return OpenSsl("req -x509 -newkey rsa:2048 -nodes -keyout " + d + "ca.key -subj /CN=Test-CA -days 2 -out " + d +
                   "ca.pem") &&
           server("local", "IP:127.0.0.1") && server("other", "DNS:other.test") &&
           OpenSsl("req -x509 -newkey rsa:2048 -nodes -keyout " + d + "self.key -subj /CN=self -days 2 -out " + d +
                   "self.pem -addext subjectAltName=IP:127.0.0.1");
  }

  // Builds a new fetcher, so flags such as acceptCertificates must be set after this call. The
  // null and 0 arguments stand where the proxy tests pass a host, port, user and password.
  void StartServer(const std::string& name) {
    ASSERT_TRUE(server_.StartTlsServer({"-cert", dir_ + "/" + name + ".pem", "-key", dir_ + "/" + name + ".key"}))
        << server_.Error();
    port_ = server_.Port();
    fetcher_ = std::make_unique<RecordingFetcher>(current_, jar_, cache_);
    ASSERT_EQ(fetcher_->Configure(nullptr, 0, nullptr, nullptr, kSessionHttp), 1);
  }

  std::string Url(const std::string& path = "/") const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Recorded responses pile up in the fetcher, so `already` says how many earlier ones to skip: a
  // second load passes 1, waits for two and returns responses[1].
  RecordedResponse Load(const std::string& url, std::size_t already = 0) {
    current_.GetUrl().Set(url, false);
    EXPECT_EQ(fetcher_->Start(nullptr, true), 0);
    auto responses = fetcher_->WaitForResponses(already + 1);
    // If the wait timed out, a placeholder with status 0 and code -999 is returned instead of
    // indexing past the end.
    if (responses.size() <= already) return RecordedResponse{0, "", -999, "", "", 0, "", 0, 0, false, false};
    return responses[already];
  }

  ScopedEnv env_;
  TempDevice device_;
  std::string dir_;
  PeerProcess server_;
  int port_ = 0;
  DiskCache cache_;
  CookieJar jar_;
  LockedPageRequest current_;
  // Built from current_, jar_ and cache_, so it is declared after them and would be destroyed
  // before them.
  std::unique_ptr<RecordingFetcher> fetcher_;
};

TEST_F(FetcherHttpsTest, TrustedServerForThisHostAsksNothing) {
  StartServer("local");
  RecordedResponse page = Load(Url());
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("s_server"), std::string::npos);
  EXPECT_TRUE(fetcher_->Certificates().empty());
}

// Start-up reads no certificates: the bundle is read when the first https
// request needs it, so one that appears after the configuration is used.
TEST_F(FetcherHttpsTest, BundleIsReadWhenTheFirstHttpsRequestNeedsIt) {
  const std::string bundle = dir_ + "/later.pem";
  env_.Set("SSL_CERT_FILE", bundle);
  StartServer("local");
  // Copied only after StartServer has configured the fetcher; until then the named bundle does not
  // exist, so a status of 200 shows that it was read later.
  ASSERT_EQ(RunCommand({"cp", dir_ + "/ca.pem", bundle}), 0);
  RecordedResponse page = Load(Url());
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(fetcher_->Certificates().empty());
}

// The chain leads to the trusted CA, but the certificate names other.test while the request goes
// to 127.0.0.1. The one question is therefore about the name, at depth 0, the server's own
// certificate.
TEST_F(FetcherHttpsTest, TrustedChainForAnotherHostIsQuestioned) {
  StartServer("other");
  RecordedResponse refused = Load(Url());
  EXPECT_NE(refused.status, 200);
  auto asked = fetcher_->Certificates();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].error, X509_V_ERR_HOSTNAME_MISMATCH);
  EXPECT_EQ(asked[0].depth, 0);
}

TEST_F(FetcherHttpsTest, AcceptedCertificateIsRememberedForItsHostOnly) {
  StartServer("self");
  fetcher_->acceptCertificates = true;
  EXPECT_EQ(Load(Url()).status, 200);
  // One load may ask more than once, so the second load is compared with this count and not with
  // 1.
  const std::size_t asked = fetcher_->Certificates().size();
  EXPECT_GE(asked, 1u);
  EXPECT_EQ(Load(Url(), 1).status, 200);
  EXPECT_EQ(fetcher_->Certificates().size(), asked);
  // Another fetcher (another loader) has not accepted it: it asks again.
  fetcher_->acceptCertificates = false;
  // Shares the request, cookie jar and cache with the first fetcher, so an acceptance kept in any
  // of those would show up here as a missing question.
  RecordingFetcher fresh(current_, jar_, cache_);
  fresh.Configure(nullptr, 0, nullptr, nullptr, kSessionHttp);
  current_.GetUrl().Set(Url(), false);
  ASSERT_EQ(fresh.Start(nullptr, true), 0);
  auto responses = fresh.WaitForResponses(1);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_NE(responses[0].status, 200);
  EXPECT_FALSE(fresh.Certificates().empty());
}

TEST_F(FetcherHttpsTest, SubResourceWithACertificateProblemIsRefusedWithoutAsking) {
  StartServer("self");
  // With this set, a question would be answered with yes, so the refusal below cannot come from
  // the callback's answer.
  fetcher_->acceptCertificates = true;
  current_.GetUrl().Set("http://127.0.0.1/page", false);
  fetcher_->FetchResources({{Url("/style.css"), 4}}, true);
  auto responses = fetcher_->WaitForResponses(1);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].id, 4);
  EXPECT_NE(responses[0].status, 200);
  EXPECT_TRUE(fetcher_->Certificates().empty());
}

}  // namespace
