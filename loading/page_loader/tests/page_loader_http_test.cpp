// A page loader with a fake UI fetching from a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/tests/loader_harness.h"
#include "loading/settings/settings_store.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/peer_suite.h"
#include "testing/temp_device.h"
#include "testing/tree_dump.h"

namespace {

// Checks, by real fetches from a Python peer process, which events the page loader posts, what it
// asks its listener and what it keeps as current page, history, cookies and pending post. The peer
// is started once for a suite, while each test gets its own loader, cache, cookie jar and
// listener. A typical test opens a path, collects events up to a chosen code and then examines the
// tree, status or response held by the log. Collecting stops at the chosen event, so anything
// posted after it is met by the next collection. Tests that need another kind of server start a
// second peer of their own.
std::string TreeOf(const EventLog& log) {
  auto* parsed = log.Object<ParsedDocument>(kEventParsedDocument);
  return parsed != nullptr && parsed->tree != nullptr ? DumpTree(parsed->tree->GetRoot()) : "";
}

class PageLoaderHttpTest : public PeerSuite<> {
 protected:
  static void SetUpTestSuite() {
    StartSuitePeer([](PeerProcess& peer) { return peer.StartServer({Python(), PeerScript("page_peer.py")}); });
  }

  // The cache gets its directory on the temporary device before the loader is given the cache. The
  // settings come from a store shared by the whole process, so a test that changes one has to put
  // it back.
  void SetUp() override {
    PeerSuite::SetUp();
    ASSERT_TRUE(cache_.SetDirectory(TempDevice::Device("\\cache")));
    loader_ = std::make_unique<PageLoader>(listener_, jar_, cache_);
    loader_->ApplySettings(SettingsStore::Instance());
  }
  // The loader was handed the listener, the jar and the cache, so it is ended while they still
  // exist.
  void TearDown() override { loader_.reset(); }

  static std::string Origin() { return "http://127.0.0.1:" + std::to_string(SuitePeer().Port()); }

  // Opens `path` and collects events until `until` (page source by default).
  EventLog Open(const std::string& path, std::int32_t until = kEventPageSource) {
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a timeout the caller therefore gets a partial log and has to test its objects for
    // null.
    EventLog log;
    // The false says that the address was typed, not followed as a link of the current page; the
    // tests on posts and file: addresses depend on that difference.
    EXPECT_TRUE(loader_->OpenUrl((Origin() + path).c_str(), false, 0, 0)) << path;
    EXPECT_TRUE(CollectUntil(*loader_, listener_, log, until)) << path;
    return log;
  }
  std::string CurrentUrl() { return loader_->Current().GetUrl().GetPart(UrlPart::Whole); }

  TempDevice device_;
  DiskCache cache_;
  CookieJar jar_;
  FakeListener listener_;
  std::unique_ptr<PageLoader> loader_;
};

// The response facts carry the body and the source event the page's
// text: one block, not two copies of a page that may be megabytes.
void ExpectOneCopyOfTheBody(const EventLog& log) {
  auto* response = log.Object<ResponseInfo>(kEventResponseInformation);
  auto* source = dynamic_cast<const DataEvent*>(log.First(kEventPageSource));
  // ASSERT leaves only this helper, so the calling test goes on after a failure here.
  ASSERT_TRUE(response != nullptr && source != nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(response->Body()), response->BodyLength()),
            log.Bytes(kEventPageSource));
  // Compares addresses, not text: two equal copies would pass the check above and fail this one.
  EXPECT_EQ(response->Body(), source->Bytes());
}

TEST_F(PageLoaderHttpTest, PageEventsInOrderThenSubResourcesThenTheCache) {
  EventLog page = Open("/page.xhtml");
  // The whole sequence is compared, so an additional, missing or reordered event fails the test.
  // The page sets two cookies, hence two cookie events between the response and the parsing.
  EXPECT_EQ(page.Codes(), (std::vector<std::int32_t>{kEventRequestInformation, kEventResponseInformation,
                                                     kEventCookieReceived, kEventCookieReceived, kEventParsingStarted,
                                                     kEventParsedDocument, kEventPageSource}));
  auto* started = page.Object<ResponseInfo>(kEventRequestInformation);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(std::string(started->Url()), Origin() + "/page.xhtml");
  auto* response = page.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(std::string(response->ContentType()), "application/vnd.wap.xhtml+xml");
  EXPECT_FALSE(response->IsFromCache());
  EXPECT_FALSE(response->IsSubResource());
  ExpectOneCopyOfTheBody(page);
  EXPECT_NE(TreeOf(page).find("'Hello'"), std::string::npos);
  EXPECT_FALSE(page.Object<ParsedDocument>(kEventParsedDocument)->cssCaseInsensitive);
  // Bytes() reads the first of the two cookie events. The event's length counts the closing zero,
  // so the expected text needs one too.
  EXPECT_EQ(page.Bytes(kEventCookieReceived), std::string("a=1; path=/") + '\0');
  EXPECT_TRUE(loader_->Visited().Contains((Origin() + "/page.xhtml").c_str()));
  EXPECT_EQ(listener_.AskedCodes(),
            (std::vector<std::int32_t>{kQueryConnect, kQueryConnect, kQueryContentCheck, kQueryDownload}));

  // The ids are registered before the fetch starts, so that LookupResource can answer for them
  // from the first moment.
  listener_.Register(1, Origin() + "/style.css");
  listener_.Register(2, Origin() + "/logo.png");
  loader_->FetchResources({{Origin() + "/style.css", 1}, {Origin() + "/logo.png", 2}});
  EventLog resources;
  // Stops at the first end event, so the counts below also show that both resources were posted
  // ahead of it.
  ASSERT_TRUE(CollectUntil(*loader_, listener_, resources, kEventLoadingEnded));
  EXPECT_EQ(resources.Count(kEventStyleSheetText), 1);
  EXPECT_EQ(resources.Count(kEventSubResourceData), 1);
  EXPECT_EQ(resources.Count(kEventParsedDocument), 0);
  EXPECT_EQ(resources.Bytes(kEventStyleSheetText), "p { color: red }");
  auto* sheet = dynamic_cast<const TextEvent*>(resources.First(kEventStyleSheetText));
  // The value of the event is the id handed to FetchResources, which ties the text to the element
  // that wanted it: 1 for the style sheet, 2 for the picture.
  EXPECT_EQ(sheet->Value(), 1);
  auto* picture = dynamic_cast<const TextEvent*>(resources.First(kEventSubResourceData));
  EXPECT_EQ(picture->Value(), 2);
  EXPECT_EQ(std::string(picture->Text()), "image/png");

  EventLog again = Open("/page.xhtml");
  auto* cached = again.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(cached, nullptr);
  EXPECT_TRUE(cached->IsFromCache());
  // An answer from the cache sends nothing, so the event that announces a request must be absent.
  EXPECT_EQ(again.Count(kEventRequestInformation), 0);
  ExpectOneCopyOfTheBody(again);
}

TEST_F(PageLoaderHttpTest, HtmlPagesCarryTheCaseInsensitiveRuleWithTheirTree) {
  // This log stays in scope through the second load and keeps the first tree alive for the last
  // check.
  EventLog html = Open("/page.html");
  ASSERT_NE(html.Object<ParsedDocument>(kEventParsedDocument), nullptr);
  EXPECT_TRUE(html.Object<ParsedDocument>(kEventParsedDocument)->cssCaseInsensitive);
  EventLog wml = Open("/deck.wml");
  ASSERT_NE(wml.Object<ParsedDocument>(kEventParsedDocument), nullptr);
  EXPECT_FALSE(wml.Object<ParsedDocument>(kEventParsedDocument)->cssCaseInsensitive);
  // The earlier tree keeps its own rule.
  EXPECT_TRUE(html.Object<ParsedDocument>(kEventParsedDocument)->cssCaseInsensitive);
}

TEST_F(PageLoaderHttpTest, ScriptIsPostedAndThePageStaysWhatItWas) {
  Open("/page.xhtml");
  // Waits for the script event, since a script does not arrive as a page source.
  EventLog script = Open("/script.wmls#f()", kEventWmlScriptSource);
  auto* event = dynamic_cast<const TextEvent*>(script.First(kEventWmlScriptSource));
  ASSERT_NE(event, nullptr);
  // The address in the event keeps its fragment, here #f(), as it was opened.
  EXPECT_EQ(std::string(event->Text()), Origin() + "/script.wmls#f()");
  EXPECT_EQ(script.Bytes(kEventWmlScriptSource), "extern function f() { return 1; }");
  EXPECT_EQ(CurrentUrl(), Origin() + "/page.xhtml");
}

TEST_F(PageLoaderHttpTest, RedirectsAreAskedAndTheTargetBecomesThePage) {
  // The peer counts down: n=2 leads to n=1 and that to the page, which makes two redirects and so
  // two questions.
  EventLog log = Open("/redirect?n=2");
  std::vector<std::string> redirects;
  for (const AskedQuery& asked : listener_.Asked()) {
    if (asked.code == kQueryRedirect) redirects.push_back(asked.text);
  }
  // The question carries the target as the server wrote it, relative and without the origin.
  EXPECT_EQ(redirects, (std::vector<std::string>{"/redirect?n=1", "/page.xhtml"}));
  EXPECT_EQ(CurrentUrl(), Origin() + "/page.xhtml");
  auto* response = log.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(response, nullptr);
  // After redirects the two addresses differ: Url() is where the body came from, RequestedUrl() is
  // what was opened first.
  EXPECT_EQ(std::string(response->Url()), Origin() + "/page.xhtml");
  EXPECT_EQ(std::string(response->RequestedUrl()), Origin() + "/redirect?n=2");
}

TEST_F(PageLoaderHttpTest, DeclinedRedirectEndsTheLoad) {
  listener_.SetAnswer(kQueryRedirect, 0);
  // A declined load yields no page source, so the end event is the one to wait for.
  EventLog log = Open("/redirect?n=1", kEventLoadingEnded);
  EXPECT_EQ(log.Count(kEventParsedDocument), 0);
  EXPECT_EQ(log.Count(kEventResponseInformation), 0);
}

TEST_F(PageLoaderHttpTest, UnauthorizedAsksThreeTimesThenShowsTheErrorPage) {
  // One log runs through all four attempts, so that the count of 3 below covers them together.
  // This is the first attempt.
  EventLog log = Open("/auth", kEventAuthenticationRequired);
  for (int attempt = 2; attempt <= 3; ++attempt) {
    ASSERT_TRUE(loader_->Reload(0, 0));
    ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventAuthenticationRequired));
  }
  // The fourth request gets a 401 as well, but the limit is reached: instead of asking again the
  // loader reports the failure and shows a page for it.
  ASSERT_TRUE(loader_->Reload(0, 0));
  ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource));
  EXPECT_EQ(log.Count(kEventAuthenticationRequired), 3);
  auto* failed = log.Object<StatusInfo>(kEventLoadFailed);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Code(), 401);
  EXPECT_NE(TreeOf(log).find("'Unauthorized - request requires user authentication.'"), std::string::npos);
}

TEST_F(PageLoaderHttpTest, UnauthorizedRetriedWithCredentialsLoadsThePage) {
  Open("/auth", kEventAuthenticationRequired);
  // Copying the current request keeps the address that was refused, so only the credentials differ
  // in the retry.
  PageRequest retry(loader_->Current());
  retry.SetUserName("user");
  retry.SetPassword("secret");
  ASSERT_TRUE(loader_->StartNavigation(retry, true));
  EventLog log;
  ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource));
  EXPECT_EQ(log.Count(kEventLoadFailed), 0);
  EXPECT_NE(TreeOf(log).find("'Hello'"), std::string::npos);
}

TEST_F(PageLoaderHttpTest, BaseElementNeverChangesThePageAddressOrCookieScope) {
  EventLog log = Open("/based.xhtml");
  EXPECT_EQ(log.Count(kEventCookieReceived), 1) << testing::PrintToString(log.Codes());
  EXPECT_EQ(CurrentUrl(), Origin() + "/based.xhtml");
  // The cookie belongs to the host that sent it; the next line makes sure that the host named by
  // the base element gets nothing.
  EXPECT_NE(jar_.GetCookieHeader("127.0.0.1", "/", false).find("based=1"), std::string::npos);
  EXPECT_EQ(jar_.GetCookieHeader("elsewhere.invalid", "/dir/", false).find("based=1"), std::string::npos);
  // The tree still has the base for the document to resolve its links with.
  EXPECT_NE(TreeOf(log).find("http://elsewhere.invalid/dir/"), std::string::npos);
}

// One failing load: what to open, the code its failure event must carry and the text that must be
// on the page. The code is the HTTP status where the server answered with an error, and otherwise
// the loader's own code for what went wrong.
struct FailureCase {
  const char* path;
  std::int32_t code;      // of event 9
  const char* pageText;   // a text node of the page shown
};

// GoogleTest finds this by argument lookup and prints the path for a failing case, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.path; }

// Takes the peer, loader and helpers from the fixture above and adds only the parameter.
class PageLoaderFailureTest : public PageLoaderHttpTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(PageLoaderFailureTest, FailedLoadPostsEvent9AndShowsAPage) {
  const FailureCase& c = GetParam();
  EventLog log = Open(c.path);
  auto* failed = log.Object<StatusInfo>(kEventLoadFailed);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Code(), c.code);
  // The quotes are those the tree dump puts round a text node, so the text has to be the whole
  // node and not just a part of a longer one.
  EXPECT_NE(TreeOf(log).find(std::string("'") + c.pageText + "'"), std::string::npos) << TreeOf(log);
}

// The two 404 rows share a code and differ in their text, so the page a server sends along with
// its error must come through. The path also makes the test name, so two rows should not share
// one.
INSTANTIATE_TEST_SUITE_P(
    Failures, PageLoaderFailureTest,
    testing::Values(FailureCase{"/status?code=404", 404, "Not Found"},
                    FailureCase{"/own404", 404, "Our own missing page"},
                    FailureCase{"/status?code=408", 408, "Request Timeout"},
                    FailureCase{"/status?code=503", 503, "Service Unavailable"},
                    FailureCase{"/huge.wmlc", -6, "Could not decode retrieved compiled WML source."},
                    FailureCase{"/to?code=302", kFetchRedirectWithoutLocation,
                                "The server redirected the request without saying where to."},
                    FailureCase{"/loop", kFetchTooManyRedirects,
                                "Too many redirects: the server sends the request round in a loop."},
                    FailureCase{"/to?code=302&url=ftp://127.0.0.1/file", kFetchBadRedirectTarget,
                                "The server redirected the request to an address the browser cannot load."}),
    [](const auto& info) { return CaseName(info.param.path); });

// The HTTP transport reports a connection it could not make as a 503
// without any header; no server said "Service Unavailable".
TEST_F(PageLoaderHttpTest, RefusedConnectionShowsTheErrorPage) {
  // No server is started on this port, so the connection is refused.
  const int port = FreeLocalPort();
  EventLog log;
  loader_->OpenUrl(("http://127.0.0.1:" + std::to_string(port) + "/x").c_str(), false, 0, 0);
  ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource));
  auto* failed = log.Object<StatusInfo>(kEventLoadFailed);
  ASSERT_NE(failed, nullptr);
  // The code must be the one for a failed connection and not 503, which a server could have sent
  // itself.
  EXPECT_EQ(failed->Code(), kFetchConnectFailed);
  EXPECT_NE(TreeOf(log).find("'The server could not be reached, or it broke off its answer.'"), std::string::npos)
      << TreeOf(log);
}

// A server past one of the stack's bounds: the failure's own code and message.
TEST_F(PageLoaderHttpTest, BombShowsTheErrorPageNamingTheBound) {
  // A peer of its own, local to the test, so the shared one is not involved.
  PeerProcess hostile;
  ASSERT_TRUE(hostile.StartServer({Python(), PeerScript("hostile_peer.py")})) << hostile.Error();
  EventLog log;
  loader_->OpenUrl(("http://127.0.0.1:" + std::to_string(hostile.Port()) + "/gzip-bomb").c_str(), false, 0, 0);
  ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource));
  auto* failed = log.Object<StatusInfo>(kEventLoadFailed);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Code(), 32);
  EXPECT_NE(TreeOf(log).find("'The response is larger than allowed once decompressed.'"), std::string::npos)
      << TreeOf(log);
}

TEST_F(PageLoaderHttpTest, CompiledDeckIsDecodedAndShown) {
  EventLog log = Open("/deck.wmlc");
  EXPECT_EQ(log.Count(kEventLoadFailed), 0);
  EXPECT_NE(TreeOf(log).find("'Hi'"), std::string::npos) << TreeOf(log);
}

TEST_F(PageLoaderHttpTest, CompiledDeckLargerThanTwiceItsSizeIsDecoded) {
  EventLog log = Open("/expand.wmlc");
  EXPECT_EQ(log.Count(kEventLoadFailed), 0);
  std::string text;
  // 200 times ten letters make 2000 characters, which must arrive as one text node.
  for (int i = 0; i < 200; ++i) text += "abcdefghij";
  EXPECT_NE(TreeOf(log).find("'" + text + "'"), std::string::npos) << TreeOf(log);
}

TEST_F(PageLoaderHttpTest, CompiledDeckAboveHalfAMegabyteIsDecoded) {
  EventLog log = Open("/deck.wmlc?size=600000");
  EXPECT_EQ(log.Count(kEventLoadFailed), 0);
  // The count is 600000 - 15 = 599985 characters x after "Hi", all in a single text node, so a
  // deck that was cut short or split does not match.
  EXPECT_NE(TreeOf(log).find("'Hi" + std::string(600000 - 15, 'x') + "'"), std::string::npos);
}

// A deck of 1 MB, compiled by libwbxml's xml2wbxml (without a string
// table, which that tool takes minutes to build for a deck this size), is
// shown as its text is.
TEST_F(PageLoaderHttpTest, LargeDeckCompiledByXml2wbxmlIsShownAsItsTextIs) {
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  std::string deck =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
      "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml>\n";
  // The size is tested before each card is added, so the deck passes 1000000 characters by less
  // than one card. The numbers make each card's text different.
  for (int i = 0; deck.size() < 1000000; ++i) {
    const std::string n = std::to_string(i);
    deck += "<card id=\"c" + n + "\" title=\"Card " + n + "\"><p>Text of card " + n +
            " with <b>bold</b> and <i>italic</i> words, and the news of day " + n + ".<br/><a href=\"#c" +
            std::to_string(i + 1) + "\">Next card</a></p></card>\n";
  }
  deck += "<card id=\"last\"><p>The last card ends the deck.</p></card>\n</wml>\n";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // compiler is run on what it wrote.
  std::ofstream(folder + "/deck.wml", std::ios::binary) << deck;
  ASSERT_EQ(RunCommand({"xml2wbxml", "-n", "-o", folder + "/deck.wmlc", folder + "/deck.wml"}), 0)
      << "xml2wbxml (libwbxml2-utils) is missing or failed";
  // Guards the premise of the test: the compiled deck has to be large too, or its load would prove
  // little.
  EXPECT_GT(std::filesystem::file_size(folder + "/deck.wmlc"), 600000u);
  PeerProcess files;
  ASSERT_TRUE(files.StartServer({Python(), PeerScript("controller_peer.py"), folder})) << files.Error();
  // The text form goes first and sets the measure; the compiled form then has to pass the same
  // checks. The last card is looked for because a truncated deck would lack it.
  for (const char* name : {"/deck.wml", "/deck.wmlc"}) {
    SCOPED_TRACE(name);
    EventLog log;
    ASSERT_TRUE(loader_->OpenUrl(("http://127.0.0.1:" + std::to_string(files.Port()) + name).c_str(), false, 0, 0));
    ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource));
    EXPECT_EQ(log.Count(kEventLoadFailed), 0);
    EXPECT_NE(TreeOf(log).find("'The last card ends the deck.'"), std::string::npos);
  }
  RemoveTree(folder);
}

TEST_F(PageLoaderHttpTest, WmlThatFailsToParseIsDeliveredForced) {
  // The parse stops before the root element, so even the forced tree fails.
  EventLog log = Open("/broken.wml");
  // Open returned at the first page source, the sixth event. This adds the five events of the
  // second, forced pass to the same log, which gives the eleven compared below.
  ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource));
  EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{kEventRequestInformation, kEventResponseInformation,
                                                    kEventParsingStarted, kEventDocumentFailed, kEventLoadingEnded,
                                                    kEventPageSource, kEventParsingStarted, kEventParsedDocument,
                                                    kEventDocumentFailed, kEventLoadingEnded, kEventPageSource}));
}

TEST_F(PageLoaderHttpTest, PlainTextAndPicturesAsThePage) {
  EventLog text = Open("/text.txt");  // shown as text, not offered as a download
  EXPECT_EQ(text.Count(kEventParsingStarted), 0);
  // The tags must show up literally inside a text node; had the text been parsed as markup, they
  // would be gone from it.
  EXPECT_NE(TreeOf(text).find("'<b>not markup</b>'"), std::string::npos) << TreeOf(text);

  EventLog picture = Open("/logo.png", kEventLoadingEnded);
  const auto codes = picture.Codes();
  // Only the last five events are compared; those of the request before them are left out.
  const std::vector<std::int32_t> tail(codes.end() - 5, codes.end());
  EXPECT_EQ(tail, (std::vector<std::int32_t>{kEventParsingStarted, kEventParsedDocument, kEventPageSource,
                                             kEventSubResourceData, kEventLoadingEnded}));
  // A picture opened as the page itself carries the value 0, unlike the resources of a page, which
  // carry the ids they were fetched with.
  EXPECT_EQ(dynamic_cast<const TextEvent*>(picture.First(kEventSubResourceData))->Value(), 0);
}

// The body of a failed post goes again only with its retry: the next
// navigation, by a link of the error page ("Try Again") to the same address.
TEST_F(PageLoaderHttpTest, FailedPostIsResentOnlyByItsRetry) {
  const std::string failing = Origin() + "/failecho";
  // Posts the three bytes "k=v" to an address that fails, waits for the error page and checks that
  // the body is kept for a retry. It is run before each scenario that needs a pending body.
  auto fail = [&] {
    loader_->Submit(failing.c_str(), "k=v", 3, "application/x-www-form-urlencoded", true);
    EventLog first;
    ASSERT_TRUE(CollectUntil(*loader_, listener_, first, kEventPageSource));
    ASSERT_NE(first.Object<ResponseInfo>(kEventResponseInformation), nullptr);
    EXPECT_EQ(loader_->PendingPostLength(), 3u);
  };
  // Opens an address and returns the body of the answer. The peer echoes method, path and posted
  // body there, so the string shows what was really sent. `link` tells a followed link from a
  // typed address.
  auto sent = [&](const std::string& url, bool link) {
    EventLog log;
    EXPECT_TRUE(loader_->OpenUrl(url.c_str(), link, 0, 0)) << url;
    EXPECT_TRUE(CollectUntil(*loader_, listener_, log, kEventPageSource)) << url;
    auto* response = log.Object<ResponseInfo>(kEventResponseInformation);
    return response != nullptr ? std::string(reinterpret_cast<const char*>(response->Body()), response->BodyLength())
                               : std::string();
  };

  // "Try Again": the same address, from the error page, is sent the body again.
  fail();
  // The method has to be POST again although OpenUrl was called with nothing but the address.
  EXPECT_EQ(sent(failing, true), "POST /failecho\nk=v");
  // It failed again, so the body waits for the next retry once more.
  EXPECT_EQ(loader_->PendingPostLength(), 3u);

  // The same address typed by the user is a plain GET.
  EXPECT_EQ(sent(failing, false), "GET /failecho\n");
  EXPECT_EQ(loader_->PendingPostLength(), 0u);

  // Any other address gets a plain GET, and the body is gone for good.
  fail();
  EXPECT_EQ(sent(Origin() + "/echo", true), "GET /echo\n");
  EXPECT_EQ(loader_->PendingPostLength(), 0u);
  // This is the same link that resent the body before, but the visit to /echo has dropped it, so a
  // GET goes out.
  EXPECT_EQ(sent(failing, true), "GET /failecho\n");
}

TEST_F(PageLoaderHttpTest, FragmentOfTheShownPageJumpsWithoutRequest) {
  Open("/page.xhtml");
  EventLog log;
  EXPECT_TRUE(loader_->OpenUrl((Origin() + "/page.xhtml#part").c_str(), false, 0, 0));
  ASSERT_TRUE(CollectUntil(*loader_, listener_, log, kEventJumpToFragment));
  // The jump has to be the only event: a request, a response or a new parse would show up in this
  // list.
  EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{kEventJumpToFragment}));
  // The fragment comes without its # and with a closing zero.
  EXPECT_EQ(log.Bytes(kEventJumpToFragment), std::string("part") + '\0');
}

TEST_F(PageLoaderHttpTest, CredentialsNeverFollowToAnotherHost) {
  Open("/page.xhtml");
  PageRequest request(loader_->Current());
  // localhost reaches the same machine and the port is unchanged, so only the host name differs
  // from the current page. Names are compared, not the addresses behind them.
  request.GetUrl().Set("http://localhost:" + std::to_string(SuitePeer().Port()) + "/page.xhtml", false);
  request.SetUserName("user");
  request.SetPassword("secret");
  loader_->StartNavigation(request, false);
  // Checked right after the call, without waiting for an event: the credentials must be gone from
  // the request as soon as the navigation has started.
  EXPECT_STREQ(loader_->Current().UserName(), "");
  EXPECT_STREQ(loader_->Current().Password(), "");
  // The load was started only for the checks above and is not collected.
  loader_->Stop();
}

// Credentials given over https are not sent to the same host over http,
// nor to another port; the same scheme, host and port keep them.
TEST_F(PageLoaderHttpTest, CredentialsStayWithTheirSchemeHostAndPort) {
  const std::string port = std::to_string(SuitePeer().Port());
  const struct {
    const char* given;  // where the credentials were given, {port} for the peer's
    bool granted;       // /auth over plain http afterwards
  } kCases[] = {
      {"https://127.0.0.1:{port}/auth", false},
      {"http://127.0.0.1:{other}/auth", false},
      {"http://127.0.0.1:{port}/auth", true},
  };
  // Each load runs to its end, so that no stop puts an earlier page back.
  auto navigate = [&](const PageRequest& request, std::int32_t until) {
    EventLog log;
    EXPECT_TRUE(loader_->StartNavigation(request, false));
    EXPECT_TRUE(CollectUntil(*loader_, listener_, log, until)) << request.GetUrl().GetPart(UrlPart::Whole);
  };
  for (const auto& c : kCases) {
    std::string given = c.given;
    given.replace(given.find('{'), given.find('}') + 1 - given.find('{'),
                  given.find("{port}") != std::string::npos ? port : std::to_string(FreeLocalPort()));
    PageRequest request(loader_->Current());
    ASSERT_TRUE(request.GetUrl().Set(given, false));
    // Without credentials the third address reaches the peer and is asked for them. The other two
    // cannot load, one speaking https to a plain http port and one finding no server, so they end
    // in a failure.
    navigate(request, c.granted ? kEventAuthenticationRequired : kEventLoadFailed);
    request.SetUserName("user");
    request.SetPassword("secret");
    navigate(request, c.granted ? kEventPageSource : kEventLoadFailed);  // the same address, with credentials
    // Makes sure that the credentials were kept for the address they were given to, even if its
    // load failed; without that the refusal below would prove nothing.
    ASSERT_STREQ(loader_->Current().Password(), "secret") << given;
    // The copy still holds the credentials and only its address is changed, so it is the
    // navigation that has to decide whether they may go along.
    PageRequest plain(loader_->Current());
    plain.GetUrl().Set(Origin() + "/auth", false);
    // A 401 asks for credentials; the page arrives only with them.
    navigate(plain, c.granted ? kEventPageSource : kEventAuthenticationRequired);
  }
}

// Only a file: page, or the user, opens file: addresses: a link, timer,
// event, refresh, script or form of a page from the network does not, and
// ends in the page that says so (a card whose entry event asked for one
// was never shown, and its load never ended).
TEST_F(PageLoaderHttpTest, OnlyFilePagesAndTheUserOpenFileAddresses) {
  device_.WriteHost("\\pages\\local.txt", "local secret");
  device_.WriteHost("\\pages\\other.txt", "other local text");
  Open("/page.xhtml");
  // The ways open to a page: a followed link, then a form with either value of the last flag, true
  // being a post. OpenUrl returns false for the refused link, yet an explaining page is still
  // delivered.
  const std::function<void()> pageWays[] = {
      [&] { EXPECT_FALSE(loader_->OpenUrl("file:///pages/local.txt", true, 0, 0)); },
      [&] { loader_->Submit("file:///pages/local.txt", "a=1", 3, nullptr, true); },
      [&] { loader_->Submit("file:///pages/local.txt", "a=1", 3, nullptr, false); },
  };
  for (const auto& open : pageWays) {
    EventLog refused;
    open();
    ASSERT_TRUE(CollectUntil(*loader_, listener_, refused, kEventPageSource));
    EXPECT_NE(TreeOf(refused).find("'A page from the network may not open the files of the device.'"),
              std::string::npos)
        << TreeOf(refused);
    EXPECT_EQ(TreeOf(refused).find("local secret"), std::string::npos);
    // A refused address does not become the current page, so each round starts from the network
    // page again.
    EXPECT_EQ(CurrentUrl(), Origin() + "/page.xhtml");
  }

  // Typed by the user.
  EventLog typed;
  ASSERT_TRUE(loader_->OpenUrl("file:///pages/local.txt", false, 0, 0));
  ASSERT_TRUE(CollectUntil(*loader_, listener_, typed, kEventPageSource));
  EXPECT_NE(TreeOf(typed).find("'local secret'"), std::string::npos) << TreeOf(typed);
  // A link of a file: page.
  EventLog linked;
  ASSERT_TRUE(loader_->OpenUrl("other.txt", true, 0, 0));
  ASSERT_TRUE(CollectUntil(*loader_, listener_, linked, kEventPageSource));
  EXPECT_EQ(CurrentUrl(), "file:///pages/other.txt");
}

// What a real server sets: an address names no domain wider than itself,
// and attributes count in any case, Secure among them.
TEST_F(PageLoaderHttpTest, CookieAttributesOfAServerAreHonoured) {
  // The peer answers with the headers given as h, in URL encoding, where %3D is = and %20 a space.
  // The first reads "Set-Cookie:ip=1; Domain=.0.0.1; Path=/".
  Open(
      "/headers?h=Set-Cookie:ip%3D1;%20Domain%3D.0.0.1;%20Path%3D/&h=Set-Cookie:sec%3D2;%20SECURE;%20path%3D/"
      "&h=Set-Cookie:plain%3D3;%20PATH%3D/");
  EXPECT_EQ(jar_.GetCookieHeader("10.0.0.1", "/", false), "");
  // The exact text shows two things: the cookie with the wide domain is not kept for its own host
  // either, and the Secure one is held back while the last argument is false.
  EXPECT_EQ(jar_.GetCookieHeader("127.0.0.1", "/", false), "Cookie: plain=3");
  EXPECT_NE(jar_.GetCookieHeader("127.0.0.1", "/", true).find("sec=2"), std::string::npos);
  // The next request over plain http carries the plain cookie alone.
  EventLog next = Open("/headers?h=X-A:1");
  auto* response = next.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(response, nullptr);
  const std::string head(reinterpret_cast<const char*>(response->Body()), response->BodyLength());
  // The answer's body is the head of the request. The line breaks on both sides make the match
  // cover the whole header line, so a second cookie in it would fail.
  EXPECT_NE(head.find("\r\nCookie: plain=3\r\n"), std::string::npos) << head;
}

// A session cookie that came with a cacheable page is not filed again when
// the page comes back from the cache.
TEST_F(PageLoaderHttpTest, CachedPageFilesNoCookies) {
  Open("/page.xhtml");
  // Proves that the page does set cookies, without which the empty jar at the end would mean
  // nothing.
  EXPECT_NE(jar_.GetCookieHeader("127.0.0.1", "/", false), "");
  // From here on, a cookie in the jar can only have come from the second load.
  jar_.Clear();
  EventLog again = Open("/page.xhtml");
  auto* response = again.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(response, nullptr);
  EXPECT_TRUE(response->IsFromCache());
  EXPECT_EQ(jar_.GetCookieHeader("127.0.0.1", "/", false), "");
  EXPECT_EQ(again.Count(kEventCookieReceived), 0);
}

TEST_F(PageLoaderHttpTest, ContentCheckAnsweredNoStopsTheLoad) {
  listener_.SetAnswer(kQueryContentCheck, 0);
  // With the answer no, neither a response nor a page source is expected, so the end event closes
  // the collection.
  EventLog log = Open("/page.xhtml", kEventLoadingEnded);
  EXPECT_EQ(log.Count(kEventParsedDocument), 0);
  EXPECT_EQ(log.Count(kEventResponseInformation), 0);
}

TEST_F(PageLoaderHttpTest, BackAndForwardReloadTheHistoryEntries) {
  Open("/page.xhtml");
  Open("/deck.wml");
  EventLog back;
  ASSERT_TRUE(loader_->Back());
  ASSERT_TRUE(CollectUntil(*loader_, listener_, back, kEventPageSource));
  EXPECT_EQ(CurrentUrl(), Origin() + "/page.xhtml");
  EXPECT_NE(TreeOf(back).find("'Hello'"), std::string::npos);
  EXPECT_EQ(loader_->History().Size(), 2u) << "a page reached by going back is not pushed again";
  EventLog forward;
  ASSERT_TRUE(loader_->Forward());
  ASSERT_TRUE(CollectUntil(*loader_, listener_, forward, kEventPageSource));
  EXPECT_EQ(CurrentUrl(), Origin() + "/deck.wml");
  // The newest entry is current again, so there is nothing further to go to.
  EXPECT_FALSE(loader_->Forward());
}

TEST_F(PageLoaderHttpTest, BackOntoAPostNeedsConfirmation) {
  listener_.SetAnswer(kQueryDownload, 1);
  loader_->Submit((Origin() + "/echo").c_str(), "k=v", 3, "application/x-www-form-urlencoded", true);
  EventLog posted;
  ASSERT_TRUE(CollectUntil(*loader_, listener_, posted, kEventPageSource));
  Open("/page.xhtml");
  listener_.confirm_ = false;
  // Declining makes Back() return false and leaves both the page and the history position alone,
  // so the second Back() below starts from the same place.
  EXPECT_FALSE(loader_->Back());
  EXPECT_EQ(CurrentUrl(), Origin() + "/page.xhtml");
  EXPECT_FALSE(loader_->History().CanGoForward()) << "the position stays where it was";
  listener_.confirm_ = true;
  EventLog again;
  ASSERT_TRUE(loader_->Back());
  ASSERT_TRUE(CollectUntil(*loader_, listener_, again, kEventPageSource));
  auto* resent = again.Object<ResponseInfo>(kEventResponseInformation);
  ASSERT_NE(resent, nullptr);
  // The echo shows that the method and the body were sent again, not just the address.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resent->Body()), resent->BodyLength()), "POST /echo\nk=v");
}

TEST_F(PageLoaderHttpTest, BlockedInteractionRequestsNothing) {
  // The change comes after SetUp has applied the settings, so it has to take effect without a
  // further ApplySettings.
  SettingsStore::Instance().SetInt(kSettingInteractionLevel, 1);
  const bool opened = loader_->OpenUrl((Origin() + "/page.xhtml").c_str(), false, 0, 0);
  // The store is shared by all tests, so the level is put back before the first check and no
  // failure can leave it changed.
  SettingsStore::Instance().SetInt(kSettingInteractionLevel, 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(loader_->Events().Pop(), nullptr);
  EXPECT_TRUE(listener_.Asked().empty());
}

}  // namespace
