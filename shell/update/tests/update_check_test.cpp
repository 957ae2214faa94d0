// The start-up check against a real HTTP server (testing/peers/update_peer.py),
// which reads each form body with parse_qs: its replies, redirects (at most
// five, to http and https only), other statuses, a proxy that demands its
// login, an HTTPS server whose certificate nobody trusts, and WM_QUIT.
#include "shell/update/update_check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "loading/settings/settings_store.h"
#include "platform/ui/windows.h"
#include "shell/update/update_session.h"
#include "shell/update/update_wait.h"
#include "testing/login_proxy.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"
#include "testing/test_certificates.h"

namespace {

constexpr char16_t kVersion[] = u"4.1.8.227";

class UpdateCheckTest : public ::testing::Test {
 protected:
  // Each test gets its own server process, so the reports of one test cannot be mistaken for those
  // of another.
  void SetUp() override {
    ASSERT_TRUE(m_server.StartServer({"/usr/bin/python3", std::string(MARLIX_SOURCE_DIR) + "/testing/peers/update_peer.py"}))
        << m_server.Error();
  }
  // The proxy settings made by a test would otherwise send the checks of later tests through a
  // proxy that is gone.
  void TearDown() override { SettingsStore::Instance().LoadDefaults(); }

  // The query tells the server how to answer, so a test case is little more than a query string.
  std::string Address(const std::string& query) const {
    return "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/update.php?" + query;
  }
  int Check(const std::string& query) { return UpdateCheckAtStart(nullptr, nullptr, Address(query), kVersion); }
  // The server's report of the next request.
  std::string NextRequest() { return m_server.WaitForLine("REQUEST", 3000); }

  TempDevice m_device;
  PeerProcess m_server;
};

TEST_F(UpdateCheckTest, RepliesFromTheTable) {
  struct Case {
    const char* query;
    int result;
    int requests;
  };
  // A chain of n redirects takes n + 1 requests: n=5 ends well after 6. With n=6 the sixth answer
  // is one redirect too many, so the check fails after 6 requests without sending a seventh. The
  // ftp and file targets stop after the first request, since the redirect is refused before it is
  // followed.
  const Case cases[] = {
      {"case=none", kNoUpdate, 1},
      {"case=update", kUpdateAvailable, 1},
      {"case=wrongtag", kUpdateCheckError, 1},
      {"case=short", kUpdateCheckError, 1},
      {"case=chain&n=3&then=update", kUpdateAvailable, 4},
      {"case=chain&n=5&then=none", kNoUpdate, 6},
      {"case=chain&n=6&then=update", kUpdateCheckError, 6},
      {"case=loop", kUpdateCheckError, 6},
      {"case=status&code=307", kUpdateCheckError, 1},
      {"case=status&code=408", kUpdateCheckError, 1},
      {"case=status&code=302&bare=1", kUpdateCheckError, 1},
      {"case=status&code=303", kUpdateAvailable, 2},
      {"case=elsewhere&to=ftp://127.0.0.1/update.php", kUpdateCheckError, 1},
      {"case=elsewhere&to=file:///etc/passwd", kUpdateCheckError, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.query), c.result) << c.query;
    // Takes the report of every expected request off the queue, so the next case starts with an
    // empty one. Each hop of a chain must have carried a form the server accepts, not just the
    // first.
    for (int i = 0; i < c.requests; ++i) {
      const std::string line = NextRequest();
      EXPECT_NE(line.find(" check ok"), std::string::npos) << c.query << ": " << line;
    }
  }
  // Nothing more was asked than counted.
  EXPECT_EQ(Check("case=none"), kNoUpdate);
  // A surplus request from the table would have left its report in front of this one, and the
  // query found here would be a different one.
  EXPECT_NE(NextRequest().find("case=none "), std::string::npos);
}

TEST_F(UpdateCheckTest, EmptyAddressChecksNothing) {
  EXPECT_EQ(UpdateCheckAtStart(nullptr, nullptr, "", kVersion), kNoUpdate);
  // No report within 300 ms gives the empty string, which stands for no request at all.
  EXPECT_EQ(m_server.WaitForLine("REQUEST", 300), "");
}

TEST_F(UpdateCheckTest, ProxyGetsItsLogin) {
  LoginProxy proxy;
  ASSERT_TRUE(proxy.Start(m_device.Root(), "puser", "ppass")) << proxy.Error();
  SettingsStore& settings = SettingsStore::Instance();
  settings.SetString(kSettingProxyHost, "127.0.0.1");
  settings.SetInt(kSettingProxyPort, proxy.Port());
  settings.SetString(kSettingProxyUser, "puser");
  // The wrong password comes first, which also shows that a refused login does not spoil the next
  // check in the same process.
  settings.SetString(kSettingProxyPassword, "wrong");
  EXPECT_EQ(Check("case=update"), kUpdateCheckError);
  settings.SetString(kSettingProxyPassword, "ppass");
  EXPECT_EQ(Check("case=update"), kUpdateAvailable);
  EXPECT_NE(NextRequest().find(" check ok"), std::string::npos);
  // The proxy's log proves the way taken: a request sent straight to the server would have
  // succeeded just as well.
  EXPECT_NE(proxy.Log().find("/update.php"), std::string::npos) << proxy.Log();
}

TEST_F(UpdateCheckTest, UntrustedCertificateIsRefused) {
  const TestCertificates& certificates = TestCertificates::Get();
  ASSERT_TRUE(certificates.Made()) << certificates.Error();
  PeerProcess server;
  ASSERT_TRUE(server.StartTlsServer({"-cert", certificates.Path("leaf.pem"), "-key", certificates.Path("leaf.key")}))
      << server.Error();
  const int port = server.Port();

  // Works on the session directly, because the check as a whole reports a plain error for many
  // causes; the failure field tells the certificate apart from, say, a refused connection.
  UpdateSession session;
  session.address = "https://127.0.0.1:" + std::to_string(port) + "/update.php";
  session.version = kVersion;
  ASSERT_TRUE(OpenUpdateSession(session, UpdateQuery::kCheck));
  ASSERT_TRUE(UpdateRequestCheck(session, session.address));
  // The request runs while messages are pumped, so failure and result are read only after the
  // event was signalled.
  EXPECT_EQ(PumpUntilSignalled(session.event, nullptr, NeverStop), WaitEnd::kSignalled);
  EXPECT_EQ(session.failure, kWpsErrorCertificate);
  EXPECT_EQ(session.check.result, kUpdateCheckError);
  CloseUpdateSession(session);

  // A redirect from http to that server is refused the same way.
  EXPECT_EQ(Check("case=elsewhere&to=" + session.address), kUpdateCheckError);
}

TEST_F(UpdateCheckTest, LongCheckReplyIsRefusedByTheStack) {
  // A valid "update" reply followed by a megabyte the server should not send.
  std::string reply("\x5E\xFC\x74\x00\x00\x00\x00\x01", 8);
  // Makes 1048576 + 8 = 1048584 bytes in all.
  reply.append(1u << 20, 'x');
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // server reads it.
  std::ofstream(m_device.Host("\\reply").string(), std::ios::binary) << reply;
  UpdateSession session;
  session.address = Address("case=file&path=" + m_device.Host("\\reply").string());
  session.version = kVersion;
  ASSERT_TRUE(OpenUpdateSession(session, UpdateQuery::kCheck));
  ASSERT_TRUE(UpdateRequestCheck(session, session.address));
  EXPECT_EQ(PumpUntilSignalled(session.event, nullptr, NeverStop), WaitEnd::kSignalled);
  // The valid first eight bytes do not save the reply: once it is too large, nothing of it is
  // used.
  EXPECT_EQ(session.failure, kWpsErrorBodyTooLarge);
  EXPECT_EQ(session.check.result, kUpdateCheckError);
  CloseUpdateSession(session);
}

TEST_F(UpdateCheckTest, QuitEndsTheWaitAndIsPostedAgain) {
  std::ofstream(m_device.Host("\\reply").string()) << "\x5E\xFC\x74\x01";
  // Posted before the check begins, so it is waiting when the pump starts, long before the reply
  // that is held back for two seconds.
  PostQuitMessage(3);
  EXPECT_EQ(Check("case=file&delay=2000&path=" + m_device.Host("\\reply").string()), kUpdateCheckError);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  // The exit code has to survive the repost, since the outer loop ends with it.
  EXPECT_EQ(message.wParam, 3u);
}

}  // namespace
