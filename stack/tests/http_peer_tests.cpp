// The HTTP transport against a local HTTP server started by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "stack/core/callbacks.h"
#include "stack/tests/http_peer_fixture.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

// Checks the client's HTTP mode against a local server process: body decoding, broken answers,
// time-outs, aborts, closes from inside callbacks, sent headers and the log. Simple cases go
// through Fetch, which blocks until the result; the others keep the request handle from Get or
// Post so that they can abort it, count its results or read its events. Settings are made on the
// client before the request they are meant for. Tests that end something inside a callback arm the
// client first, then send, then wait for the code the call gave. Page builds the numbered text
// that bodies are compared with.
std::string Page(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of the Marlix test page\n";
  return text;
}

// Uses the fixture's default server script. GoogleTest builds a new fixture object for each test,
// so settings, closes and disconnects made in one test do not reach the next.
class HttpPeerTest : public HttpPeerFixture {};

struct BodyCase {
  const char* path;
  // The HTTP code packed into one byte, hundreds digit in the high half and the remainder in the
  // low half: 301 becomes 0x31 and 404 becomes 0x44.
  std::uint32_t status;
  bool pageBody;           // the body is the test page
  const char* headerHas;   // text the delivered header text contains, or null
  const char* headerLacks; // text it must not contain, or null
};

class HttpBodyTest : public HttpPeerTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(HttpBodyTest, DeliversTheDecodedBody) {
  const BodyCase& c = GetParam();
  const ResultRecord r = Fetch(c.path);
  EXPECT_EQ(r.status, c.status);
  if (c.pageBody) {
    // The line count has to agree with the page the server script sends; changing one side alone
    // breaks each case with a page body.
    EXPECT_EQ(r.body, Page(300));
  }
  if (c.headerHas != nullptr) {
    EXPECT_NE(r.headers.find(c.headerHas), std::string::npos) << r.headers;
  }
  if (c.headerLacks != nullptr) {
    EXPECT_EQ(r.headers.find(c.headerLacks), std::string::npos) << r.headers;
  }
}

// Headers that describe a transfer or content coding must be gone, because the body handed over is
// already decoded and a caller trusting them would decode it twice. Redirects come back to the
// caller with their Location instead of being followed.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HttpBodyTest,
    ::testing::Values(BodyCase{"/plain", 0x20, true, "Content-Length", nullptr},
                      BodyCase{"/chunked", 0x20, true, nullptr, "Transfer-Encoding"},
                      BodyCase{"/gzip", 0x20, true, nullptr, "Content-Encoding"},
                      BodyCase{"/zlib-deflate", 0x20, true, nullptr, "Content-Encoding"},
                      BodyCase{"/raw-deflate", 0x20, true, nullptr, "Content-Encoding"},
                      BodyCase{"/nolength", 0x20, true, nullptr, nullptr},
                      BodyCase{"/redirect/301", 0x31, false, "Location: /plain", nullptr},
                      BodyCase{"/redirect/302", 0x32, false, "Location: /plain", nullptr},
                      BodyCase{"/redirect/303", 0x33, false, "Location: /plain", nullptr},
                      BodyCase{"/redirect/307", 0x37, false, "Location: /plain", nullptr},
                      BodyCase{"/missing", 0x44, false, nullptr, nullptr}),
    [](const auto& info) { return CaseName(info.param.path); });

TEST_F(HttpPeerTest, ContentTypeIsLowerCasedAndHeadersStayAsReceived) {
  const ResultRecord r = Fetch("/plain");
  // The same header is seen in two forms: the separate content type is lower-cased as a whole,
  // parameter included, while the header text keeps the server's capitals.
  EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
  EXPECT_NE(r.headers.find("Content-Type: Text/HTML; Charset=UTF-8"), std::string::npos);
}

// Damaged coded data fails the request by name: handed on as it came, the
// coded bytes would be taken for the content.
TEST_F(HttpPeerTest, BodyThatFailsToDecodeFailsTheRequest) {
  for (const char* path : {"/bad-gzip", "/bad-deflate"}) {
    const ResultRecord r = Fetch(path);
    EXPECT_EQ(r.status, kWspStatusUnavailable) << path;
    EXPECT_EQ(r.error, kWpsErrorUndecodable) << path;
    EXPECT_TRUE(r.dataNull) << path;
  }
  // An empty body has nothing to decode.
  const ResultRecord empty = Fetch("/empty-gzip");
  EXPECT_EQ(empty.status, 0x20u);
  EXPECT_EQ(empty.error, 0u);
  EXPECT_TRUE(empty.body.empty());
}

TEST_F(HttpPeerTest, InterimContinueIsSkipped) {
  const ResultRecord r = Fetch("/continue");
  // Had the interim answer been taken for the response, neither this status nor the body after it
  // would match.
  EXPECT_EQ(r.status, 0x20u);
  EXPECT_EQ(r.body, "final");
}

TEST_F(HttpPeerTest, ResponsesEndAtTheirLengthWithoutWaitingForTheClose) {
  // The server keeps these connections open for seconds after the response.
  for (const char* path : {"/keepalive", "/chunked", "/nocontent"}) {
    const auto start = std::chrono::steady_clock::now();
    const ResultRecord r = Fetch(path);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << path;
    // Only failure is ruled out here, since the paths succeed with different codes; the 204 of the
    // last one is checked below as 0x24.
    EXPECT_NE(r.status, kWspStatusUnavailable) << path;
  }
  EXPECT_EQ(Fetch("/nocontent").status, 0x24u);
}

TEST_F(HttpPeerTest, BrokenResponsesFailWith503) {
  for (const char* path : {"/both", "/short", "/long", "/badchunk", "/cutchunk", "/drop"}) {
    const ResultRecord r = Fetch(path);
    EXPECT_EQ(r.status, kWspStatusUnavailable) << path;
    EXPECT_TRUE(r.dataNull) << path;
    // A failed request carries this type and empty header text whatever part of the server's own
    // head had already arrived.
    EXPECT_EQ(r.contentType, "text/plain") << path;
    EXPECT_EQ(r.headers, "") << path;
  }
}

TEST_F(HttpPeerTest, ServerThatNeverAnswersTimesOutWith408) {
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpResponseTimeout, 500), 0u);
  const auto start = std::chrono::steady_clock::now();
  const ResultRecord r = Fetch("/never", 5000);
  EXPECT_EQ(r.status, kWspStatusTimeout);
  // The lower bound shows that the 500 ms setting was waited out and the request did not fail
  // early; 50 ms is left for timer slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
}

TEST_F(HttpPeerTest, RefusedConnectionFailsWith503) {
  // Fetch always puts the running server's address in front of the path, so the request is made by
  // hand. The lambda returns a value, which is why it uses EXPECT: a fatal ASSERT needs a function
  // returning void.
  const ResultRecord r = [&] {
    hreq request = m_client.Get("http://127.0.0.1:" + std::to_string(FreeLocalPort()) + "/x");
    ResultRecord out;
    EXPECT_TRUE(m_client.WaitResult(request, &out));
    return out;
  }();
  EXPECT_EQ(r.status, kWspStatusUnavailable);
}

TEST_F(HttpPeerTest, LargePostToSlowReaderArrivesWhole) {
  std::string body(8 * 1024 * 1024, 'x');
  // Marks the start of each 4096-byte block with a letter that cycles through a to z, so a lost or
  // swapped block shows up in the comparison. Offset 0 gets 'a', 4096 gets 'b', and 106496 (26
  // blocks) gets 'a' again.
  for (std::size_t i = 0; i < body.size(); i += 4096) body[i] = static_cast<char>('a' + (i / 4096) % 26);
  hreq request = m_client.Post(m_base + "/slowpost", body, "application/octet-stream");
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r, 30000));
  EXPECT_EQ(r.status, 0x20u);
  // Must be fatal: with a shorter answer the unsigned subtraction below would wrap to a huge
  // offset and substr would throw.
  ASSERT_GE(r.body.size(), body.size());
  // The answer repeats the request head before the body, so only its tail is compared; the length
  // looked for next, 8388608, is 8 MiB.
  EXPECT_EQ(r.body.substr(r.body.size() - body.size()), body);
  EXPECT_NE(r.body.find("Content-Length: 8388608"), std::string::npos);
  const auto kinds = m_client.EventKinds(request);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), kWpsHttpAboutToSend);
}

TEST_F(HttpPeerTest, PeerThatStopsReadingFreezesNoOtherRequest) {
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpResponseTimeout, 1500), 0u);
  // Large enough that socket buffers cannot swallow it, so the send itself stalls once the peer
  // stops reading.
  const std::string body(16 * 1024 * 1024, 'y');
  hreq stuck = m_client.Post(m_base + "/never", body, "application/octet-stream");
  // Gives the post time to get stuck before the second request starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Another request on the same handle, and any wps_ call, go on meanwhile.
  const auto start = std::chrono::steady_clock::now();
  const ResultRecord other = Fetch("/plain");
  EXPECT_EQ(other.status, 0x20u);
  // With the 200 ms sleep this ends at about 1200 ms, before the stuck post's 1500 ms time-out, so
  // the second request cannot have been freed by the first one ending.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(stuck, &r, 10000));
  EXPECT_EQ(r.status, kWspStatusTimeout);
}

TEST_F(HttpPeerTest, ConnectAndSendBudgetBoundsAStalledSend) {
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpBudget, 300), 0u);
  const auto start = std::chrono::steady_clock::now();
  hreq request = m_client.Post(m_base + "/never", std::string(16 * 1024 * 1024, 'z'), "application/octet-stream");
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r, 10000));
  // An overrun send budget is reported as unavailable, whereas the response time-out in the test
  // above gives the time-out status; the status therefore tells which limit ended the request.
  EXPECT_EQ(r.status, kWspStatusUnavailable);
  // Far sooner than the minute the response timeout would take, with room
  // for a machine busy with other tests.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
}

TEST_F(HttpPeerTest, ChunkLimitSendsInPiecesAndLosesNothing) {
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpChunkLimit, 1000), 0u);
  const std::string body = Page(200);
  hreq request = m_client.Post(m_base + "/echo", body);
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r));
  EXPECT_EQ(r.body.substr(r.body.size() - body.size()), body);
  const auto kinds = m_client.EventKinds(request);
  // Page(200) is 6490 bytes: 200 lines of 30 fixed characters plus 490 digits. The division gives
  // 6, so at least 7 sent events are needed, as pieces of at most 1000 bytes require.
  EXPECT_GT(std::count(kinds.begin(), kinds.end(), kWpsHttpSent), static_cast<long>(body.size() / 1000));
  EXPECT_EQ(kinds.back(), kWpsHttpReceived);
}

TEST_F(HttpPeerTest, AbortedRequestGetsNoCallbackAndIsUnknownAfterwards) {
  hreq request = m_client.Get(m_base + "/never");
  ASSERT_NE(request, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(wps_abort(request), 0u);
  // The first abort took the request off the register, so its handle is already unknown.
  EXPECT_EQ(wps_abort(request), kWpsNotRegistered);
  // Leaves time for a stray callback to arrive; counting at once could miss one.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(m_client.ResultCount(request), 0);
}

// Without a local address the system picks the port of a request's socket
// when it connects; the request answers it from then on.
TEST_F(HttpPeerTest, LiveRequestAnswersTheLocalPortOfItsConnection) {
  ASSERT_EQ(wps_bind(m_client.Handle(), "", 0), 0u);
  hreq request = m_client.Get(m_base + "/never");
  ASSERT_NE(request, nullptr);
  std::uint32_t port = 0;
  // Port 0 means the socket has no port yet. Polls up to 500 times at 10 ms, about 5 seconds, and
  // the call itself must succeed each time, even before the port is known. The path that never
  // answers keeps the request alive meanwhile.
  for (int i = 0; i < 500 && port == 0; ++i) {
    ASSERT_EQ(wps_get_req_prm(request, 0, &port), 0u);
    if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(port, 0u);
  EXPECT_NE(port, static_cast<std::uint32_t>(m_server.Port()));
  EXPECT_EQ(wps_abort(request), 0u);
}

TEST_F(HttpPeerTest, FinishedRequestIsRaisedOnceAndThenUnknown) {
  hreq request = m_client.Get(m_base + "/plain");
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r));
  // WaitResult returns at the first result, so a second one needs this extra time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(m_client.ResultCount(request), 1);
  EXPECT_EQ(wps_abort(request), kWpsNotRegistered);
}

TEST_F(HttpPeerTest, AbortRacingTimeoutsRaisesEachResultAtMostOnce) {
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpResponseTimeout, 50), 0u);
  std::vector<hreq> requests;
  for (int i = 0; i < 40; ++i) requests.push_back(m_client.Get(m_base + "/never"));
  // Wakes just before the 50 ms time-outs are due, so that the aborts below run while the timer is
  // ending the same requests. Moving either number apart from the other takes the race out of the
  // test.
  std::this_thread::sleep_for(std::chrono::milliseconds(45));
  std::vector<unsigned> aborted;
  for (hreq r : requests) aborted.push_back(wps_abort(r));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Aborted: no result ever; otherwise exactly one time-out.
    EXPECT_EQ(m_client.ResultCount(requests[i]), aborted[i] == 0 ? 0 : 1) << i;
  }
}

TEST_F(HttpPeerTest, RequestHandlesAreNeverReused) {
  // Each request is freed before the next is made, so its memory comes back;
  // its handle must not, or a late result would reach the wrong request.
  std::vector<hreq> seen;
  for (int i = 0; i < 30; ++i) {
    hreq request = m_client.Get(m_base + "/page.wml");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), request), 0) << i;
    seen.push_back(request);
    ResultRecord result;
    ASSERT_TRUE(m_client.WaitResult(request, &result));
    // Confirms that the finished request has left the register before the next one is made, which
    // is when a reused handle could appear.
    EXPECT_EQ(wps_abort(request), kWpsNotRegistered);
  }
}

TEST_F(HttpPeerTest, CloseInsideTheResultCallbackReturns) {
  // The callback runs on the worker thread, which the close cannot wait for.
  m_client.CloseInNextCallback();
  EXPECT_EQ(Fetch("/plain").status, 0x20u);
  // A starting value other than 0, so a code that was never filled in cannot pass for success.
  unsigned code = 99;
  EXPECT_TRUE(m_client.ClosedInCallback(&code, 5000));
  EXPECT_EQ(code, 0u);
}

TEST_F(HttpPeerTest, CloseInsideAProgressEventReturns) {
  // The first receive step's event, with the rest of the response still to come.
  m_client.CloseInNextCallback(kWpsCbHttpEvent);
  hreq request = m_client.Get(m_base + "/chunked");
  ASSERT_NE(request, nullptr);
  unsigned code = 99;
  EXPECT_TRUE(m_client.ClosedInCallback(&code, 5000));
  EXPECT_EQ(code, 0u);
  // The close came before the response was complete, so the request must end without a result.
  EXPECT_EQ(m_client.ResultCount(request), 0);
}

TEST_F(HttpPeerTest, CloseInsideATimeOutResultReturns) {
  // A time-out's result comes from the timer thread.
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpResponseTimeout, 300), 0u);
  m_client.CloseInNextCallback();
  hreq slow = m_client.Get(m_base + "/never");
  ResultRecord result;
  ASSERT_TRUE(m_client.WaitResult(slow, &result));
  EXPECT_EQ(result.status, kWspStatusTimeout);
  unsigned code = 99;
  EXPECT_TRUE(m_client.ClosedInCallback(&code, 5000));
  EXPECT_EQ(code, 0u);
}

// Ending what a callback is about from inside it, on the worker thread (a
// progress event, a result) or the timer thread (a time-out's result): the
// request's result never comes, and the stack goes on.
struct CallbackEndCase {
  const char* name;
  // Which callback the ending call is made from: a progress event or the result.
  int callback;
  StackClient::CallbackEnd how;
  const char* path;
  unsigned code;  // what the wps_ call in the callback answers
};

class HttpCallbackEndTest : public HttpPeerTest, public ::testing::WithParamInterface<CallbackEndCase> {};

TEST_P(HttpCallbackEndTest, RequestEndsWithoutAResult) {
  const CallbackEndCase& c = GetParam();
  ASSERT_EQ(wps_set_prm(m_client.Handle(), kWpsLayerHttp, kWpsHttpResponseTimeout, 300), 0u);
  m_client.CloseInNextCallback(c.callback, c.how);
  const hreq request = m_client.Get(m_base + c.path);
  ASSERT_NE(request, nullptr);
  unsigned code = 99;
  ASSERT_TRUE(m_client.ClosedInCallback(&code, 5000));
  EXPECT_EQ(code, c.code);
  // In the result cases the callback is itself the delivery, so only a request ended from a
  // progress event can be checked for a missing result.
  if (c.callback != kWpsCbResult) {
    ResultRecord result;
    // Waits longer than the 300 ms response time-out, so a time-out raised late for the ended
    // request would be caught too.
    EXPECT_FALSE(m_client.WaitResult(request, &result, 500));
  }
  // An abort leaves the session standing, but after a disconnect the last request needs a new one.
  if (c.how == StackClient::CallbackEnd::kDisconnect) {
    ASSERT_EQ(m_client.Connect(), 0u);
  }
  EXPECT_EQ(Fetch("/plain").status, 0x20u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HttpCallbackEndTest,
    ::testing::Values(CallbackEndCase{"AbortInProgress", kWpsCbHttpEvent, StackClient::CallbackEnd::kAbort, "/chunked", 0},
                      CallbackEndCase{"DisconnectInProgress", kWpsCbHttpEvent, StackClient::CallbackEnd::kDisconnect,
                                      "/chunked", 0},
                      // The request is out of the registry before its result is raised.
                      CallbackEndCase{"AbortInResult", kWpsCbResult, StackClient::CallbackEnd::kAbort, "/plain",
                                      kWpsNotRegistered},
                      CallbackEndCase{"DisconnectInResult", kWpsCbResult, StackClient::CallbackEnd::kDisconnect,
                                      "/plain", 0},
                      CallbackEndCase{"DisconnectInTimeOut", kWpsCbResult, StackClient::CallbackEnd::kDisconnect,
                                      "/never", 0}),
    NameField());

TEST_F(HttpPeerTest, UrlCannotAddHeaderLines) {
  unsigned code = 0;
  // A raw line break in the address would end the request line and turn the rest into a header of
  // its own, so the call is refused and no request is made.
  EXPECT_EQ(m_client.Get(m_base + "/headers\r\nX-Injected: 1", "", &code), nullptr);
  EXPECT_EQ(code, 3u);
  const ResultRecord r = Fetch("/headers?a b");
  // A space separates the parts of the request line, so one inside the address must be escaped
  // before it is sent.
  EXPECT_NE(r.body.find("GET /headers?a%20b HTTP/1.1"), std::string::npos) << r.body;
}

TEST_F(HttpPeerTest, DirectRequestCarriesNoProxyCredentials) {
  // The fixture's client is already connected without header text, so a second one is connected
  // with it.
  StackClient direct(kWpsModeHttp);
  ASSERT_EQ(direct.Connect(nullptr, 0, "Proxy-Authorization: Basic dXNlcjpwYXNz\r\nX-Session: yes"), 0u);
  hreq request = direct.Get(m_base + "/headers");
  ResultRecord r;
  ASSERT_TRUE(direct.WaitResult(request, &r));
  // Only the proxy credentials are held back from the origin server; the other line of the same
  // text still goes out. The request line names just the path, not the full address a proxy would
  // be given.
  EXPECT_EQ(r.body.find("Proxy-Authorization"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("X-Session: yes"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("GET /headers HTTP/1.1"), std::string::npos);
}

TEST_F(HttpPeerTest, PostWithoutBodySendsLengthZero) {
  hreq request = nullptr;
  // Calls the library directly to pass a null body and no content type; the type checked below is
  // therefore the client's own default.
  ASSERT_EQ(wps_post(&request, m_client.Session(), (m_base + "/echo").c_str(), nullptr, 0, nullptr, ""), 0u);
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r));
  EXPECT_NE(r.body.find("POST /echo HTTP/1.1"), std::string::npos);
  EXPECT_NE(r.body.find("Content-Length: 0"), std::string::npos);
  EXPECT_NE(r.body.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
}

TEST_F(HttpPeerTest, DefaultHeaderBlockIsSentWithoutHeaderText) {
  hreq request = nullptr;
  ASSERT_EQ(wps_get(&request, m_client.Session(), (m_base + "/headers").c_str(), nullptr), 0u);
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r));
  // The leading line break pins the header to the start of a line, so the same text inside another
  // value does not count.
  EXPECT_NE(r.body.find("\r\nUser-Agent: WAP-Stack-Client/2.6.71.1"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("Accept-Charset: utf-8, iso-8859-1, iso-10646-ucs-2\r\n"), std::string::npos);
}

TEST_F(HttpPeerTest, LogMasksCredentialsAndCookies) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/marlix.log";
  WpsLogPrm prm{path.c_str(), 4, 0};
  ASSERT_EQ(wps_init_log(&prm), 0u);
  hreq request = m_client.Get(m_base + "/cookie", "Authorization: Basic c2VjcmV0LXBhc3M=\r\nCookie: sid=cookie-value");
  ResultRecord r;
  ASSERT_TRUE(m_client.WaitResult(request, &r));
  WpsLogPrm off{"", 0, 0};
  // wps_init_log takes no client handle, so the setting reaches beyond this client; it is replaced
  // before the file is read and its directory removed.
  wps_init_log(&off);
  EXPECT_NE(r.headers.find("Set-Cookie: id=secret-cookie"), std::string::npos);  // the client still gets it
  const std::string log = ReadFileText(path);
  EXPECT_NE(log.find("sending to 127.0.0.1:"), std::string::npos) << log;
  // The text has to match the log's spelling letter for letter.
  EXPECT_NE(log.find("recieved from 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find("Set-Cookie: ****"), std::string::npos) << log;
  // One value from each place: the sent Authorization, the sent Cookie and the received
  // Set-Cookie. The first is only the beginning of what was sent, so a value masked in part is
  // caught as well.
  for (const char* secret : {"c2VjcmV0", "cookie-value", "secret-cookie"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  RemoveTree(dir);
}

TEST_F(HttpPeerTest, ManyRequestsInFlightAllComplete) {
  std::vector<hreq> requests;
  for (int i = 0; i < 50; ++i) requests.push_back(m_client.Get(m_base + (i % 2 ? "/gzip" : "/chunked")));
  // Waits in the order of sending, though the requests may finish in any other, so results that
  // come early must be kept until asked for.
  for (hreq request : requests) {
    ResultRecord r;
    ASSERT_TRUE(m_client.WaitResult(request, &r, 20000));
    // Odd requests fetch the gzip page and even ones the chunked page, 25 of each; both decode to
    // the same text, so a mixed-up or undecoded body fails.
    EXPECT_EQ(r.body, Page(300));
  }
}

}  // namespace
