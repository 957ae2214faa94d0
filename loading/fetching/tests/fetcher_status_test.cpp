// How the fetcher hands on a response status it does not follow itself.
#include <gtest/gtest.h>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/tests/recording_fetcher.h"

namespace {

TEST(FetcherStatusTest, StatusFromTheHeadIsReportedButNotFollowed) {
  DiskCache cache;
  CookieJar jar;
  LockedPageRequest current;
  RecordingFetcher fetcher(current, jar, cache);
  const char* head = "HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\n";
  fetcher.OnResult(0, "http://127.0.0.1/x", 0, nullptr, 0, "", 0, head, true);
  auto responses = fetcher.WaitForResponses(1);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].status, 301);
  EXPECT_EQ(fetcher.Redirects(), 0);
}

// A redirect that names no target ends the request with its own failure,
// so that the load does not wait for ever.
TEST(FetcherStatusTest, RedirectWithoutLocationEndsTheRequest) {
  DiskCache cache;
  CookieJar jar;
  LockedPageRequest current;
  RecordingFetcher fetcher(current, jar, cache);
  fetcher.OnResult(0, "http://127.0.0.1/x", 0, nullptr, 0, "", 302, "HTTP/1.1 302 Found\r\n", true);
  EXPECT_EQ(fetcher.Redirects(), 0);
  fetcher.Stop();
  auto responses = fetcher.WaitForResponses(1);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].code, kFetchRedirectWithoutLocation);
  EXPECT_EQ(responses[0].status, 302);
  EXPECT_TRUE(responses[0].last);
}

}  // namespace
