// The stack's server mode against curl (and a plain socket where curl cannot
// send what is needed), all on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "stack/server/tests/srv_clients.h"
#include "stack/server/whttp_srv.h"
#include "stack/wps.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

// Holds copies of what a callback was given, because the record's pointers lead into buffers of
// the connection that change or go away after the callback. The fields at -1 show that nothing was
// stored yet.
struct SeenRequest {
  hreq request = nullptr;
  std::string peer;
  std::uint32_t peerPort = 0;
  std::int32_t method = -1;
  std::string uri;
  std::string hdrs;
  std::string body;
  std::uint32_t bodySize = 0;
  bool hasType = false;
  std::string type;
  std::int32_t more = -1;
};

// Answers the client's "more"; may reply.
using Handler = std::function<std::int32_t(hreq, const WpsServerRequest&)>;

// The size is taken with strlen, so `data` must be text that ends in a zero. Null data makes a
// reply without a body, and then `type` is not sent either.
unsigned ReplyWith(hreq request, std::int32_t status, const char* data, const char* type = "text/plain",
                   const char* desc = nullptr, const char* hdrs = nullptr) {
  WpsReplyData reply{status, desc, hdrs, reinterpret_cast<const std::uint8_t*>(data),
                     data != nullptr ? static_cast<std::uint32_t>(std::strlen(data)) : 0u, type};
  return wps_reply(request, &reply);
}

// Gives each test a running server on a port of its own. Callbacks arrive on the server's threads,
// store what they saw under m_lock and then run m_handler, while the test's thread waits or reads
// copies. m_handler itself has no lock: set it before the first request is sent.
class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before anything can raise a callback, as OnRequest finds the fixture through it.
    s_current = this;
    // OnRequest expects this 7 back as its client number.
    ASSERT_EQ(wps_open(&m_wps, 7, kWpsModeServerHttp), kWpsOk);
    ASSERT_EQ(wps_reg_callback_func(m_wps, kWpsCbServerRequest, &ServerTest::OnRequest, nullptr), kWpsOk);
    m_port = FreeLocalPort();
    ASSERT_NE(m_port, 0);
    ASSERT_EQ(wps_bind(m_wps, "127.0.0.1", static_cast<std::uint16_t>(m_port)), kWpsOk);
  }

  void TearDown() override {
    // A test that closes the server itself sets m_wps to null, so that it is not closed twice.
    if (m_wps != nullptr) {
      EXPECT_EQ(wps_close(m_wps), kWpsOk);
    }
    // Comes after the close, since callbacks may still run until then.
    s_current = nullptr;
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

  // Returns a copy made under the lock, so a test can walk it while further callbacks are still
  // being stored.
  std::vector<SeenRequest> Seen() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_seen;
  }

  // Waits until `count` callbacks have come.
  bool WaitForCallbacks(std::size_t count, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition is checked before waiting, so callbacks that came earlier count and cannot be
    // missed. False means that the time ran out.
    return m_arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_seen.size() >= count; });
  }

  // Waits until the server has let `request` go; reading nothing asks only
  // whether it is still known.
  static bool WaitUntilGone(hreq request, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint32_t length = 0;
    // Any answer but kWpsNotRegistered means that the handle is still known, so the loop asks
    // again every 2 ms until the deadline.
    while (wps_read(request, nullptr, 0, &length) != kWpsNotRegistered) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Stores the request first and runs the handler afterwards. A test in WaitForCallbacks therefore
  // wakes while the handler is still at work, which the tests that close the server during a
  // callback depend on.
  static void OnRequest(int id, void* object, std::uint32_t client, void* record) {
    ServerTest* self = s_current;
    auto* request = static_cast<WpsServerRequest*>(record);
    SeenRequest seen;
    seen.request = static_cast<hreq>(object);
    seen.peer = request->peer_addr;
    seen.peerPort = request->peer_port;
    seen.method = request->method;
    seen.uri = request->uri != nullptr ? request->uri : "(null)";
    seen.hdrs = request->hdrs != nullptr ? request->hdrs : "(null)";
    seen.bodySize = request->data_size;
    // Large bodies are only measured: they come back with every piece.
    if (request->data_size <= 4096) seen.body.assign(reinterpret_cast<const char*>(request->data), request->data_size);
    // Kept apart from the text, so that a missing type can be told from an empty one.
    seen.hasType = request->ct != nullptr;
    seen.type = seen.hasType ? request->ct : "";
    seen.more = request->more;
    EXPECT_EQ(id, kWpsCbServerRequest);
    EXPECT_EQ(client, 7u);
    {
      // The lock ends with this block, before the handler runs. A handler may sleep or close the
      // server, and would otherwise hold up Seen and the callbacks of other connections.
      std::lock_guard<std::mutex> hold(self->m_lock);
      self->m_seen.push_back(seen);
    }
    self->m_arrived.notify_all();
    if (self->m_handler) {
      // Written into the record, where the server reads the client's answer.
      request->more = self->m_handler(seen.request, *request);
    } else if (request->more == 0) {
      // Without a handler the reply waits for the last piece. Earlier callbacks leave `more` at 1,
      // so the server goes on reading.
      EXPECT_EQ(ReplyWith(seen.request, 200, "ok"), kWpsOk);
    }
  }

  // Atomic because the test's thread sets it and the server's threads read it.
  static inline std::atomic<ServerTest*> s_current{nullptr};
  hwps m_wps = nullptr;
  int m_port = 0;
  Handler m_handler;
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::vector<SeenRequest> m_seen;
};

TEST_F(ServerTest, GetRaisesOneCallbackAndSendsTheReply) {
  const CurlResult result = RunCurl({Url("/x?a=1")});
  ASSERT_EQ(result.exitCode, 0) << "curl must be installed";
  // The output holds the head as well as the body, so this compares the whole answer byte for
  // byte.
  EXPECT_EQ(result.output, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nok");
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, kWpsSrvGet);
  EXPECT_EQ(seen[0].uri, "/x?a=1");
  EXPECT_EQ(seen[0].peer, "127.0.0.1");
  EXPECT_NE(seen[0].peerPort, 0u);
  // rfind with position 0 can match only at the start, which makes this a test for a prefix. The
  // text stops before the port, which changes from run to run.
  EXPECT_EQ(seen[0].hdrs.rfind("GET /x?a=1 HTTP/1.1\r\nHost: 127.0.0.1:", 0), 0u) << seen[0].hdrs;
  // ParseRequestHead cuts the head before the blank line, so the client does not get to see it.
  EXPECT_EQ(seen[0].hdrs.find("\r\n\r\n"), std::string::npos);
  EXPECT_TRUE(seen[0].body.empty());
  EXPECT_FALSE(seen[0].hasType);
  EXPECT_EQ(seen[0].more, 0);
  // The connection ends once the callback has returned; curl may have left
  // before the server's thread has let the request go.
  ASSERT_TRUE(WaitUntilGone(seen[0].request));
  EXPECT_EQ(ReplyWith(seen[0].request, 200, "late"), kWpsNotRegistered);
}

// The arguments come before the URL, which the test adds.
struct MethodCase {
  std::vector<std::string> curlArgs;
  std::int32_t method;
};

class ServerMethodTest : public ServerTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(ServerMethodTest, ServedMethodsReachTheClient) {
  std::vector<std::string> args = GetParam().curlArgs;
  args.push_back(Url("/m"));
  const CurlResult result = RunCurl(args);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << result.output;
  const std::vector<SeenRequest> seen = Seen();
  // A POST may raise more than one callback when its body comes apart from the head, so only the
  // last one is checked, by which time the body is complete.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().method, GetParam().method);
  EXPECT_EQ(seen.back().uri, "/m");
  EXPECT_EQ(seen.back().more, 0);
}

// With -d curl sends a POST and with -I a HEAD; -X names the method outright.
INSTANTIATE_TEST_SUITE_P(Methods, ServerMethodTest,
                         testing::Values(MethodCase{{}, kWpsSrvGet}, MethodCase{{"-d", "a=b"}, kWpsSrvPost},
                                         MethodCase{{"-I"}, kWpsSrvHead},
                                         MethodCase{{"-X", "OPTIONS"}, kWpsSrvOptions}),
                         [](const auto& info) { return CaseName("curl", info.param.curlArgs); });

// Ten bytes are declared. The first callback has 0 of them, so more is 1; after the 100 reply the
// second has all 10, and as 10 is not below 10, more is 0.
TEST_F(ServerTest, PostBodyInTwoPartsRaisesTheCallbackTwice) {
  // The client answers the head with 100 Continue, so curl sends the body apart.
  m_handler = [](hreq request, const WpsServerRequest& record) -> std::int32_t {
    if (record.data_size == 0) {
      // Null data keeps this interim reply to a status line and a blank line, after which the real
      // reply can follow on the same connection.
      EXPECT_EQ(ReplyWith(request, 100, nullptr), kWpsOk);
      // Any answer but 0 keeps the server reading; 0 would end the connection before the body
      // came.
      return 1;
    }
    if (record.more == 0) {
      EXPECT_EQ(ReplyWith(request, 201, "made"), kWpsOk);
    }
    return record.more;
  };
  // curl waits only a short time for the 100 by default and then sends the body anyway. The 20
  // seconds make it wait for the reply, so the two parts stay apart.
  const CurlResult result = RunCurl({"-H", "Expect: 100-continue", "--expect100-timeout", "20", "-H",
                                     "Content-Type: Text/Plain", "--data-binary", "0123456789", Url("/form")});
  EXPECT_EQ(result.exitCode, 0);
  // Searched for rather than compared from the start, because the 100 reply comes first in the
  // output.
  EXPECT_NE(result.output.find("HTTP/1.1 201 Created\r\nContent-Length: 4\r\n"), std::string::npos) << result.output;
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, kWpsSrvPost);
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(seen[0].more, 1);
  EXPECT_EQ(seen[1].body, "0123456789");
  EXPECT_EQ(seen[1].more, 0);
  EXPECT_EQ(seen[1].type, "text/plain");
  // Both callbacks carry one handle, since a request keeps its handle over all its pieces.
  EXPECT_EQ(seen[0].request, seen[1].request);
}

// A declared length of 0 must not be taken for an unknown one: the server would wait for bytes
// that never come, and curl would give up after its 5 seconds.
TEST_F(ServerTest, PostWithEmptyBodyIsCompleteAtOnce) {
  const CurlResult result = RunCurl({"--max-time", "5", "-X", "POST", "-H", "Content-Length: 0", Url("/empty")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << result.output;
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].more, 0);
}

// The handler answers 0 although 10 bytes are still due. Serve then leaves its loop, so the body
// raises no second callback.
TEST_F(ServerTest, ClientStopsReadingTheBody) {
  m_handler = [](hreq request, const WpsServerRequest&) -> std::int32_t {
    EXPECT_EQ(ReplyWith(request, 200, "enough"), kWpsOk);
    return 0;
  };
  const CurlResult result =
      RunCurl({"-H", "Expect: 100-continue", "--expect100-timeout", "20", "--data-binary", "0123456789", Url("/")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("enough"), std::string::npos);
  EXPECT_EQ(Seen().size(), 1u);
}

struct ErrorCase {
  std::string name;
  std::vector<std::string> curlArgs;
  const char* reply;  // the whole answer
};

class ServerErrorTest : public ServerTest, public testing::WithParamInterface<ErrorCase> {};

// Serve leaves its loop with an error status before it raises the request, so the client hears
// nothing of it.
TEST_P(ServerErrorTest, BadRequestsGetTheErrorPageWithoutCallback) {
  std::vector<std::string> args = GetParam().curlArgs;
  args.push_back(Url("/e"));
  const CurlResult result = RunCurl(args);
  EXPECT_EQ(result.output, GetParam().reply);
  EXPECT_TRUE(Seen().empty());
}

// The value alone fills the limit, so with the name and the other lines the head is surely beyond
// it.
const std::string kBigHeader = "X-Big: " + std::string(kSrvMaxHeadBytes, 'a');

// PUT is none of the method texts and fails while the head is read, hence 400. CONNECT is one of
// them but is not served, hence 405. In the last case curl holds the body back until a 100 comes,
// so the refusal rests on the declared length alone, one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Pages, ServerErrorTest,
    testing::Values(
        ErrorCase{"Put", {"-X", "PUT"},
                  "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                  "<html><body>\t<p>\t\tBad Request\t</p></body></html>"},
        ErrorCase{"Connect", {"-X", "CONNECT"},
                  "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                  "<html><body>\t<p>\t\tMethod Not Allowed\t</p></body></html>"},
        ErrorCase{"HeadTooLarge", {"-H", kBigHeader},
                  "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                  "<html><body>\t<p>\t\tBad Request\t</p></body></html>"},
        ErrorCase{"DeclaredBodyTooLarge",
                  {"-H", "Expect: 100-continue", "--expect100-timeout", "20", "-H",
                   "Content-Length: " + std::to_string(kSrvMaxBodyBytes + 1), "--data-binary", "x"},
                  "HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                  "<html><body>\t<p>\t\tRequest Entity Too Large\t</p></body></html>"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// Only the start of the answer is compared here, up to the end of the status line.
struct RawErrorCase {
  std::string name;
  std::string request;
  const char* statusLine;
};

class ServerRawErrorTest : public ServerTest, public testing::WithParamInterface<RawErrorCase> {};

// These heads go out through a plain socket, as curl would not send them in this shape.
TEST_P(ServerRawErrorTest, MalformedHeadsGetTheErrorPage) {
  RawClient client(m_port);
  ASSERT_TRUE(client.Connected());
  ASSERT_TRUE(client.Send(GetParam().request));
  bool closed = false;
  const std::string answer = client.ReadToEnd(5000, &closed);
  EXPECT_EQ(answer.rfind(GetParam().statusLine, 0), 0u) << answer;
  // The error page declares no length, so the close is what tells the receiver that it is
  // complete.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(Seen().empty());
}

// "OPTIONS" passes the method check but has no blank after it, so the request line is refused. The
// next two fail the method check, the second of them for its small letters. The last never sends a
// blank line and is refused once the buffered bytes pass the limit.
INSTANTIATE_TEST_SUITE_P(
    Heads, ServerRawErrorTest,
    testing::Values(RawErrorCase{"OneWord", "OPTIONS\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
                    RawErrorCase{"NotHttp", "HELLO WORLD\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
                    RawErrorCase{"LowerCaseMethod", "get / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
                    RawErrorCase{"EndlessHead", "GET /" + std::string(kSrvMaxHeadBytes + 2000, 'a'),
                                 "HTTP/1.1 400 Bad Request\r\n"}),
    [](const testing::TestParamInfo<RawErrorCase>& info) { return info.param.name; });

// With no declared length, `more` stays 1 as long as bytes come, so only the limit on the body
// ends the request.
TEST_F(ServerTest, BodyWithoutLengthStopsAtTheLimit) {
  m_handler = [](hreq, const WpsServerRequest& record) { return record.more; };
  RawClient client(m_port);
  ASSERT_TRUE(client.Connected());
  ASSERT_TRUE(client.Send("POST /up HTTP/1.1\r\nHost: x\r\n\r\n"));
  const std::string block(64 * 1024, 'b');
  // The loop below goes more than one block past the limit, or stops earlier when a send fails
  // because the server has closed the connection.
  std::size_t sent = 0;
  while (sent <= kSrvMaxBodyBytes + block.size() && client.Send(block)) sent += block.size();
  bool closed = false;
  // The text read is not compared: closing a socket with unread bytes can reset the connection and
  // lose the error page on its way.
  client.ReadToEnd(10000, &closed);
  EXPECT_TRUE(closed);
  std::size_t largest = 0;
  for (const SeenRequest& seen : Seen()) largest = std::max<std::size_t>(largest, seen.bodySize);
  EXPECT_GT(largest, 0u);
  // The size is checked before the callback, so no callback may see a body beyond the limit.
  EXPECT_LE(largest, kSrvMaxBodyBytes);
}

// `code` is what wps_reply must return and `answer` the complete text the socket must receive.
struct ReplyCase {
  std::string name;
  std::int32_t status;
  const char* desc;
  const char* hdrs;
  const char* data;
  const char* type;
  unsigned code;
  const char* answer;  // null: nothing is sent
};

class ServerReplyTest : public ServerTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ServerReplyTest, ReplyIsSentAsBuilt) {
  const ReplyCase& c = GetParam();
  // The reference stays good, since the parameter outlives the test and its server.
  m_handler = [&c](hreq request, const WpsServerRequest&) -> std::int32_t {
    EXPECT_EQ(ReplyWith(request, c.status, c.data, c.type, c.desc, c.hdrs), c.code);
    // Ends the connection after this callback, so that ReadToEnd finds its end even when nothing
    // was sent.
    return 0;
  };
  RawClient client(m_port);
  ASSERT_TRUE(client.Connected());
  ASSERT_TRUE(client.Send("GET /r HTTP/1.1\r\n\r\n"));
  // A reply that is refused must leave no bytes on the connection, not even a status line.
  EXPECT_EQ(client.ReadToEnd(5000), c.answer != nullptr ? c.answer : "");
}

// The second case shows the extra line ends of the headers cut to one, the third an empty
// description replaced by the table's phrase and an empty type left out. 299 has no phrase to fall
// back on, and 20 is refused in spite of its description.
INSTANTIATE_TEST_SUITE_P(
    Replies, ServerReplyTest,
    testing::Values(
        ReplyCase{"Plain", 200, nullptr, nullptr, "hi", "text/plain", kWpsOk,
                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nhi"},
        ReplyCase{"DescriptionAndHeaders", 404, "Nowhere", "X-A: 1\r\nX-B: 2\r\n\r\n", nullptr, nullptr, kWpsOk,
                  "HTTP/1.1 404 Nowhere\r\nX-A: 1\r\nX-B: 2\r\n\r\n"},
        ReplyCase{"HeadersBeforeLength", 302, "", "Location: /y\n", "z", "", kWpsOk,
                  "HTTP/1.1 302 Found\r\nLocation: /y\r\nContent-Length: 1\r\n\r\nz"},
        ReplyCase{"Unused", 306, nullptr, nullptr, nullptr, nullptr, kWpsOk, "HTTP/1.1 306 (Unused)\r\n\r\n"},
        ReplyCase{"NoReasonPhrase", 299, nullptr, nullptr, "x", nullptr, kWpsFailed, nullptr},
        ReplyCase{"NoStatusLine", 20, "Short", nullptr, nullptr, nullptr, kWpsFailed, nullptr}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

// Each reply repeats the URI of its own request, so an answer that went to the wrong connection
// would show in the body.
TEST_F(ServerTest, ManyParallelConnectionsEachGetTheirOwnReply) {
  m_handler = [](hreq request, const WpsServerRequest& record) -> std::int32_t {
    EXPECT_EQ(ReplyWith(request, 200, record.uri), kWpsOk);
    return 0;
  };
  constexpr int kClients = 40;
  // Sized before the threads start: each one writes only its own element, and the vector does not
  // move, so no lock is needed.
  std::vector<CurlResult> results(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    // `i` is captured by value, because the loop changes it while the threads run.
    clients.emplace_back([&, i] { results[i] = RunCurl({Url("/n" + std::to_string(i))}); });
  }
  for (std::thread& t : clients) t.join();
  for (int i = 0; i < kClients; ++i) {
    const std::string body = "/n" + std::to_string(i);
    EXPECT_EQ(results[i].exitCode, 0);
    // Takes the body and the 4 characters before it: for "/n7" the last 7, which must be the blank
    // line and "/n7". With the blank line included, nothing else can stand before the body.
    // std::min keeps the start from falling below 0 when the output is shorter.
    EXPECT_EQ(results[i].output.substr(results[i].output.size() - std::min(results[i].output.size(), body.size() + 4)),
              "\r\n\r\n" + body);
  }
  EXPECT_EQ(Seen().size(), static_cast<std::size_t>(kClients));
}

// 3 of 100 declared bytes arrive, so the first callback has more 1. When curl gives up after a
// second, the server receives 0 bytes and raises the same 3 once more with more 0.
TEST_F(ServerTest, ClientThatDisconnectsMidwayEndsItsConnection) {
  const CurlResult result =
      RunCurl({"--max-time", "1", "-H", "Content-Length: 100", "--data-binary", "abc", Url("/cut")});
  EXPECT_NE(result.exitCode, 0);
  // The second callback follows the disconnect on the server's side and may come after curl has
  // ended, so it is waited for.
  ASSERT_TRUE(WaitForCallbacks(2));
  const std::vector<SeenRequest> seen = Seen();
  EXPECT_EQ(seen.front().body, "abc");
  EXPECT_EQ(seen.front().more, 1);
  EXPECT_EQ(seen.back().body, "abc");
  EXPECT_EQ(seen.back().more, 0);
  // The server still serves others afterwards.
  EXPECT_EQ(RunCurl({Url("/next")}).exitCode, 0);
}

// Holds a few connections open: idle, half a head, and one inside its callback.
class OpenConnections {
 public:
  // The half head has no blank line and raises nothing. The third request sends 5 of its 50 bytes,
  // which is enough for a callback with more 1.
  explicit OpenConnections(int port) : m_idle(port), m_half(port), m_inside(port) {
    m_half.Send("GET /half HTTP/1.1\r\nHost:");
    m_inside.Send("POST /in HTTP/1.1\r\nContent-Length: 50\r\n\r\nfirst");
  }
  bool AllConnected() const { return m_idle.Connected() && m_half.Connected() && m_inside.Connected(); }
  // Each client sees its connection closed by the server.
  bool AllClosed() {
    bool idle = false;
    bool half = false;
    bool inside = false;
    m_idle.ReadToEnd(5000, &idle);
    m_half.ReadToEnd(5000, &half);
    m_inside.ReadToEnd(5000, &inside);
    // All three are read to their end before this, so one that stays open does not hide the
    // others.
    return idle && half && inside;
  }

 private:
  RawClient m_idle;
  RawClient m_half;
  RawClient m_inside;
};

// The count before includes the accept thread.
TEST_F(ServerTest, CloseWithOpenConnectionsLeavesNothingRunning) {
  const int before = SettledThreadCount();
  std::atomic<int> callbacks{0};
  m_handler = [&](hreq, const WpsServerRequest& record) -> std::int32_t {
    ++callbacks;
    // Keeps the callback running while the test's thread calls wps_close, so the close meets a
    // connection that is busy with its client.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return record.more;
  };
  OpenConnections open(m_port);
  ASSERT_TRUE(open.AllConnected());
  ASSERT_TRUE(WaitForCallbacks(1));
  // One thread for each open connection, including those that have not sent a whole head.
  EXPECT_EQ(SettledThreadCount(), before + 3);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(wps_close(m_wps), kWpsOk);
  // Keeps TearDown from closing the handle a second time.
  m_wps = nullptr;
  // The close has to wake the connections that are waiting for bytes, not sit out the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Taken right after the close has returned. The same number after another 100 ms shows that no
  // callback started later.
  const int seenAtClose = callbacks.load();
  EXPECT_TRUE(open.AllClosed());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(callbacks.load(), seenAtClose);
  // The accept thread and the three connection threads are gone.
  EXPECT_TRUE(ThreadsDropTo(before - 1));
}

// The close runs on the thread of the connection it has to end, so it cannot wait for that thread.
// Serve learns of it from `orphaned` once the callback returns.
TEST_F(ServerTest, CloseFromInsideTheCallback) {
  const int before = SettledThreadCount();
  m_handler = [this](hreq request, const WpsServerRequest&) -> std::int32_t {
    EXPECT_EQ(ReplyWith(request, 200, "bye"), kWpsOk);
    EXPECT_EQ(wps_close(m_wps), kWpsOk);
    // The handle is unknown as soon as the close has returned, although its callback is still
    // running.
    EXPECT_EQ(ReplyWith(request, 200, "again"), kWpsNotRegistered);
    // Asks for more on purpose: Serve looks at `orphaned` before it uses the answer.
    return 1;
  };
  OpenConnections open(m_port);
  ASSERT_TRUE(open.AllConnected());
  ASSERT_TRUE(WaitForCallbacks(1));
  EXPECT_TRUE(open.AllClosed());
  // Cleared only after the connections have closed, as the handler reads m_wps on another thread.
  m_wps = nullptr;
  // The closing thread was let go; it ends when its callback returns.
  EXPECT_TRUE(ThreadsDropTo(before - 1));
}

TEST_F(ServerTest, CleanupWithOpenConnectionsLeavesNothingRunning) {
  const int before = SettledThreadCount();
  m_handler = [](hreq, const WpsServerRequest& record) { return record.more; };
  OpenConnections open(m_port);
  ASSERT_TRUE(open.AllConnected());
  ASSERT_TRUE(WaitForCallbacks(1));
  EXPECT_EQ(SettledThreadCount(), before + 3);
  // The server is left open here, so the cleanup itself must end its connections and threads.
  ASSERT_EQ(wps_cleanup(), kWpsOk);
  // Started again for the rest of the test and for the tests after it.
  ASSERT_EQ(wps_startup(), kWpsOk);
  // A handle from before the cleanup is not known afterwards.
  EXPECT_EQ(wps_close(m_wps), kWpsNotRegistered);
  m_wps = nullptr;
  EXPECT_TRUE(open.AllClosed());
  EXPECT_TRUE(ThreadsDropTo(before - 1));
  // The third request still lacked 45 bytes, but a server that is stopping leaves the loop before
  // it raises another callback.
  EXPECT_EQ(Seen().size(), 1u);
}

TEST_F(ServerTest, BindRules) {
  EXPECT_EQ(wps_bind(m_wps, "127.0.0.1", 0), 2u) << "a second bind";
  hwps other = nullptr;
  ASSERT_EQ(wps_open(&other, 0, kWpsModeServerHttp), kWpsOk);
  // A dotted IPv4 address has at most 15 characters, so this one is too long although each part is
  // a number in range.
  EXPECT_EQ(wps_bind(other, "127.000.000.0001", 0), 2u) << "16 characters";
  EXPECT_EQ(wps_bind(other, "127.0.0.1", static_cast<std::uint16_t>(m_port)), 2u) << "port in use";
  // The two refused binds before have left the handle usable. Port 0 lets the system choose a free
  // one.
  EXPECT_EQ(wps_bind(other, "127.0.0.1", 0), kWpsOk);
  EXPECT_EQ(wps_close(other), kWpsOk);
}

TEST_F(ServerTest, OnlyTheServerOperationsAreAvailable) {
  WpsCallbackFunc old = nullptr;
  EXPECT_EQ(wps_reg_callback_func(m_wps, kWpsCbResult, &ServerTest::OnRequest, &old), 2u);
  // Registering again replaces the function and hands back the one before it, here the one SetUp
  // registered.
  EXPECT_EQ(wps_reg_callback_func(m_wps, kWpsCbServerRequest, &ServerTest::OnRequest, &old), kWpsOk);
  EXPECT_EQ(old, &ServerTest::OnRequest);
  hses session = nullptr;
  EXPECT_EQ(wps_connect(&session, m_wps, nullptr, 80, nullptr), kWpsFailed);
  std::uint32_t version = 0;
  EXPECT_EQ(wps_get_prm(m_wps, kWpsLayerWsp, 0, &version), kWpsOk);
  EXPECT_EQ(version, 0x13u);
  EXPECT_EQ(wps_set_prm(m_wps, kWpsLayerHttp, 3, 1000), 2u);
}

}  // namespace

namespace {

// Read in binary, so that each "\r\n" stays as written. A file that cannot be opened gives an
// empty text.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(ServerTest, LogTellsStartsSessionsAndReplies) {
  // The port in the name keeps runs at the same time from sharing a file.
  const std::string path = testing::TempDir() + "srv_log_" + std::to_string(m_port) + ".txt";
  std::remove(path.c_str());
  const WpsLogPrm prm{path.c_str(), 2, 0};
  ASSERT_EQ(wps_init_log(&prm), kWpsOk);
  // The fixture's server was bound before the log was opened, so a second server is needed to get
  // the line about a start.
  hwps other = nullptr;
  ASSERT_EQ(wps_open(&other, 0, kWpsModeServerHttp), kWpsOk);
  const int port = FreeLocalPort();
  EXPECT_EQ(wps_bind(other, "127.0.0.1", static_cast<std::uint16_t>(port)), kWpsOk);
  // Fails, and so brings the line about a server that could not start.
  EXPECT_EQ(wps_bind(other, "127.0.0.1", static_cast<std::uint16_t>(port)), 2u);
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  // A method that is refused brings the entry of the error reply.
  EXPECT_EQ(RunCurl({"-X", "PUT", url + "/"}).exitCode, 0);
  EXPECT_EQ(wps_close(other), kWpsOk);
  EXPECT_EQ(RunCurl({Url("/logged")}).exitCode, 0);
  // The reply is logged once it is sent: curl may have it first.
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_FALSE(seen.empty());
  ASSERT_TRUE(WaitUntilGone(seen.back().request));
  // Ends the logging before the file is read and removed.
  ASSERT_EQ(wps_init_log(nullptr), kWpsOk);
  const std::string log = ReadWholeFile(path);
  std::remove(path.c_str());
  const std::string at = "127.0.0.1:" + std::to_string(port) + "\n";
  // The texts are compared as the log writes them, spelling included, so a change of wording there
  // must be made here too.
  for (const std::string& expected :
       {"HTTP server started bound to interfase " + at, "Could not start HTTP server bound to interfase " + at,
        std::string("New session with 127.0.0.1:"),
        std::string("Sent error reply to 127.0.0.1:"),
        std::string("Content:\n\n<html><body>\t<p>\t\tBad Request\t</p></body></html>"),
        std::string("HTTP headers:\n\nGET /logged HTTP/1.1\r\n"),
        std::string("HTTP headers:\n\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\n\n"
                    "Content:\n\nok\n")}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n--- log:\n" << log;
  }
}

}  // namespace
