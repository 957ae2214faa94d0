// An address that other readers take to name another host than the browser
// does (a backslash and an at sign after the host, a query that begins with
// an at sign right after the port) never takes the cookie of the host the
// browser reads to the other host, on any road: direct, through an HTTP
// proxy (tinyproxy) and through a WAP gateway (Kannel, connectionless). The
// address is followed as a link, as a card's entry task and as a redirect.
// The browser refuses the backslash as an address it cannot read, and sends
// the other written from what it read, which the proxy and the gateway read
// alike: the first site gets the request with its cookie, the second site
// nothing. Both sites log the requests they get, with their cookies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/document/variables.h"
#include "shell/program/gateway/tests/test_road.h"
#include "shell/program/tests/test_site.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

namespace {

// The host whose cookie the page's address carries, and the one other
// readers find in it.
constexpr const char* kCookieHost = "127.0.0.5";
constexpr const char* kOtherHost = "127.0.0.6";
constexpr const char* kCookieName = "who";
constexpr const char* kCookieValue = "site-a";

enum class Way { kLink, kEntryTask, kRedirect };

// In the addresses, A stands for the cookie's host, P for its site's port and
// B for the other site's host and port.
constexpr const char* kBackslash = "http://A\\@B/x.txt";
constexpr const char* kQueryAt = "http://A:P?@B/x.txt";

struct HostCase {
  const char* name;
  Road road;
  const char* address;
  Way way;
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

std::string Filled(std::string address, const TestSite& site, const TestSite& other) {
  const std::string origin = other.Url("");
  const std::pair<char, std::string> fills[] = {
      {'A', kCookieHost}, {'P', std::to_string(site.Port())}, {'B', origin.substr(origin.find("//") + 2)}};
  for (const auto& [token, text] : fills) {
    const std::size_t at = address.find(token, address.find("//"));
    if (at != std::string::npos) address.replace(at, 1, text);
  }
  return address;
}

// The first site's page, which leads on to the address.
std::string Page(Way way, const std::string& address) {
  if (way == Way::kEntryTask) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
           "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card id=\"c\" title=\"Entry\" onenterforward=\"" +
           address + "\"><p>Entry</p></card></wml>\n";
  }
  const std::string href =
      way == Way::kRedirect ? "/redirect?to=" + platform::ToUtf8(*EscapeUrl(platform::ToWide(address))) : address;
  return WmlDeck("Link", "<a href=\"" + href + "\">Away</a>");
}

class OneHostTest {
 protected:
  void Check(const HostCase& c, const std::string& gatewayHost) {
    TempDevice device;
    ProgramFolder folder(device.Root());
    TestSite site(false, kCookieHost);
    TestSite other(false, kOtherHost);
    ASSERT_TRUE(site.Serving());
    ASSERT_TRUE(other.Serving());
    const std::string address = Filled(c.address, site, other);
    site.Write("page.wml", Page(c.way, address));
    // A cookie the browser kept from an earlier visit of the first site.
    device.WriteHost(
        "\\Documents and Settings\\default\\Veltrane\\cache\\Cookies.lst",
        std::string(kCookieHost) + "\t0\t/\t1\t2147483647\t0\t" + kCookieName + "\t" + kCookieValue + "\n");

    LoginProxy proxy;
    ASSERT_NO_FATAL_FAILURE(TakeRoad(c.road, proxy, folder.File(""), gatewayHost));

    std::vector<std::string> steps{"settle 30000"};
    if (c.way != Way::kEntryTask) steps.insert(steps.end(), {"key DOWN", "key ENTER", "settle 30000"});
    steps.push_back("quit");
    EXPECT_EQ(RunBrowser(site.Url("/page.wml"), steps), 0);

    const std::vector<std::string> toOther = other.RequestLines();
    EXPECT_TRUE(toOther.empty()) << address << " reached " << kOtherHost << ", first " << toOther.front() << " with "
                                 << other.Requests().front().cookie;
    if (c.road == Road::kProxy) {
      EXPECT_EQ(proxy.Log().find(kOtherHost), std::string::npos) << "the proxy read " << kOtherHost << ":\n"
                                                                 << proxy.Log();
    }
    // The first site gets the address the browser can read, with its cookie.
    const bool readable = address.find('\\') == std::string::npos;
    std::vector<ServerRequest> sent;
    for (const ServerRequest& request : site.Requests()) {
      if (request.path != "/page.wml" && request.path.rfind("/redirect?", 0) != 0) sent.push_back(request);
    }
    ASSERT_EQ(sent.size(), readable ? 1u : 0u) << address;
    if (readable) {
      EXPECT_EQ(sent[0].path, "/" + address.substr(address.find('?')));
      EXPECT_EQ(sent[0].cookie, std::string(kCookieName) + "=" + kCookieValue);
    }
  }
};

class DirectOneHostTest : public OneHostTest, public ::testing::TestWithParam<HostCase> {};

TEST_P(DirectOneHostTest, CookieGoesToTheHostItWasReadFor) { Check(GetParam(), ""); }

INSTANTIATE_TEST_SUITE_P(Roads, DirectOneHostTest,
                         ::testing::Values(HostCase{"DirectBackslashLink", Road::kDirect, kBackslash, Way::kLink},
                                           HostCase{"DirectQueryAtLink", Road::kDirect, kQueryAt, Way::kLink},
                                           HostCase{"DirectQueryAtRedirect", Road::kDirect, kQueryAt, Way::kRedirect},
                                           HostCase{"ProxyBackslashLink", Road::kProxy, kBackslash, Way::kLink},
                                           HostCase{"ProxyBackslashEntryTask", Road::kProxy, kBackslash,
                                                    Way::kEntryTask},
                                           HostCase{"ProxyBackslashRedirect", Road::kProxy, kBackslash, Way::kRedirect},
                                           HostCase{"ProxyQueryAtLink", Road::kProxy, kQueryAt, Way::kLink}),
                         [](const auto& info) { return std::string(info.param.name); });

class GatewayOneHostTest : public OneHostTest, public PeerSuite<GatewayPeer, ::testing::TestWithParam<HostCase>> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }
};

TEST_P(GatewayOneHostTest, CookieGoesToTheHostItWasReadFor) { Check(GetParam(), SuitePeer().Host()); }

INSTANTIATE_TEST_SUITE_P(
    Roads, GatewayOneHostTest,
    ::testing::Values(HostCase{"GatewayBackslashLink", Road::kGateway, kBackslash, Way::kLink},
                      HostCase{"GatewayBackslashRedirect", Road::kGateway, kBackslash, Way::kRedirect},
                      HostCase{"GatewayQueryAtLink", Road::kGateway, kQueryAt, Way::kLink},
                      HostCase{"GatewayQueryAtEntryTask", Road::kGateway, kQueryAt, Way::kEntryTask},
                      HostCase{"GatewayQueryAtRedirect", Road::kGateway, kQueryAt, Way::kRedirect}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
