// The fetcher against a real HTTP server on 127.0.0.1, in direct HTTP mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/tests/recording_fetcher.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/peer_suite.h"
#include "testing/temp_device.h"

namespace {

// One server process serves the whole suite, while the cache, cookie jar, current request and
// fetcher are new for each test. A test sets the URL, and where needed the body or credentials, on
// current_, starts the fetcher and then reads the responses it has recorded.
class FetcherHttpTest : public PeerSuite<> {
 protected:
  static void SetUpTestSuite() {
    // The hostile server serves the test pages too.
    StartSuitePeer([](PeerProcess& peer) { return peer.StartServer({Python(), PeerScript("hostile_peer.py")}); });
  }

  void SetUp() override {
    PeerSuite::SetUp();
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device("\\cache")));
    fetcher_ = std::make_unique<RecordingFetcher>(current_, jar_, cache_);
    ASSERT_EQ(fetcher_->Configure(nullptr, 0, nullptr, nullptr, kSessionHttp), 1);
  }
  // Ends the fetcher first, while the request, jar and cache it works with still exist.
  void TearDown() override { fetcher_.reset(); }

  std::string Origin(const char* host = "127.0.0.1") const {
    return std::string("http://") + host + ":" + std::to_string(SuitePeer().Port());
  }

  // Starts the current request for `path` and waits for its first response.
  RecordedResponse Load(const std::string& url, bool reload = false, std::size_t already = 0) {
    current_.GetUrl().Set(url, false);
    EXPECT_EQ(fetcher_->Start(nullptr, reload), 0);
    // Recorded responses pile up over a test. A second load passes already = 1, waits until there
    // are two and returns the one at index 1.
    auto responses = fetcher_->WaitForResponses(already + 1);
    // The wait can end without a new response. The code -999 then makes the test's comparisons
    // fail, where an index past the end would be undefined.
    if (responses.size() <= already) return RecordedResponse{0, "", -999, "", "", 0, "", 0, 0, false, false};
    return responses[already];
  }

  TempDevice device_;
  DiskCache cache_;
  CookieJar jar_;
  LockedPageRequest current_;
  std::unique_ptr<RecordingFetcher> fetcher_;
};

TEST_F(FetcherHttpTest, PageArrivesClassifiedAndComesBackFromTheCache) {
  RecordedResponse first = Load(Origin() + "/page.wml");
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.mimeType, "text/vnd.wap.wml; charset=utf-8");
  EXPECT_EQ(first.type, kContentWml);
  // 65001 is the Windows code page number of UTF-8, here taken from the charset in the content
  // type.
  EXPECT_EQ(first.codePage, 65001);
  EXPECT_NE(first.body.find("<card id=\"c\">"), std::string::npos);
  EXPECT_TRUE(first.last);
  EXPECT_FALSE(first.fromCache);

  RecordedResponse again = Load(Origin() + "/page.wml", false, 1);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(again.codePage, 65001);

  // With reload set the request goes to the server, although the cache still holds the page.
  RecordedResponse reloaded = Load(Origin() + "/page.wml", true, 2);
  EXPECT_FALSE(reloaded.fromCache);
}

// A query asks the server for one header with each h=Name:value. The values are percent-encoded,
// so max-age%3D60 arrives as max-age=60, while a bare &h= begins another header.
struct CacheRule {
  const char* what;
  const char* query;  // response headers of /headers
  bool stored;
};

class FetcherCacheRules : public FetcherHttpTest, public testing::WithParamInterface<CacheRule> {};

TEST_P(FetcherCacheRules, StoresOnlyWhatMayBeKept) {
  const std::string url = Origin() + "/headers?" + GetParam().query;
  ASSERT_EQ(Load(url).status, 200);
  std::string type, headers;
  std::int32_t codePage = 0;
  std::vector<std::uint8_t> body;
  // Asks the cache itself, under the URL that was loaded. There is no wait in between, so an entry
  // has to be stored before its response is reported.
  EXPECT_EQ(cache_.Lookup(url.c_str(), type, codePage, headers, body), GetParam().stored) << GetParam().what;
}

const CacheRule kCacheRules[] = {
    {"no directives", "h=X-A:1", true},
    {"max-age", "h=Cache-Control:max-age%3D60", true},
    {"max-age of many digits", "h=Cache-Control:max-age%3D99999999999999999999999999", true},
    {"negative max-age of many digits", "h=Cache-Control:max-age%3D-99999999999999999999999999", false},
    {"no-cache alone", "h=Cache-Control:no-cache", false},
    {"no-store in capitals", "h=Cache-Control:No-Store", false},
    {"private after max-age", "h=Cache-Control:max-age%3D60,%20private", false},
    {"no-cache after public", "h=Cache-Control:public,%20NO-CACHE", false},
    {"pragma without cache-control", "h=Pragma:no-cache", false},
    {"cache-control wins over pragma", "h=Cache-Control:max-age%3D60&h=Pragma:no-cache", true},
};

INSTANTIATE_TEST_SUITE_P(Table, FetcherCacheRules, testing::ValuesIn(kCacheRules),
                         [](const auto& info) { return CaseName(info.param.what); });

// A session cookie kept in the cache would come back from every later load.
TEST_F(FetcherHttpTest, CacheEntriesKeepNoCookies) {
  // One cookie header is spelt in the usual case and one in small letters, as both must be left
  // out. The max-age lets the response be stored, so the second load really comes from the cache.
  const std::string url = Origin() + "/headers?h=Set-Cookie:s%3D1&h=set-cookie2:t%3D2&h=Cache-Control:max-age%3D60";
  RecordedResponse first = Load(url);
  EXPECT_NE(first.headers.find("Set-Cookie: s=1"), std::string::npos) << first.headers;
  RecordedResponse again = Load(url, false, 1);
  EXPECT_TRUE(again.fromCache);
  // The other headers must still be there: the cookie lines are taken out, not the whole header
  // block.
  EXPECT_NE(again.headers.find("Cache-Control: max-age=60"), std::string::npos) << again.headers;
  EXPECT_EQ(again.headers.find("s=1"), std::string::npos) << again.headers;
  EXPECT_EQ(again.headers.find("t=2"), std::string::npos) << again.headers;
}

TEST_F(FetcherHttpTest, RedirectChainIsFollowedAndItsCookiesFiled) {
  // n counts the redirects still to come, so n=3 needs three hops before the page that answers
  // with the method and body it received.
  RecordedResponse response = Load(Origin() + "/redirect?code=302&n=3");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "arrived GET ");
  EXPECT_EQ(fetcher_->Redirects(), 3);
  // The cookie came with a redirect and not with the final page, so the headers of the hops have
  // to be filed on the way.
  EXPECT_EQ(jar_.GetCookieHeader("127.0.0.1", "/", false), "Cookie: hop=1");
}

TEST_F(FetcherHttpTest, TwentyRedirectsAreFollowedTheTwentyFirstEndsInAnError) {
  RecordedResponse twenty = Load(Origin() + "/redirect?code=302&n=20");
  EXPECT_EQ(twenty.code, 0);
  EXPECT_EQ(twenty.body, "arrived GET ");
  RecordedResponse tooMany = Load(Origin() + "/redirect?code=302&n=21", false, 1);
  EXPECT_EQ(tooMany.code, kFetchTooManyRedirects);
  // The status is that of the last redirect received, while the code tells why it was not
  // followed.
  EXPECT_EQ(tooMany.status, 302);
  EXPECT_TRUE(tooMany.body.empty());
}

TEST_F(FetcherHttpTest, ServerPastABoundEndsInItsNamedFailure) {
  // A bomb and a status no server may send: the code names the failure, no status is made up.
  RecordedResponse bomb = Load(Origin() + "/gzip-bomb");
  EXPECT_EQ(bomb.code, static_cast<std::int32_t>(kWpsErrorDecodedTooLarge));
  EXPECT_EQ(bomb.status, 0);
  EXPECT_TRUE(bomb.body.empty());
  RecordedResponse odd = Load(Origin() + "/status?code=99999999", false, 1);
  EXPECT_EQ(odd.code, static_cast<std::int32_t>(kWpsErrorBadStatus));
  EXPECT_EQ(odd.status, 0);
}

// The server answers "arrived", the method and the body, so the text for a GET ends in a space
// with nothing after it.
struct PostRedirect {
  int status;
  const char* host;  // of the redirect target
  const char* arrived;
};

// gtest finds this by its argument type and prints it when a row fails; otherwise it would show
// the bytes of the struct.
void PrintTo(const PostRedirect& c, std::ostream* out) { *out << c.status << " to " << c.host; }

class FetcherPostRedirects : public FetcherHttpTest, public testing::WithParamInterface<PostRedirect> {};

// 301, 302 and 303 continue a form post as a GET without its body, on any
// host; 307 and 308 repeat the post as it was.
TEST_P(FetcherPostRedirects, OnlyA307Or308RepeatsThePost) {
  const char form[] = "user=alice&password=hunter2";
  // The array's size includes the final zero byte, which is not part of the form.
  current_.SetBody(form, sizeof form - 1, nullptr);
  // The target's own query is written as %3Fn%3D0 so that it stays inside the url parameter.
  // Decoded it is ?n=0, a page with no further redirect.
  RecordedResponse response = Load(Origin() + "/to?code=" + std::to_string(GetParam().status) +
                                   "&url=" + Origin(GetParam().host) + "/redirect%3Fn%3D0");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, GetParam().arrived);
}

const PostRedirect kPostRedirects[] = {
    {301, "127.0.0.1", "arrived GET "},
    {302, "127.0.0.1", "arrived GET "},
    {303, "127.0.0.1", "arrived GET "},
    {307, "127.0.0.1", "arrived POST user=alice&password=hunter2"},
    {308, "127.0.0.1", "arrived POST user=alice&password=hunter2"},
    {301, "localhost", "arrived GET "},
    {302, "localhost", "arrived GET "},
    {303, "localhost", "arrived GET "},
    {307, "localhost", "arrived POST user=alice&password=hunter2"},
    {308, "localhost", "arrived POST user=alice&password=hunter2"},
};

// The host goes into the name because every status occurs twice, and gtest needs names that
// differ.
INSTANTIATE_TEST_SUITE_P(Table, FetcherPostRedirects, testing::ValuesIn(kPostRedirects), [](const auto& info) {
  return CaseName(info.param.status, info.param.host[0] == 'l' ? "other host" : "same host");
});

// A picture of a page that was posted is fetched with GET and no body, and
// so are the redirects it meets, whatever their status.
TEST_F(FetcherHttpTest, SubResourceRedirectsAfterAPostCarryNoBody) {
  const char form[] = "user=alice&password=hunter2";
  current_.SetBody(form, sizeof form - 1, nullptr);
  ASSERT_EQ(Load(Origin() + "/echo").status, 200);
  // Three ways for the form to leak into a resource: a 307 to another host, a 308 to a relative
  // address on the same host, and a plain fetch without a redirect.
  fetcher_->FetchResources({{Origin() + "/to?code=307&url=" + Origin("localhost") + "/redirect%3Fn%3D0", 4},
                            {Origin() + "/to?code=308&url=/echo", 5},
                            {Origin() + "/echo", 6}},
                           true);
  auto responses = fetcher_->WaitForResponses(4);
  ASSERT_EQ(responses.size(), 4u);
  // Index 0 is the posted page itself, whose echo may well show the form. The resources may finish
  // in any order, so the checks are the same for all three.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(responses[i].body.find("hunter2"), std::string::npos) << responses[i].body;
    EXPECT_EQ(responses[i].body.find("POST"), std::string::npos) << responses[i].body;
    EXPECT_EQ(responses[i].status, 200) << responses[i].id;
  }
}

// Redirects that lead nowhere end the load with a failure of their own.
struct DeadEndRedirect {
  const char* what;
  const char* path;
  std::int32_t code;
};

class FetcherDeadEndRedirects : public FetcherHttpTest, public testing::WithParamInterface<DeadEndRedirect> {};

TEST_P(FetcherDeadEndRedirects, EndTheLoadWithTheirOwnFailure) {
  RecordedResponse response = Load(Origin() + GetParam().path);
  EXPECT_EQ(response.code, GetParam().code) << response.body;
  EXPECT_TRUE(response.last);
  EXPECT_TRUE(response.body.empty()) << response.body;
}

// A redirect without a location has its own code, and a loop ends at the same count as a chain
// that is too long. Targets that are not HTTP share one code with an address that has no host.
const DeadEndRedirect kDeadEndRedirects[] = {
    {"without a location", "/to?code=302", kFetchRedirectWithoutLocation},
    {"303 without a location", "/to?code=303", kFetchRedirectWithoutLocation},
    {"in a loop", "/loop", kFetchTooManyRedirects},
    {"to ftp", "/to?code=302&url=ftp://127.0.0.1/file", kFetchBadRedirectTarget},
    {"to data", "/to?code=301&url=data:text/plain,hello", kFetchBadRedirectTarget},
    {"to file", "/to?code=307&url=file:///etc/passwd", kFetchBadRedirectTarget},
    {"to a malformed address", "/to?code=302&url=http://", kFetchBadRedirectTarget},
};

INSTANTIATE_TEST_SUITE_P(Table, FetcherDeadEndRedirects, testing::ValuesIn(kDeadEndRedirects),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(FetcherHttpTest, RefusedConnectionIsNotAServerAnswer) {
  // Nothing listens on the port, so the connection fails before there is any status.
  RecordedResponse refused = Load("http://127.0.0.1:" + std::to_string(FreeLocalPort()) + "/x");
  EXPECT_EQ(refused.code, kFetchConnectFailed);
  // A 503 is still an answer: code tells whether the exchange worked, and status what the server
  // said.
  RecordedResponse answered = Load(Origin() + "/headers?h=X-A:1&status=503", false, 1);
  EXPECT_EQ(answered.code, 0);
}

TEST_F(FetcherHttpTest, CredentialsAreDroppedWhenARedirectChangesTheHost) {
  current_.SetUserName("user");
  current_.SetPassword("secret");
  RecordedResponse same = Load(Origin() + "/to?code=302&url=" + Origin() + "/echo");
  EXPECT_NE(same.body.find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos) << same.body;
  // Set again, so that the second load starts with credentials whatever the first one left behind.
  current_.SetUserName("user");
  current_.SetPassword("secret");
  RecordedResponse other = Load(Origin() + "/to?code=302&url=" + Origin("localhost") + "/echo", false, 1);
  EXPECT_EQ(other.status, 200);
  // The echo page puts the request's headers into its body, so a missing name there means that the
  // header was not sent.
  EXPECT_EQ(other.body.find("Authorization"), std::string::npos) << other.body;
}

// Credentials belong to a scheme, host and port: another port of the same
// host is another site, whether reached by a redirect or as a picture.
TEST_F(FetcherHttpTest, CredentialsStayOnTheirOwnPort) {
  PeerProcess other;
  ASSERT_TRUE(other.StartServer({Python(), PeerScript("http_peer.py")})) << other.Error();
  const std::string otherEcho = "http://127.0.0.1:" + std::to_string(other.Port()) + "/echo";
  current_.SetUserName("user");
  current_.SetPassword("secret");
  RecordedResponse redirected = Load(Origin() + "/to?code=302&url=" + otherEcho);
  EXPECT_EQ(redirected.status, 200);
  EXPECT_EQ(redirected.body.find("Authorization"), std::string::npos) << redirected.body;

  // Makes a page on the first server the current one without loading it. Resource 1 then lies on
  // the page's own port and resource 2 on the other.
  current_.GetUrl().Set(Origin() + "/page.wml", false);
  fetcher_->FetchResources({{Origin() + "/echo", 1}, {otherEcho, 2}}, true);
  auto responses = fetcher_->WaitForResponses(3);
  ASSERT_EQ(responses.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    // Compares two truth values: the header must be there for resource 1 and absent for resource
    // 2. Going by the id keeps the check right in whichever order they arrive.
    EXPECT_EQ(responses[i].body.find("Authorization: Basic dXNlcjpzZWNyZXQ=") != std::string::npos,
              responses[i].id == 1)
        << responses[i].body;
  }
}

TEST_F(FetcherHttpTest, BasicCredentialsOpenAProtectedPage) {
  EXPECT_EQ(Load(Origin() + "/auth").status, 401);
  current_.SetUserName("user");
  current_.SetPassword("secret");
  // Loaded with reload set, so the answer comes from the server and not from anything kept of the
  // 401.
  RecordedResponse granted = Load(Origin() + "/auth", true, 1);
  EXPECT_EQ(granted.status, 200);
  EXPECT_EQ(granted.body, "welcome");
}

TEST_F(FetcherHttpTest, DirectModeNeverSendsProxyCredentials) {
  // Configured a second time, now with proxy credentials but still no gateway, so there is nobody
  // they could be meant for. The check on the echo below confirms that they stay off the wire.
  ASSERT_EQ(fetcher_->Configure(nullptr, 0, "puser", "ppass", kSessionHttp), 1);
  EXPECT_EQ(fetcher_->Session()->SessionHeader(), "");
  RecordedResponse echo = Load(Origin() + "/echo");
  EXPECT_EQ(echo.status, 200);
  EXPECT_EQ(echo.body.find("Proxy-Authorization"), std::string::npos) << echo.body;
}

TEST_F(FetcherHttpTest, SubResourceCookiesAreFiledUnderTheResourcesHost) {
  ASSERT_EQ(Load(Origin() + "/page.wml").status, 200);
  fetcher_->FetchResources({{Origin("localhost") + "/redirect?code=302&n=1", 7}}, true);
  auto responses = fetcher_->WaitForResponses(2);
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_EQ(responses[1].id, 7);
  EXPECT_EQ(responses[1].status, 200);
  EXPECT_EQ(jar_.GetCookieHeader("localhost", "/", false), "Cookie: hop=1");
  EXPECT_EQ(jar_.GetCookieHeader("127.0.0.1", "/", false), "");
}

TEST_F(FetcherHttpTest, CachedResourcesCarryTheLastFlagOnlyOnTheFinalOne) {
  for (const char* name : {"a", "b", "c"}) {
    // Fills the cache, with reload set so that each one is really fetched. Waiting for 0 responses
    // returns what is there at once, so its size is the count so far.
    ASSERT_EQ(Load(Origin() + "/headers?h=X-N:" + name, true, fetcher_->WaitForResponses(0).size()).status, 200);
  }
  current_.GetUrl().Set(Origin() + "/page.wml", false);
  const std::size_t before = fetcher_->WaitForResponses(0).size();
  fetcher_->FetchResources({{Origin() + "/headers?h=X-N:a", 1}, {Origin() + "/headers?h=X-N:b", 2},
                            {Origin() + "/headers?h=X-N:c", 3}},
                           false);
  auto responses = fetcher_->WaitForResponses(before + 3);
  ASSERT_EQ(responses.size(), before + 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(responses[before + i].fromCache);
    // Cached results come in the order asked for, so the flag belongs on the third and on neither
    // of the two before it.
    EXPECT_EQ(responses[before + i].last, i == 2);
  }
}

TEST_F(FetcherHttpTest, AtMostTheConfiguredNumberOfRequestsAreInFlight) {
  current_.GetUrl().Set(Origin() + "/page.wml", false);
  std::vector<Fetcher::Resource> resources;
  for (int i = 1; i <= 10; ++i) resources.push_back({Origin() + "/slow?i=" + std::to_string(i), i});
  EXPECT_TRUE(fetcher_->Session()->IsIdle());
  fetcher_->FetchResources(resources, true);
  EXPECT_FALSE(fetcher_->Session()->IsIdle());  // queued or in flight: not idle before the last result
  int most = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Samples the count every 20 milliseconds while the slow answers are pending. The highest value
  // seen must equal the limit: less would mean that requests waited without need, more that the
  // limit was passed. The deadline keeps a hung request from hanging the test.
  while (fetcher_->WaitForResponses(0).size() < 10 && std::chrono::steady_clock::now() < deadline) {
    most = std::max(most, fetcher_->Session()->CountInFlight());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(most, StackSession::kDefaultMaxRequests);
  auto responses = fetcher_->WaitForResponses(10);
  int lastFlags = 0;
  for (const RecordedResponse& response : responses) {
    EXPECT_EQ(response.body, "slow");
    lastFlags += response.last ? 1 : 0;
  }
  EXPECT_EQ(lastFlags, 1);
  // The flag goes to the response that arrives last, which need not be the one asked for last.
  EXPECT_TRUE(responses.back().last);
  EXPECT_TRUE(fetcher_->Session()->IsIdle());
}

// A request being started is work in flight: whoever asks the session in
// that moment (the frame deciding whether a page still loads) hears busy.
TEST_F(FetcherHttpTest, ARequestBeingStartedKeepsTheSessionBusy) {
  current_.GetUrl().Set(Origin() + "/page.wml", false);
  fetcher_->FetchResources({{Origin() + "/slow?i=1", 1}}, true);
  ASSERT_EQ(fetcher_->WaitForResponses(1).size(), 1u);
  EXPECT_EQ(fetcher_->idleAtStart, 0);
  EXPECT_TRUE(fetcher_->Session()->IsIdle());
}

TEST_F(FetcherHttpTest, AbortingOneUrlEndsOnlyItsRequest) {
  current_.GetUrl().Set(Origin() + "/page.wml", false);
  const std::string aborted = Origin() + "/slow?i=1";
  fetcher_->FetchResources({{aborted, 1}, {Origin() + "/slow?i=2", 2}}, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Both requests have to be in flight before the abort, or it might meet one that is still
  // queued.
  while (fetcher_->Session()->CountInFlight() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(fetcher_->Session()->CountInFlight(), 2);
  // An address that was not requested matches nothing, so the call reports false and leaves both
  // requests running.
  EXPECT_FALSE(fetcher_->Session()->AbortUrl((Origin() + "/other").c_str()));
  EXPECT_TRUE(fetcher_->Session()->AbortUrl(aborted.c_str()));
  EXPECT_FALSE(fetcher_->Session()->AbortUrl(aborted.c_str()));  // nothing of it is live any more
  auto responses = fetcher_->WaitForResponses(1);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].url, Origin() + "/slow?i=2");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the aborted one never reports
  EXPECT_EQ(fetcher_->WaitForResponses(0).size(), 1u);
}

// Receives a response taken over during its arrival (a download, say).
class TakeOverListener : public StackSessionListener {
 public:
  // Runs while the test thread polls, so both fields are set under one lock: a poll that sees the
  // status also finds the body complete. The bytes are copied into the string and do not depend on
  // the caller's buffer afterwards.
  void OnResult(std::int32_t, const char*, unsigned, const std::uint8_t* body, std::uint32_t length, const char*,
                std::int32_t status, const char*, bool) override {
    std::lock_guard<std::mutex> lock(mutex);
    this->body.assign(reinterpret_cast<const char*>(body), length);
    this->status = status;
  }
  void OnResponseHeaders(std::int32_t, const char*, std::uint32_t, std::uint32_t, const char*, hreq, bool&,
                         StackSessionListener*&) override {}
  bool OnConnectionEvent(std::int32_t, const char*, std::int32_t, const char*, std::int32_t) override { return true; }
  bool OnGatewayRedirect(const char*, std::uint16_t) override { return false; }
  void OnRequestStarted(std::int32_t, const char*, const std::uint8_t*, std::uint32_t) override {}
  void OnCertificate(std::int32_t, const char*, const std::uint8_t*, std::uint32_t, std::uint32_t&, std::int32_t,
                     std::int32_t, std::int32_t) override {}
  std::mutex mutex;
  std::string body;
  std::int32_t status = 0;
};

TEST_F(FetcherHttpTest, ClaimedResponseGoesToTheNewRequester) {
  TakeOverListener taker;
  // Set before the start, because the headers that trigger the claim may arrive at any time after
  // it.
  fetcher_->claimTo = &taker;
  current_.GetUrl().Set(Origin() + "/slow", false);
  ASSERT_EQ(fetcher_->Start(nullptr, true), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    {
      // The lock is held for the check alone and released before the pause; kept through it, it
      // would shut OnResult out. A status other than 0 means that the result has arrived.
      std::lock_guard<std::mutex> lock(taker.mutex);
      if (taker.status != 0 || std::chrono::steady_clock::now() > deadline) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::lock_guard<std::mutex> lock(taker.mutex);
  EXPECT_EQ(taker.status, 200);
  EXPECT_EQ(taker.body, "slow");
  // The claim moves the response and does not copy it, so the fetcher itself must have recorded
  // nothing.
  EXPECT_TRUE(fetcher_->WaitForResponses(0).empty());
}

TEST_F(FetcherHttpTest, UnsupportedSchemeAndMissingSession) {
  current_.GetUrl().Set("mailto:someone@example.com", false);
  // A scheme the fetcher does not handle is refused in the return value of Start, before any
  // request is made.
  EXPECT_EQ(fetcher_->Start(nullptr, false), kFetchBadScheme);
  // Without a call to Configure there is no session to take the request, and Start has to say so.
  RecordingFetcher unconfigured(current_, jar_, cache_);
  current_.GetUrl().Set(Origin() + "/echo", false);
  EXPECT_EQ(unconfigured.Start(nullptr, true), kFetchNotQueued);
}

// A null content means that no file is written, which is how the missing file is tested.
struct FileCase {
  const char* name;
  const char* content;
  std::int32_t code;
  ContentType type;
};

class FetcherFiles : public FetcherHttpTest, public testing::WithParamInterface<FileCase> {};

TEST_P(FetcherFiles, FileUrlsAreReadAtOnce) {
  if (GetParam().content != nullptr) device_.WriteHost(std::string("\\pages\\") + GetParam().name, GetParam().content);
  current_.GetUrl().Set(std::string("file:///pages/") + GetParam().name, false);
  EXPECT_EQ(fetcher_->Start(nullptr, false), GetParam().code);
  // Asks without waiting: a file is read within Start, so its response must be there when Start
  // returns.
  auto responses = fetcher_->WaitForResponses(0);
  // A file that cannot be read is reported by the return value alone, and the listener hears
  // nothing.
  if (GetParam().code != 0) {
    EXPECT_TRUE(responses.empty());
    return;
  }
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].type, GetParam().type);
  EXPECT_EQ(responses[0].status, 200);
  EXPECT_EQ(responses[0].body, std::string(GetParam().content));
}

// The type comes from the extension, and case counts: .WML is unknown where .wml is known. An
// unknown type is no failure, but an empty file is, with the same code as one that is missing.
const FileCase kFileCases[] = {
    {"deck.wml", "<wml/>", 0, LookupContentType(".wml", true)},
    {"DECK.WML", "<wml/>", 0, kContentUnknown},
    {"noextension", "x", 0, kContentUnknown},
    {"empty.wml", "", kFetchFileUnreadable, kContentUnknown},
    {"missing.wml", nullptr, kFetchFileUnreadable, kContentUnknown},
};

INSTANTIATE_TEST_SUITE_P(Table, FetcherFiles, testing::ValuesIn(kFileCases),
                         NameField());

}  // namespace
