// With the stack log switched on ("logwps" 1), a password typed into a
// page's password field and sent, by an XHTML form (POST or GET) or a WML go
// with a postfield, reaches the server yet never the log: not as typed, not
// URL-encoded, not in a hexadecimal dump, on every road (direct HTTP, HTTPS,
// an HTTP proxy, the WAP gateway connection-oriented and connectionless,
// through Kannel); the log still holds the request itself. The pages come
// from the tasks peer, which never sends back what it got.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/services/connection_manager.h"
#include "shell/connection/connection_link.h"
#include "shell/program/tests/test_site.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

namespace {

// What the user types; no part of it may reach the log. Its letters and
// digits before "&" read the same typed, URL-encoded and in a dump's bytes.
constexpr const char* kPassword = "Vx9q2Lm&Zt";
constexpr const char* kShownPart = "Vx9q2Lm";

enum class Road { kHttp, kHttps, kProxy, kGatewayCo, kGatewayCl };
// kLongFormPost: the password after 3000 bytes of a hidden field, so that
// over WTP it goes in the third packet of the invoke.
enum class Login { kFormPost, kLongFormPost, kFormGet, kGoPostfield };

struct LogCase {
  const char* name;
  Road road;
  Login login;
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

bool ThroughGateway(Road road) { return road == Road::kGatewayCo || road == Road::kGatewayCl; }
bool IsGet(Login login) { return login == Login::kFormGet; }

std::string LoginPage(Login login) {
  if (login == Login::kGoPostfield) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
           "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card id=\"c\" title=\"Login\"><p>"
           "<input type=\"password\" name=\"pw\"/><anchor>Log in<go href=\"/done.wml\" method=\"post\">"
           "<postfield name=\"pw\" value=\"$(pw)\"/></go></anchor></p></card></wml>\n";
  }
  const std::string hidden =
      login == Login::kLongFormPost ? "<input type=\"hidden\" name=\"h\" value=\"" + std::string(3000, 'a') + "\"/>" : "";
  return std::string("<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Login"
                     "</title></head><body><form method=\"") +
         (IsGet(login) ? "get" : "post") + "\" action=\"/done.wml\"><p>" + hidden +
         "<input type=\"password\" name=\"pw\"/><input type=\"submit\" value=\"Log in\"/></p></form></body></html>\n";
}

const char* kDoneDeck =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
    "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card id=\"c\" title=\"Done\"><p>Done</p></card></wml>\n";

// The bytes of every hexadecimal dump line of the log ("%08X", two blanks,
// then up to 16 bytes as two digits and a blank each), one after another.
std::string DumpedBytes(const std::string& log) {
  std::string bytes;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line.size() < 13 || line.compare(8, 2, "  ") != 0) continue;
    bool offset = true;
    for (int i = 0; i < 8; ++i) offset = offset && std::isxdigit(static_cast<unsigned char>(line[i])) != 0;
    if (!offset) continue;
    for (std::size_t i = 10; i + 2 < line.size() && i < 10 + 16 * 3; i += 3) {
      if (!std::isxdigit(static_cast<unsigned char>(line[i])) ||
          !std::isxdigit(static_cast<unsigned char>(line[i + 1])) || line[i + 2] != ' ')
        break;
      bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
  }
  return bytes;
}

class PasswordLogTest {
 protected:
  // Logs in on the road with the page the case names, then reads the log.
  void Check(const LogCase& c, const std::string& gatewayHost) {
    TempDevice device;
    ProgramFolder folder(device.Root());
    TestSite site(c.road == Road::kHttps);
    ASSERT_TRUE(site.Serving());
    const std::string page = c.login == Login::kGoPostfield ? "login.wml" : "login.xhtml";
    site.Write(page, LoginPage(c.login));
    site.Write("done.wml", kDoneDeck);

    RegistryStore registry;
    ASSERT_EQ(registry.WriteDword(kSettingsSubkey, u"logwps", 1, true), ERROR_SUCCESS);
    const std::u16string network = std::u16string(kSettingsSubkey) + u"\\" + FormatGuidText(IID_DestNetInternet);
    // The test's site stands as the proxy of a host of no address, which
    // only a proxy can reach (the loopback addresses bypass the proxy).
    std::string start = site.Url("/" + page);
    std::string target = site.Url("/done.wml");
    if (c.road == Road::kProxy) {
      ASSERT_EQ(registry.WriteDword(network, u"net/mode", 1, true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteString(network, u"net/proxy-host", u"127.0.0.1", true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteDword(network, u"net/proxy-port", static_cast<DWORD>(site.Port()), true),
                ERROR_SUCCESS);
      start = "http://site.example/" + page;
      target = "http://site.example/done.wml";
    } else if (ThroughGateway(c.road)) {
      const bool connectionless = c.road == Road::kGatewayCl;
      ASSERT_EQ(registry.WriteDword(network, u"net/mode", connectionless ? 3 : 4, true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteString(network, u"net/gw-host", platform::ToWide(gatewayHost), true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteDword(network, u"net/gw-port", connectionless ? 9200 : 9201, true), ERROR_SUCCESS);
    }

    // The test's certificate authority is not the system's: Enter trusts
    // the server for this run. Down reaches the password field, the next
    // the button or the go.
    std::vector<std::string> steps{"settle 30000"};
    if (c.road == Road::kHttps) steps.insert(steps.end(), {"key ENTER", "settle"});
    steps.insert(steps.end(), {"key DOWN", std::string("text ") + kPassword, "key DOWN", "key ENTER",
                               "settle 30000", "quit"});
    EXPECT_EQ(RunBrowser(start, steps), 0);

    const std::vector<ServerRequest> got = site.Requests();
    ASSERT_EQ(got.size(), 2u) << "the login did not reach the server";
    EXPECT_EQ(got[1].method, IsGet(c.login) ? "GET" : "POST");
    EXPECT_NE((IsGet(c.login) ? got[1].path : got[1].body).find(kShownPart), std::string::npos)
        << "the server did not get the password";

    const std::string log = device.ReadHost("\\marlix.log");
    ASSERT_NE(log.find("WAP Stack version"), std::string::npos) << "no log was written";
    const std::string dumped = DumpedBytes(log);
    EXPECT_EQ(log.find(kShownPart), std::string::npos) << "the log shows the password:\n" << log;
    EXPECT_EQ(dumped.find(kShownPart), std::string::npos) << "a dump shows the password:\n" << log;
    // The request itself is there: its line over HTTP, its address in the
    // PDU through the gateway.
    std::string request = target;
    if (!ThroughGateway(c.road)) {
      request = std::string(IsGet(c.login) ? "GET " : "POST ") +
                (c.road == Road::kProxy ? target : std::string("/done.wml"));
    }
    if (IsGet(c.login)) request += "?";
    EXPECT_NE(dumped.find(request), std::string::npos) << "the log lacks the request " << request << ":\n" << log;
  }
};

class DirectPasswordLogTest : public PasswordLogTest, public ::testing::TestWithParam<LogCase> {};

TEST_P(DirectPasswordLogTest, TypedPasswordNeverReachesTheLog) { Check(GetParam(), ""); }

INSTANTIATE_TEST_SUITE_P(Roads, DirectPasswordLogTest,
                         ::testing::Values(LogCase{"HttpFormPost", Road::kHttp, Login::kFormPost},
                                           LogCase{"HttpFormGet", Road::kHttp, Login::kFormGet},
                                           LogCase{"HttpGoPostfield", Road::kHttp, Login::kGoPostfield},
                                           LogCase{"HttpsFormPost", Road::kHttps, Login::kFormPost},
                                           LogCase{"HttpsFormGet", Road::kHttps, Login::kFormGet},
                                           LogCase{"ProxyFormPost", Road::kProxy, Login::kFormPost},
                                           LogCase{"ProxyFormGet", Road::kProxy, Login::kFormGet}),
                         [](const auto& info) { return std::string(info.param.name); });

class GatewayPasswordLogTest : public PasswordLogTest, public PeerSuite<GatewayPeer, ::testing::TestWithParam<LogCase>> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }
};

TEST_P(GatewayPasswordLogTest, TypedPasswordNeverReachesTheLog) { Check(GetParam(), SuitePeer().Host()); }

INSTANTIATE_TEST_SUITE_P(Roads, GatewayPasswordLogTest,
                         ::testing::Values(LogCase{"ConnectionOrientedGoPostfield", Road::kGatewayCo, Login::kGoPostfield},
                                           LogCase{"ConnectionOrientedFormPost", Road::kGatewayCo, Login::kFormPost},
                                           LogCase{"ConnectionOrientedLongFormPost", Road::kGatewayCo,
                                                   Login::kLongFormPost},
                                           LogCase{"ConnectionOrientedFormGet", Road::kGatewayCo, Login::kFormGet},
                                           LogCase{"ConnectionlessGoPostfield", Road::kGatewayCl, Login::kGoPostfield},
                                           LogCase{"ConnectionlessFormGet", Road::kGatewayCl, Login::kFormGet}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
