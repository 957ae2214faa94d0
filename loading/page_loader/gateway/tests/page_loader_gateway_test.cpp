// The page loader in both WAP gateway modes, through Kannel on a loopback
// address of its own: the gateway compiles the server's WML deck, and the
// loader decodes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/text/text_conversion.h"
#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/tests/loader_harness.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "testing/gateway_peer.h"
#include "testing/peer_suite.h"
#include "testing/temp_device.h"
#include "testing/tree_dump.h"

namespace {

struct GatewayMode {
  const char* name;
  std::int32_t netMode;
  std::int32_t port;
};

// Each test gets a loader, cookie jar and cache of its own, while the gateway is started once for
// the suite. The settings are shared by the process, so SetUp writes them before ApplySettings
// hands them to the loader, and TearDown sets them again for whatever test runs next.
class PageLoaderGatewayTest : public PeerSuite<GatewayPeer, testing::TestWithParam<GatewayMode>> {
 protected:
  static void SetUpTestSuite() { StartSuitePeer(); }

  void SetUp() override {
    PeerSuite::SetUp();
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device("\\cache")));
    SettingsStore& settings = SettingsStore::Instance();
    settings.SetInt(kSettingNetMode, GetParam().netMode);
    settings.SetString(kSettingGatewayHost, SuitePeer().Host().c_str());
    settings.SetInt(kSettingGatewayPort, GetParam().port);
    settings.SetBool(kSettingCacheEnabled, false);
    // Kannel compiles a deck only for a client that does not take WML text.
    savedAccept_ = RequestInfo::Accept();
    settings.SetString(kSettingAccept, "application/vnd.wap.wmlc, application/vnd.wap.xhtml+xml");
    loader_ = std::make_unique<PageLoader>(listener_, jar_, cache_);
    loader_->ApplySettings(settings);
    // The gateway handles are bound to the loopback address only.
    ASSERT_EQ(loader_->GetFetcher().SetLocalAddress("127.0.0.1"), 1);
  }
  void TearDown() override {
    // The loader goes first: its destructor stops any load before the settings change.
    loader_.reset();
    SettingsStore& settings = SettingsStore::Instance();
    settings.SetInt(kSettingNetMode, 0);
    settings.SetString(kSettingGatewayHost, "");
    settings.SetInt(kSettingGatewayPort, 9201);
    settings.SetBool(kSettingCacheEnabled, true);
    settings.SetString(kSettingAccept, "");
    RequestInfo().SetAccept(savedAccept_.c_str());
  }

  // Opens the path as an absolute address and gathers events until the page source arrives or 20
  // seconds pass. A failed expectation here does not end the test, so the log may lack events and
  // callers check what they take from it.
  EventLog Open(const std::string& path) {
    EventLog log;
    EXPECT_TRUE(loader_->OpenUrl(SuitePeer().Url(path).c_str(), false, 0, 0));
    EXPECT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource, std::chrono::milliseconds(20000)))
        << testing::PrintToString(log.Codes());
    return log;
  }
  // Empty when no tree arrived, so a search in it fails the test instead of reading through null.
  static std::string TreeOf(const EventLog& log) {
    auto* parsed = log.Object<ParsedDocument>(kEventParsedDocument);
    return parsed != nullptr && parsed->tree != nullptr ? DumpTree(parsed->tree->GetRoot()) : "";
  }

  std::string savedAccept_;
  TempDevice device_;
  DiskCache cache_;
  CookieJar jar_;
  FakeListener listener_;
  // Declared last because it holds references to the listener, jar and cache, which must outlive
  // it.
  std::unique_ptr<PageLoader> loader_;
};

TEST_P(PageLoaderGatewayTest, DeckCompiledByTheGatewayIsDecodedAndShown) {
  EventLog log = Open("/deck.wml");
  auto* response = log.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(response, nullptr);
  // rfind from position 0 matches only at the start, so parameters after the type, such as a
  // charset, do not matter.
  EXPECT_EQ(std::string(response->ContentType()).rfind("application/vnd.wap.wmlc", 0), 0u) << response->ContentType();
  EXPECT_EQ(log.Count(kEventLoadFailed), 0);
  EXPECT_NE(TreeOf(log).find("'Compiled by the gateway'"), std::string::npos) << TreeOf(log);
}

// An ISO-8859-1 deck through the gateway: the document keeps the charset
// its text is in, so that its title and its source read as the page does.
TEST_P(PageLoaderGatewayTest, ALatin1DeckKeepsItsCharset) {
  EventLog log = Open("/latin1.wml");
  auto* parsed = log.Object<ParsedDocument>(kEventParsedDocument);
  ASSERT_NE(parsed, nullptr);
  ASSERT_NE(parsed->tree, nullptr);
  Document document(nullptr);
  // Moves the tree out of the log's object; TreeOf(log) would give an empty string from here on.
  document.Load(std::move(parsed->tree));
  // In ISO-8859-1 the e with an acute accent is the single byte E9, which is not valid UTF-8
  // before a space, so title and source come out right only if the document reports the charset
  // its bytes are in.
  const UINT codePage = document.GetEffectiveCodePage();
  const Element* card = document.GetParseTree()->FindCard(nullptr);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(NarrowToWide(card->GetAttribute(AttrTitle, ""), codePage, true), u"Caf\u00e9 cr\u00e8me");
  const WideString source = NarrowToWide(log.Bytes(kEventPageSource), codePage);
  EXPECT_NE(source.find(u"Caf\u00e9 cr\u00e8me, na\u00efve."), WideString::npos) << platform::ToUtf8(source);
}

TEST_P(PageLoaderGatewayTest, MissingPageShowsTheHttpErrorPage) {
  EventLog log = Open("/no-such-page");
  auto* failed = log.Object<StatusInfo>(kEventLoadFailed);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Code(), 404);
  EXPECT_NE(TreeOf(log).find("'Not Found'"), std::string::npos) << TreeOf(log);
}

// Runs each test once per mode, pairing the net mode with its gateway port; the name becomes the
// suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, PageLoaderGatewayTest,
                         testing::Values(GatewayMode{"Connectionless", 3, 9200},
                                         GatewayMode{"ConnectionOriented", 4, 9201}),
                         [](const testing::TestParamInfo<GatewayMode>& info) { return std::string(info.param.name); });

}  // namespace
