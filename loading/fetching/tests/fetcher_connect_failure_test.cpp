// The fetcher when its session cannot connect to the gateway: the listener
// hears of the failure and every waiting request ends with it, instead of
// the load waiting for ever.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/tests/recording_fetcher.h"
#include "platform/net/winsock.h"
#include "testing/short_retry_timer.h"
#include "testing/temp_device.h"

namespace {

// Also records the connection events.
class ConnectRecordingFetcher : public RecordingFetcher {
 public:
  using RecordingFetcher::RecordingFetcher;
  ~ConnectRecordingFetcher() override { Stop(); }

  std::vector<std::int32_t> ConnectionCodes() {
    std::lock_guard<std::mutex> lock(codesLock_);
    return codes_;
  }

 protected:
  bool ConnectionEvent(std::int32_t, const char*, std::int32_t code, const char*) override {
    std::lock_guard<std::mutex> lock(codesLock_);
    codes_.push_back(code);
    return true;
  }

 private:
  std::mutex codesLock_;
  std::vector<std::int32_t> codes_;
};

// A UDP port on 127.0.0.1 that nothing listens on (bound once, then freed).
std::uint16_t UnusedUdpPort() {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  std::uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  closesocket(s);
  return port;
}

class FetcherConnectFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device("\\cache")));
    fetcher_ = std::make_unique<ConnectRecordingFetcher>(current_, jar_, cache_);
  }
  void TearDown() override { fetcher_.reset(); }

  // Starts the page and waits (bounded) for its one response.
  std::vector<RecordedResponse> LoadPage(const char* url) {
    current_.GetUrl().Set(url, false);
    EXPECT_EQ(fetcher_->Start(nullptr, true), 0);
    return fetcher_->WaitForResponses(1);
  }

  TempDevice device_;
  DiskCache cache_;
  CookieJar jar_;
  LockedPageRequest current_;
  std::unique_ptr<ConnectRecordingFetcher> fetcher_;
};

TEST_F(FetcherConnectFailureTest, GatewayThatCannotBeConnectedEndsThePageAndItsResources) {
  // No gateway address: the stack cannot open a session at all.
  ASSERT_EQ(fetcher_->Configure(nullptr, 9200, nullptr, nullptr, kSessionWspConnectionless), 1);
  std::vector<RecordedResponse> responses = LoadPage("http://127.0.0.1/page.wml");
  ASSERT_EQ(responses.size(), 1u) << "the load hung without a response";
  EXPECT_EQ(responses[0].id, 0);
  EXPECT_EQ(responses[0].url, "http://127.0.0.1/page.wml");
  EXPECT_EQ(responses[0].code, static_cast<std::int32_t>(kWpsFailed));
  EXPECT_EQ(responses[0].status, 0);
  EXPECT_TRUE(responses[0].last);
  EXPECT_EQ(fetcher_->ConnectionCodes(), (std::vector<std::int32_t>{-1, StackSession::kConnectionFailed}));

  // Later requests are not left queued behind the failure either.
  fetcher_->FetchResources({{"http://127.0.0.1/a.css", 1}, {"http://127.0.0.1/b.css", 2}}, true);
  responses = fetcher_->WaitForResponses(3);
  ASSERT_EQ(responses.size(), 3u);
  EXPECT_EQ(responses[1].id, 1);
  EXPECT_EQ(responses[1].code, static_cast<std::int32_t>(kWpsFailed));
  EXPECT_FALSE(responses[1].last);
  EXPECT_EQ(responses[2].id, 2);
  EXPECT_EQ(responses[2].code, static_cast<std::int32_t>(kWpsFailed));
  EXPECT_TRUE(responses[2].last);
}

TEST_F(FetcherConnectFailureTest, GatewayThatNeverAnswersTheConnectEndsThePage) {
  ShortRetryTimer timer;
  ASSERT_TRUE(timer.Set());
  const std::uint16_t port = UnusedUdpPort();
  ASSERT_NE(port, 0);
  ASSERT_EQ(fetcher_->Configure("127.0.0.1", port, nullptr, nullptr, kSessionWspConnectionOriented), 1);
  std::vector<RecordedResponse> responses = LoadPage("http://127.0.0.1/page.wml");
  ASSERT_EQ(responses.size(), 1u) << "the load hung without a response";
  EXPECT_EQ(responses[0].id, 0);
  EXPECT_NE(responses[0].code, 0);
  EXPECT_EQ(responses[0].status, 0);
  EXPECT_TRUE(responses[0].last);
  const std::vector<std::int32_t> codes = fetcher_->ConnectionCodes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), kWpsSessionDisconnected);
}

}  // namespace
