// With the stack log switched on ("logwps" 1), a password typed into a
// page's password field and sent reaches the server yet never the log: not
// as typed, not URL-encoded, not in a hexadecimal dump, on every road
// (direct HTTP, HTTPS, an HTTP proxy, the WAP gateway connection-oriented
// and connectionless, through Kannel), by whatever route it took into the
// request: an XHTML form (POST or GET), a WML go with a postfield, a link or
// a go whose address reads the password's variable, a script's go with the
// variable's value, a postfield reading another variable the password was
// copied into. The log still holds the request, its address masked, and
// every other request of the run in clear. The pages come from the tasks
// peer, which sends back what it got only where a case asks it to: nor does
// the password reach the log in an answer, a redirect's Location, a body
// that echoes it (the lines of the HTTP traffic, the WSP Reply's dump and the
// datagrams), nor in a page asked for later that shows it, and the answers
// still show their outline.
#include <gtest/gtest.h>

#include <algorithm>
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
// over WTP it goes in the third packet of the invoke. The WML logins read
// the variable of the password input: kLinkQuery in a link's query, kGoPath
// in the path of a go, kScriptGo in a script that goes on with it, and
// kCopiedPostfield copies it into another variable whose postfield the
// next card posts as it is entered.
// The answers: kRedirectedEcho follows a link to a redirect whose Location
// holds the password as it was typed, to a page that echoes its request
// line; kEchoedQuery a link to that page with the password in its query, as
// sent; kLaterAnswer a link that sends the password to a page which then
// goes on to another, asked for without it, that shows it percent-encoded;
// kShownAgain a link that sends it to a page which shows it in its field
// again, as markup escapes it, which no request carries.
enum class Login {
  kFormPost,
  kLongFormPost,
  kFormGet,
  kGoPostfield,
  kLinkQuery,
  kGoPath,
  kScriptGo,
  kCopiedPostfield,
  kRedirectedEcho,
  kEchoedQuery,
  kLaterAnswer,
  kShownAgain
};

struct LogCase {
  const char* name;
  Road road;
  Login login;
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

bool ThroughGateway(Road road) { return road == Road::kGatewayCo || road == Road::kGatewayCl; }
bool IsXhtml(Login login) {
  return login == Login::kFormPost || login == Login::kLongFormPost || login == Login::kFormGet;
}

std::string WmlLogin(const std::string& cards) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml>" +
         cards + "</wml>\n";
}

// The card with the password field and, after it, what sends it.
std::string WmlLoginCard(const std::string& sender) {
  return "<card id=\"c\" title=\"Login\"><p><input type=\"password\" name=\"pw\"/>" + sender + "</p></card>";
}

std::string LoginPage(Login login) {
  switch (login) {
    case Login::kFormPost:
    case Login::kLongFormPost:
    case Login::kFormGet: {
      const std::string hidden = login == Login::kLongFormPost
                                     ? "<input type=\"hidden\" name=\"h\" value=\"" + std::string(3000, 'a') + "\"/>"
                                     : "";
      return std::string(
                 "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Login"
                 "</title></head><body><form method=\"") +
             (login == Login::kFormGet ? "get" : "post") + "\" action=\"/done.wml\"><p>" + hidden +
             "<input type=\"password\" name=\"pw\"/><input type=\"submit\" value=\"Log in\"/>"
             "</p></form></body></html>\n";
    }
    case Login::kGoPostfield:
      return WmlLogin(
          WmlLoginCard("<anchor>Log in<go href=\"/done.wml\" method=\"post\">"
                       "<postfield name=\"pw\" value=\"$(pw)\"/></go></anchor>"));
    case Login::kLinkQuery: return WmlLogin(WmlLoginCard("<a href=\"/done.wml?p=$(pw)\">Log in</a>"));
    case Login::kGoPath: return WmlLogin(WmlLoginCard("<anchor>Log in<go href=\"/done.wml/$(pw)/p\"/></anchor>"));
    case Login::kScriptGo: return WmlLogin(WmlLoginCard("<anchor>Log in<go href=\"/login.wmls#go()\"/></anchor>"));
    case Login::kCopiedPostfield:
      return WmlLogin(WmlLoginCard("<anchor>Log in<go href=\"#k\"><setvar name=\"k\" value=\"$(pw)\"/></go>"
                                   "</anchor>") +
                      "<card id=\"k\" title=\"Sending\"><onevent type=\"onenterforward\"><go href=\"/done.wml\" "
                      "method=\"post\"><postfield name=\"k\" value=\"$(k)\"/></go></onevent><p>Sending</p></card>");
    case Login::kRedirectedEcho:
      return WmlLogin(WmlLoginCard("<a href=\"/redirect?to=/echo%3Fp%3D$(pw:e)\">Log in</a>"));
    case Login::kEchoedQuery: return WmlLogin(WmlLoginCard("<a href=\"/echo?p=$(pw:e)\">Log in</a>"));
    case Login::kLaterAnswer: return WmlLogin(WmlLoginCard("<a href=\"/after.wml?p=$(pw:e)\">Log in</a>"));
    case Login::kShownAgain: return WmlLogin(WmlLoginCard("<a href=\"/again.xhtml?p=$(pw:e)\">Log in</a>"));
  }
  return "";
}

// The page that goes on to the one that shows the password.
const char* kAfterDeck =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
    "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card id=\"c\" title=\"After\"><onevent "
    "type=\"onenterforward\"><go href=\"/later.wml\"/></onevent><p>After</p></card></wml>\n";

const char* kGoScript = "extern function go() {\n  WMLBrowser.go(\"/done.wml?s=\" + WMLBrowser.getVar(\"pw\"));\n}\n";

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

bool Posts(Login login) {
  return login == Login::kFormPost || login == Login::kLongFormPost || login == Login::kGoPostfield ||
         login == Login::kCopiedPostfield;
}

bool CarriesPassword(const ServerRequest& request) {
  return request.path.find(kShownPart) != std::string::npos || request.body.find(kShownPart) != std::string::npos;
}

// The password as the site's pages and answers may carry it: as typed and
// percent-encoded; its letters and digits read the same in the UTF-8, code
// page and WML-escaped forms, and in any part of it that shows.
std::vector<std::string> PasswordForms() { return {kPassword, "Vx9q2Lm%26Zt", kShownPart}; }

// What the log still shows of the answers: the redirect's status line and
// the name of its Location over HTTP, the Reply's status and lengths in a
// connection-oriented gateway's dump (302 is WSP status 0x32).
std::string Outline(Road road, Login login) {
  if (login != Login::kRedirectedEcho) return "";
  if (road == Road::kGatewayCo) return "PDU Type: Reply; Status: 50; HeadersLen: ";
  if (road == Road::kGatewayCl) return "";
  return "302 Found\r\n";
}

// How the log shows a request the server got with `target` (absolute when
// it came through the proxy): its request line over HTTP, its address in
// the PDU through the gateway.
std::string Shown(Road road, const TestSite& site, const std::string& method, const std::string& target) {
  return ThroughGateway(road) ? site.Url(target) : method + " " + target;
}

// The target up to the first '/' after its host, then masked.
std::string MaskedTarget(const std::string& target) {
  const std::size_t scheme = target.find("://");
  const std::size_t path = target.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return target.substr(0, path + 1) + "****";
}

class PasswordLogTest {
 protected:
  // Logs in on the road with the page the case names, then reads the log.
  void Check(const LogCase& c, const std::string& gatewayHost) {
    TempDevice device;
    ProgramFolder folder(device.Root());
    TestSite site(c.road == Road::kHttps);
    ASSERT_TRUE(site.Serving());
    const std::string page = IsXhtml(c.login) ? "login.xhtml" : "login.wml";
    site.Write(page, LoginPage(c.login));
    site.Write("login.wmls", kGoScript);
    site.Write("done.wml", kDoneDeck);
    site.Write("after.wml", kAfterDeck);
    site.Write("later.wml", WmlDeck("Later", "<a href=\"/x?p=Vx9q2Lm%26Zt\">Shown</a>"));
    site.Write("again.xhtml",
               "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Again</title>"
               "</head><body><form action=\"/done.wml\"><p><input type=\"password\" name=\"pw\" "
               "value=\"Vx9q2Lm&amp;Zt\"/></p></form></body></html>\n");

    RegistryStore registry;
    ASSERT_EQ(registry.WriteDword(kSettingsSubkey, u"logwps", 1, true), ERROR_SUCCESS);
    const std::u16string network = std::u16string(kSettingsSubkey) + u"\\" + FormatGuidText(IID_DestNetInternet);
    // The test's site stands as the proxy of a host of no address, which
    // only a proxy can reach (the loopback addresses bypass the proxy).
    std::string start = site.Url("/" + page);
    if (c.road == Road::kProxy) {
      ASSERT_EQ(registry.WriteDword(network, u"net/mode", 1, true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteString(network, u"net/proxy-host", u"127.0.0.1", true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteDword(network, u"net/proxy-port", static_cast<DWORD>(site.Port()), true),
                ERROR_SUCCESS);
      start = "http://site.example/" + page;
    } else if (ThroughGateway(c.road)) {
      const bool connectionless = c.road == Road::kGatewayCl;
      ASSERT_EQ(registry.WriteDword(network, u"net/mode", connectionless ? 3 : 4, true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteString(network, u"net/gw-host", platform::ToWide(gatewayHost), true), ERROR_SUCCESS);
      ASSERT_EQ(registry.WriteDword(network, u"net/gw-port", connectionless ? 9200 : 9201, true), ERROR_SUCCESS);
    }

    // The test's certificate authority is not the system's: Enter trusts
    // the server for this run. Down reaches the password field, the next
    // what sends it.
    std::vector<std::string> steps{"settle 30000"};
    if (c.road == Road::kHttps) steps.insert(steps.end(), {"key ENTER", "settle"});
    steps.insert(steps.end(), {"key DOWN", std::string("text ") + kPassword, "key DOWN", "key ENTER",
                               "settle 30000", "quit"});
    EXPECT_EQ(RunBrowser(start, steps), 0);

    const std::vector<ServerRequest> got = site.Requests();
    const auto login = std::find_if(got.begin(), got.end(), CarriesPassword);
    ASSERT_NE(login, got.end()) << "the server did not get the password";
    EXPECT_EQ(login->method, Posts(c.login) ? "POST" : "GET");
    if (c.login == Login::kRedirectedEcho) {
      EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const ServerRequest& r) {
        return r.path.ends_with(std::string("/echo?p=") + kPassword);
      })) << "the redirect was not followed";
    } else if (c.login == Login::kLaterAnswer) {
      EXPECT_EQ(got.back().path, "/later.wml") << "the page that shows the password was not asked for";
    }

    const std::string log = device.ReadHost("\\marlix.log");
    ASSERT_NE(log.find("WAP Stack version"), std::string::npos) << "no log was written";
    const std::string dumped = DumpedBytes(log);
    for (const std::string& form : PasswordForms()) {
      EXPECT_EQ(log.find(form), std::string::npos) << "the log shows the password as " << form << ":\n" << log;
      EXPECT_EQ(dumped.find(form), std::string::npos) << "a dump shows the password as " << form << ":\n" << log;
    }
    EXPECT_NE(log.find(Outline(c.road, c.login)), std::string::npos) << "the answer's outline is gone:\n" << log;
    // The login is there with its address masked; every other request, the
    // script read after the password was typed among them, as it went.
    for (const ServerRequest& request : got) {
      const std::string shown =
          Shown(c.road, site, request.method, CarriesPassword(request) ? MaskedTarget(request.path) : request.path);
      EXPECT_NE(dumped.find(shown), std::string::npos) << "the log lacks the request " << shown << ":\n" << log;
    }
  }
};

class DirectPasswordLogTest : public PasswordLogTest, public ::testing::TestWithParam<LogCase> {};

TEST_P(DirectPasswordLogTest, TypedPasswordNeverReachesTheLog) { Check(GetParam(), ""); }

INSTANTIATE_TEST_SUITE_P(Roads, DirectPasswordLogTest,
                         ::testing::Values(LogCase{"HttpFormPost", Road::kHttp, Login::kFormPost},
                                           LogCase{"HttpFormGet", Road::kHttp, Login::kFormGet},
                                           LogCase{"HttpGoPostfield", Road::kHttp, Login::kGoPostfield},
                                           LogCase{"HttpLinkQuery", Road::kHttp, Login::kLinkQuery},
                                           LogCase{"HttpGoPath", Road::kHttp, Login::kGoPath},
                                           LogCase{"HttpScriptGo", Road::kHttp, Login::kScriptGo},
                                           LogCase{"HttpCopiedPostfield", Road::kHttp, Login::kCopiedPostfield},
                                           LogCase{"HttpsFormPost", Road::kHttps, Login::kFormPost},
                                           LogCase{"HttpsFormGet", Road::kHttps, Login::kFormGet},
                                           LogCase{"HttpsGoPath", Road::kHttps, Login::kGoPath},
                                           LogCase{"ProxyFormPost", Road::kProxy, Login::kFormPost},
                                           LogCase{"ProxyFormGet", Road::kProxy, Login::kFormGet},
                                           LogCase{"ProxyLinkQuery", Road::kProxy, Login::kLinkQuery},
                                           LogCase{"HttpRedirectedEcho", Road::kHttp, Login::kRedirectedEcho},
                                           LogCase{"HttpEchoedQuery", Road::kHttp, Login::kEchoedQuery},
                                           LogCase{"HttpLaterAnswer", Road::kHttp, Login::kLaterAnswer},
                                           LogCase{"HttpsRedirectedEcho", Road::kHttps, Login::kRedirectedEcho},
                                           LogCase{"ProxyRedirectedEcho", Road::kProxy, Login::kRedirectedEcho},
                                           LogCase{"HttpShownAgain", Road::kHttp, Login::kShownAgain}),
                         [](const auto& info) { return std::string(info.param.name); });

class GatewayPasswordLogTest : public PasswordLogTest, public PeerSuite<GatewayPeer, ::testing::TestWithParam<LogCase>> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }
};

TEST_P(GatewayPasswordLogTest, TypedPasswordNeverReachesTheLog) { Check(GetParam(), SuitePeer().Host()); }

INSTANTIATE_TEST_SUITE_P(
    Roads, GatewayPasswordLogTest,
    ::testing::Values(LogCase{"ConnectionOrientedGoPostfield", Road::kGatewayCo, Login::kGoPostfield},
                      LogCase{"ConnectionOrientedFormPost", Road::kGatewayCo, Login::kFormPost},
                      LogCase{"ConnectionOrientedLongFormPost", Road::kGatewayCo, Login::kLongFormPost},
                      LogCase{"ConnectionOrientedFormGet", Road::kGatewayCo, Login::kFormGet},
                      LogCase{"ConnectionOrientedGoPath", Road::kGatewayCo, Login::kGoPath},
                      LogCase{"ConnectionOrientedScriptGo", Road::kGatewayCo, Login::kScriptGo},
                      LogCase{"ConnectionlessGoPostfield", Road::kGatewayCl, Login::kGoPostfield},
                      LogCase{"ConnectionlessFormGet", Road::kGatewayCl, Login::kFormGet},
                      LogCase{"ConnectionlessLinkQuery", Road::kGatewayCl, Login::kLinkQuery},
                      LogCase{"ConnectionlessCopiedPostfield", Road::kGatewayCl, Login::kCopiedPostfield},
                      LogCase{"ConnectionOrientedRedirectedEcho", Road::kGatewayCo, Login::kRedirectedEcho},
                      LogCase{"ConnectionOrientedEchoedQuery", Road::kGatewayCo, Login::kEchoedQuery},
                      LogCase{"ConnectionOrientedLaterAnswer", Road::kGatewayCo, Login::kLaterAnswer},
                      LogCase{"ConnectionlessRedirectedEcho", Road::kGatewayCl, Login::kRedirectedEcho},
                      LogCase{"ConnectionlessEchoedQuery", Road::kGatewayCl, Login::kEchoedQuery},
                      LogCase{"ConnectionlessLaterAnswer", Road::kGatewayCl, Login::kLaterAnswer},
                      LogCase{"ConnectionOrientedShownAgain", Road::kGatewayCo, Login::kShownAgain},
                      LogCase{"ConnectionlessShownAgain", Road::kGatewayCl, Login::kShownAgain}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
