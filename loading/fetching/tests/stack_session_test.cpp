#include "loading/fetching/session/stack_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "loading/fetching/url_key.h"
#include "loading/request/page_request.h"
#include "loading/request/typed_passwords.h"
#include "stack/wps.h"
#include "testing/case_names.h"

namespace {

struct StatusCase {
  std::uint32_t byte;
  std::int32_t status;
};

class WspStatusCases : public testing::TestWithParam<StatusCase> {};

TEST_P(WspStatusCases, ConvertsToHttp) { EXPECT_EQ(WspStatusToHttp(GetParam().byte), GetParam().status); }

INSTANTIATE_TEST_SUITE_P(Table, WspStatusCases,
                         testing::Values(StatusCase{0x20, 200}, StatusCase{0x31, 301}, StatusCase{0x44, 404},
                                         StatusCase{0x48, 408}, StatusCase{0x50, 416}, StatusCase{0x60, 500},
                                         StatusCase{0x63, 503}, StatusCase{0x0F, -69}, StatusCase{0xE5, 0xE5}),
                         [](const auto& info) { return CaseName(info.param.status); });

struct CredentialCase {
  const char* user;
  const char* password;
  const char* header;
};

class ProxyAuthorizationCases : public testing::TestWithParam<CredentialCase> {};

TEST_P(ProxyAuthorizationCases, EncodesTheWholeText) {
  EXPECT_EQ(BuildProxyAuthorization(GetParam().user, GetParam().password), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyAuthorizationCases,
    testing::Values(CredentialCase{"", "secret", ""}, CredentialCase{"u", "", "Proxy-Authorization: Basic dTo="},
                    CredentialCase{"us", "", "Proxy-Authorization: Basic dXM6"},
                    CredentialCase{"usr", "", "Proxy-Authorization: Basic dXNyOg=="},
                    CredentialCase{"user", "secret", "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ="},
                    CredentialCase{"Aladdin", "open sesame", "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}),
    [](const auto& info) { return CaseName(info.param.user, info.param.password); });

struct EscapeCase {
  const char* text;
  const char* escaped;
};

class EscapeCases : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeCases, EscapesOutsideTheUrlCharacterSet) {
  EXPECT_EQ(EscapeUrl(GetParam().text), GetParam().escaped);
  EXPECT_EQ(EscapeUrl(GetParam().escaped), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Table, EscapeCases,
                         testing::Values(EscapeCase{"http://h/a b", "http://h/a%20b"},
                                         EscapeCase{"http://h/\xE9", "http://h/%e9"},
                                         EscapeCase{"http://h/%41%zz", "http://h/%41%25zz"},
                                         EscapeCase{"http://h/a\tb\n", "http://h/a%09b%0a"},
                                         EscapeCase{"http://h/-_.!~*'();/?:@&=+$,", "http://h/-_.!~*'();/?:@&=+$,"}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

// The key the disk cache files entries under and the visited store keeps:
// files written before must still be found, so the key of a URL that parses
// and of a text that does not must stay what it was.
TEST(UrlKeys, AreTheEscapedTextWithoutItsFragment) {
  const EscapeCase keys[] = {{"http://h/a b?q=1#part", "http://h/a%20b?q=1"},
                             {"HTTP://Host:80/P#", "HTTP://Host:80/P"},
                             {"file:///C:/dir/page.wml", "file:///C:/dir/page.wml"},
                             {"http://h:0/x#y", "http://h:0/x"},
                             {"not a url#x", "not%20a%20url"},
                             {"", ""}};
  for (const EscapeCase& key : keys) EXPECT_EQ(NormalizedUrlKey(key.text), key.escaped) << key.text;
}

class SessionListener : public StackSessionListener {
 public:
  void OnResult(std::int32_t, const char*, unsigned error, const std::uint8_t*, std::uint32_t, const char* type,
                std::int32_t status, const char*, bool) override {
    lastError = error;
    lastStatus = status;
    lastType = type;
    ++results;
  }
  void OnResponseHeaders(std::int32_t, const char*, std::uint32_t, std::uint32_t, const char*, hreq, bool&,
                         StackSessionListener*&) override {}
  bool OnConnectionEvent(std::int32_t, const char*, std::int32_t code, const char*, std::int32_t) override {
    lastConnectionCode = code;
    return allowConnect;
  }
  bool OnGatewayRedirect(const char*, std::uint16_t) override { return false; }
  void OnRequestStarted(std::int32_t, const char*, const std::uint8_t*, std::uint32_t) override { ++started; }
  void OnCertificate(std::int32_t, const char*, const std::uint8_t*, std::uint32_t, std::uint32_t&, std::int32_t,
                     std::int32_t, std::int32_t) override {}

  bool allowConnect = true;
  int results = 0;
  int started = 0;
  unsigned lastError = 0;
  std::int32_t lastStatus = 0;
  std::string lastType = "none";
  std::int32_t lastConnectionCode = 99;
};

// Starts one request for `url` and answers how many Pump started.
int StartRequest(StackSession& session, SessionListener& listener, const char* url) {
  PageRequest request;
  request.GetUrl().Set(url, false);
  if (session.Enqueue(&listener, 0, request, {}) != 1) return -2;
  return session.Pump(nullptr);
}

TEST(StackSessionTest, ReconfiguresOnlyOnChangeAndKeepsHandlesUnlessTheModeChanges) {
  SessionListener listener;
  StackSession session(&listener);
  EXPECT_EQ(session.Configure(kSessionHttp, "127.0.0.1", 9, "u", "p"), 1);
  ASSERT_EQ(StartRequest(session, listener, "https://127.0.0.1:9/x"), 1);
  ASSERT_TRUE(session.HasMainHandle());
  ASSERT_TRUE(session.HasSecureHandle());
  EXPECT_EQ(session.Configure(kSessionHttp, "127.0.0.1", 9, "u", "p"), 0);
  EXPECT_EQ(session.Configure(kSessionHttp, "127.0.0.1", 9, "u", "other"), 1);
  EXPECT_TRUE(session.HasMainHandle());
  EXPECT_TRUE(session.HasSecureHandle());
  EXPECT_EQ(session.SessionHeader(), BuildProxyAuthorization("u", "other"));
  EXPECT_EQ(session.Configure(kSessionWspConnectionless, "127.0.0.1", 9201, "u", "other"), 1);
  EXPECT_TRUE(session.HasMainHandle());
  EXPECT_FALSE(session.HasSecureHandle());
  EXPECT_EQ(session.SessionHeader(), BuildProxyAuthorization("u", "other"));
}

// A port on 127.0.0.1 that takes connections into its backlog and never
// answers: a request to it stays in flight for as long as the test needs.
class SilentPort {
 public:
  SilentPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(socket_, 8) == 0 && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  std::string Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/x";
  }
  int Port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

TEST(StackSessionTest, HttpHandlesAreMadeForTheFirstRequestThatNeedsThem) {
  // The requests must stay in flight: a finished one starts the next waiting
  // request from the stack's thread, which would race with this one's.
  const SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  SessionListener listener;
  StackSession session(&listener);
  EXPECT_EQ(session.Configure(kSessionHttp, nullptr, 0, nullptr, nullptr), 1);
  EXPECT_EQ(session.Configure(kSessionHttp, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_FALSE(session.HasMainHandle());
  EXPECT_FALSE(session.HasSecureHandle());
  EXPECT_EQ(StartRequest(session, listener, silent.Url("http").c_str()), 1);
  EXPECT_TRUE(session.HasMainHandle());
  EXPECT_FALSE(session.HasSecureHandle());
  EXPECT_EQ(StartRequest(session, listener, silent.Url("https").c_str()), 1);
  EXPECT_TRUE(session.HasSecureHandle());
  EXPECT_EQ(listener.started, 2);
}

// An https request whose secure handle cannot be made (here: the stack
// library is not started, so no TLS stack is made) fails; it never goes on
// the plain session, in the clear.
TEST(StackSessionTest, AnHttpsRequestWithoutItsSecureHandleFailsAndNeverGoesInTheClear) {
  SessionListener listener;
  StackSession session(&listener);
  session.Configure(kSessionHttp, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(wps_cleanup(), kWpsOk);
  EXPECT_EQ(StartRequest(session, listener, "https://127.0.0.1:9/secret?card=1"), 0);
  const bool secureHandle = session.HasSecureHandle();
  ASSERT_EQ(wps_startup(), kWpsOk);
  EXPECT_FALSE(secureHandle);
  EXPECT_EQ(listener.started, 0);
  EXPECT_EQ(listener.lastConnectionCode, StackSession::kConnectionFailed);
  EXPECT_EQ(listener.lastError, kWpsNoObject);
}

TEST(StackSessionTest, DirectHttpBuildsNoProxyCredentials) {
  SessionListener listener;
  StackSession session(&listener);
  session.Configure(kSessionHttp, nullptr, 0, "u", "p");
  EXPECT_EQ(session.SessionHeader(), "");
  session.Configure(kSessionHttp, "127.0.0.1", 3128, "u", "p");
  EXPECT_EQ(session.SessionHeader(), BuildProxyAuthorization("u", "p"));
}

TEST(StackSessionTest, LocalAddressOfSixteenCharactersIsRefused) {
  SessionListener listener;
  StackSession session(&listener);
  session.Configure(kSessionHttp, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(session.SetLocalAddress("127.000.000.001"), 1);
  EXPECT_EQ(session.LocalAddress(), "127.000.000.001");
  EXPECT_EQ(session.SetLocalAddress("127.000.000.0001"), 0);
  EXPECT_EQ(session.LocalAddress(), "");
}

TEST(StackSessionTest, MaxRequestsAcceptsOneToTen) {
  SessionListener listener;
  StackSession session(&listener);
  EXPECT_FALSE(session.SetMaxRequests(0));
  EXPECT_FALSE(session.SetMaxRequests(11));
  EXPECT_TRUE(session.SetMaxRequests(10));
  EXPECT_TRUE(session.SetMaxRequests(1));
}

TEST(StackSessionTest, RefusedConnectionIsToldAndNothingStarts) {
  SessionListener listener;
  listener.allowConnect = false;
  StackSession session(&listener);
  session.Configure(kSessionHttp, nullptr, 0, nullptr, nullptr);
  PageRequest request;
  request.GetUrl().Set("http://127.0.0.1:9/x", false);
  EXPECT_EQ(session.Enqueue(&listener, 0, request, {}), 1);
  EXPECT_EQ(session.Pump(nullptr), -1);
  EXPECT_EQ(listener.lastConnectionCode, 3);
  EXPECT_EQ(listener.started, 0);
}

TEST(StackSessionTest, EmptyQueueStartsNothingAndAbortAllReusesTheFirstRecord) {
  SessionListener listener;
  StackSession session(&listener);
  session.Configure(kSessionHttp, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(session.Pump(nullptr), 0);
  PageRequest request;
  EXPECT_EQ(session.Enqueue(&listener, 0, request, {}), 0);  // no URL
  request.GetUrl().Set("http://127.0.0.1:9/x", false);
  EXPECT_EQ(session.Enqueue(&listener, 0, request, {}), 1);
  EXPECT_EQ(session.Enqueue(&listener, 1, request, {}), 1);
  session.Abort(nullptr);
  EXPECT_EQ(session.Pump(nullptr), 0);
  EXPECT_EQ(listener.started, 0);
}

TEST(StackSessionTest, SessionWithoutHandlesCannotConnect) {
  SessionListener listener;
  StackSession unopened(&listener);
  PageRequest request;
  request.GetUrl().Set("http://127.0.0.1:9/x", false);
  ASSERT_EQ(unopened.Enqueue(&listener, 0, request, {}), 1);
  EXPECT_EQ(unopened.Pump(nullptr), -1);
  EXPECT_EQ(listener.started, 0);
}

}  // namespace
