// The fetcher through tinyproxy on 127.0.0.1, which demands the proxy
// credentials, to the HTTP test server. The origin is named "vm" (an
// /etc/hosts name for 127.0.0.1) so that the proxy bypass list, which
// covers localhost and 127.0.0.0/8, does not send it around the proxy.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/tests/recording_fetcher.h"
#include "testing/login_proxy.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

// Sends requests through a proxy that demands a login and checks what the origin and the caller
// get to see. SetUp starts the origin and the proxy and builds the fetcher but does not configure
// it: each test calls Configure with its own credentials before the first Load. Results come back
// through the recording fetcher's list of responses.
class FetcherProxyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(origin_.StartServer({Python(), PeerScript("http_peer.py")})) << origin_.Error();
    ASSERT_TRUE(proxy_.Start(device_.Root(), "puser", "ppass")) << proxy_.Error();
    proxyPort_ = proxy_.Port();
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device("\\cache")));
    fetcher_ = std::make_unique<RecordingFetcher>(current_, jar_, cache_);
  }
  void TearDown() override {
    fetcher_.reset();
    origin_.Stop();
  }

  // `already` is the number of responses earlier loads left in the fetcher's list; the one after
  // them belongs to this load.
  RecordedResponse Load(const std::string& path, std::size_t already = 0) {
    current_.GetUrl().Set("http://vm:" + std::to_string(origin_.Port()) + path, false);
    EXPECT_EQ(fetcher_->Start(nullptr, true), 0);
    auto responses = fetcher_->WaitForResponses(already + 1);
    if (responses.size() <= already) return RecordedResponse{0, "", -999, "", "", 0, "", 0, 0, false, false};
    return responses[already];
  }

  TempDevice device_;
  PeerProcess origin_;
  LoginProxy proxy_;
  int proxyPort_ = 0;
  DiskCache cache_;
  CookieJar jar_;
  LockedPageRequest current_;
  std::unique_ptr<RecordingFetcher> fetcher_;
};

TEST_F(FetcherProxyTest, CredentialsReachTheProxyAndPagesArrive) {
  ASSERT_EQ(fetcher_->Configure("127.0.0.1", static_cast<std::uint16_t>(proxyPort_), "puser", "ppass", kSessionHttp), 1);
  RecordedResponse page = Load("/page.wml");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<card id=\"c\">"), std::string::npos);
  // The redirect is followed inside the fetcher and adds a single response to the list, which is
  // why the next load passes 2 and not a higher number.
  RecordedResponse redirected = Load("/redirect?code=302&n=2", 1);
  EXPECT_EQ(redirected.body, "arrived GET ");
  RecordedResponse echo = Load("/echo", 2);
  EXPECT_EQ(echo.status, 200);
  // The login is meant for the proxy alone, so its header must not turn up in what the origin
  // echoes.
  EXPECT_EQ(echo.body.find("Proxy-Authorization"), std::string::npos) << echo.body;
}

TEST_F(FetcherProxyTest, WrongCredentialsAreRefusedByTheProxy) {
  // Configure still returns 1 with a wrong password; the refusal shows up only in the status of
  // the first load.
  ASSERT_EQ(fetcher_->Configure("127.0.0.1", static_cast<std::uint16_t>(proxyPort_), "puser", "wrong", kSessionHttp), 1);
  // tinyproxy answers a refused login with 401.
  const std::int32_t status = Load("/page.wml").status;
  // 407 is the standard status for a missing or refused proxy login, so either answer passes.
  EXPECT_TRUE(status == 401 || status == 407) << status;
}

}  // namespace
