// An IPv4 address spelt as the system's resolver also reads it (in
// hexadecimal or octal parts, as one number, in fewer than four parts, with
// a trailing dot) is that address to the browser too, and "localhost." is
// localhost. The site on 127.0.0.21 (or 127.0.0.1 for localhost) gets the
// request directly when a proxy is set, which never sees it, and on every
// road with the Host header in dotted decimal; the history and the cache
// file the address so. A cookie a site at one spelling files for a domain
// never goes to another address spelt otherwise: an address takes cookies
// for itself alone, under every spelling of it. The sites log the requests
// they get, with their Host and Cookie headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/gateway/tests/test_road.h"
#include "shell/program/tests/test_site.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

namespace {

constexpr const char* kDataFolder = "\\Documents and Settings\\default\\Veltrane\\cache\\";
constexpr const char* kPage = "/cached?path=page.wml";

std::string Address(const std::string& host, const TestSite& site, const std::string& path) {
  return "http://" + host + ":" + std::to_string(site.Port()) + path;
}

// The requests a site got for `path`.
std::vector<ServerRequest> RequestsFor(const TestSite& site, const std::string& path) {
  std::vector<ServerRequest> found;
  for (const ServerRequest& request : site.Requests()) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

class SpeltAddressTest {
 protected:
  void UseRoad(Road road, const std::string& gatewayHost) {
    ASSERT_NO_FATAL_FAILURE(TakeRoad(road, m_proxy, m_folder.File(""), gatewayHost));
  }

  // What the proxy's log says of the site's port: nothing, when the proxy
  // never carried a request to it.
  void ExpectProxyNeverUsedFor(Road road, const TestSite& site) {
    if (road != Road::kProxy) return;
    EXPECT_EQ(m_proxy.Log().find(":" + std::to_string(site.Port())), std::string::npos) << "the proxy carried:\n"
                                                                                      << m_proxy.Log();
  }

  std::string Data(const std::string& name) const { return m_device.ReadHost(kDataFolder + name); }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  LoginProxy m_proxy;
};

// ---------------------------------------------------------------- the page of a spelling

struct SpellingCase {
  const char* name;
  Road road;
  const char* spelling;
  const char* site;  // the address the site listens on, and the browser writes
};

void PrintTo(const SpellingCase& c, std::ostream* out) { *out << c.name; }

class SpellingTest : public SpeltAddressTest {
 protected:
  void Check(const SpellingCase& c, const std::string& gatewayHost) {
    TestSite site(false, c.site);
    ASSERT_TRUE(site.Serving());
    site.Write("page.wml", WmlDeck("Spelt", "Here"));
    ASSERT_NO_FATAL_FAILURE(UseRoad(c.road, gatewayHost));

    const std::string spelt = Address(c.spelling, site, kPage);
    EXPECT_EQ(RunBrowser(spelt, {"settle 30000", "quit"}), 0);

    const std::vector<ServerRequest> got = RequestsFor(site, kPage);
    ASSERT_EQ(got.size(), 1u) << spelt << " did not reach the site once";
    EXPECT_EQ(got[0].host, std::string(c.site) + ":" + std::to_string(site.Port())) << spelt;
    ExpectProxyNeverUsedFor(c.road, site);
    const std::string written = Address(c.site, site, kPage);
    for (const char* store : {"History.lst", "cache.idx"}) {
      const std::string stored = Data(store);
      EXPECT_NE(stored.find(written), std::string::npos) << store << " has no " << written << ":\n" << stored;
      EXPECT_EQ(stored.find(c.spelling), std::string::npos) << store << " names " << c.spelling << ":\n" << stored;
    }
  }
};

class DirectSpellingTest : public SpellingTest, public ::testing::TestWithParam<SpellingCase> {};

TEST_P(DirectSpellingTest, IsTheAddressTheResolverReads) { Check(GetParam(), ""); }

INSTANTIATE_TEST_SUITE_P(
    Spellings, DirectSpellingTest,
    ::testing::Values(SpellingCase{"DirectOneNumber", Road::kDirect, "2130706453", "127.0.0.21"},
                      SpellingCase{"DirectTrailingDot", Road::kDirect, "127.0.0.21.", "127.0.0.21"},
                      SpellingCase{"DirectLocalhostDot", Road::kDirect, "localhost.", "localhost"},
                      SpellingCase{"ProxyHexPart", Road::kProxy, "127.0.0.0x15", "127.0.0.21"},
                      SpellingCase{"ProxyOneNumber", Road::kProxy, "2130706453", "127.0.0.21"},
                      SpellingCase{"ProxyHexNumber", Road::kProxy, "0x7f000015", "127.0.0.21"},
                      SpellingCase{"ProxyOctalPart", Road::kProxy, "0177.0.0.21", "127.0.0.21"},
                      SpellingCase{"ProxyThreeParts", Road::kProxy, "127.0.21", "127.0.0.21"},
                      SpellingCase{"ProxyMixedParts", Road::kProxy, "0x7f.0.025", "127.0.0.21"},
                      SpellingCase{"ProxyTrailingDot", Road::kProxy, "0x7f000015.", "127.0.0.21"},
                      SpellingCase{"ProxyLocalhostDot", Road::kProxy, "localhost.", "localhost"}),
    [](const auto& info) { return std::string(info.param.name); });

class GatewaySpellingTest : public SpellingTest,
                            public PeerSuite<GatewayPeer, ::testing::TestWithParam<SpellingCase>> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }
};

TEST_P(GatewaySpellingTest, IsTheAddressTheResolverReads) { Check(GetParam(), SuitePeer().Host()); }

INSTANTIATE_TEST_SUITE_P(Spellings, GatewaySpellingTest,
                         ::testing::Values(SpellingCase{"GatewayHexPart", Road::kGateway, "127.0.0.0x15", "127.0.0.21"},
                                           SpellingCase{"GatewayLocalhostDot", Road::kGateway, "localhost.",
                                                        "localhost"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- cookies across spellings

struct CookieCase {
  const char* name;
  Road road;
  const char* domain;  // the cookie's domain attribute; null for none
  const char* other;   // the spelling the page's link names
  bool sameAddress;    // the link leads to the address that filed the cookie
};

void PrintTo(const CookieCase& c, std::ostream* out) { *out << c.name; }

class CookieSpellingTest : public SpeltAddressTest, public ::testing::TestWithParam<CookieCase> {};

// The page at 127.0.0.0x15 (127.0.0.21) files a cookie, for a domain when
// the case names one, and links to the other spelling.
TEST_P(CookieSpellingTest, AnAddressKeepsItsCookiesToItself) {
  const CookieCase& c = GetParam();
  TestSite site(false, "127.0.0.21");
  TestSite other(false, "127.1.0.21");
  ASSERT_TRUE(site.Serving());
  ASSERT_TRUE(other.Serving());
  const TestSite& target = c.sameAddress ? site : other;
  const std::string link = Address(c.other, target, "/x.txt");
  site.Write("page.wml", WmlDeck("Cookie", "<a href=\"" + link + "\">On</a>"));
  target.Write("x.txt", "x");
  ASSERT_NO_FATAL_FAILURE(UseRoad(c.road, ""));

  std::string start = Address("127.0.0.0x15", site, "/cookie?name=who&value=a&path=page.wml");
  if (c.domain != nullptr) start += std::string("&domain=") + c.domain;
  EXPECT_EQ(RunBrowser(start, {"settle 30000", "key DOWN", "key ENTER", "settle 30000", "quit"}), 0);

  const std::vector<ServerRequest> got = RequestsFor(target, "/x.txt");
  ASSERT_EQ(got.size(), 1u) << link << " was not followed once";
  EXPECT_EQ(got[0].cookie, c.sameAddress ? "who=a" : "") << link;
  ExpectProxyNeverUsedFor(c.road, target);
}

INSTANTIATE_TEST_SUITE_P(
    Cookies, CookieSpellingTest,
    ::testing::Values(CookieCase{"DirectDomainOfHexPart", Road::kDirect, "0.0x15", "127.1.0.0x15", false},
                      CookieCase{"DirectDotDomainToMixedParts", Road::kDirect, ".0.0x15", "0177.1.0.0x15", false},
                      CookieCase{"DirectSameAddressAsOneNumber", Road::kDirect, nullptr, "2130706453", true},
                      CookieCase{"ProxyDomainOfHexPart", Road::kProxy, "0.0x15", "127.1.0.0x15", false},
                      CookieCase{"ProxySameAddressTrailingDot", Road::kProxy, nullptr, "127.0.0.21.", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
