// The loader event pump against real pages: the document's arrival, failure
// pages, redirects and their question, cookies, sub-resources and the
// resource map the loading threads read; and the pump's own rules with
// events posted straight to the queue.
#include <atomic>
#include <thread>

#include "controller/tests/test_host.h"
#include "loading/page_loader/loader_query.h"
#include "markup/dom/node_tree.h"
#include "style/computed_style.h"
#include "testing/key_script.h"

namespace {

using LoaderEventsTest = ControllerTest;

// Compares whole strings, so "build 1" is not found in a list that holds only "build 0" or
// "restyle".
bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The names of the UI calls from the first one called `from` on.
std::vector<std::string> NamesFrom(const TestHost& host, const std::string& from) {
  // If `from` was never called, `first` is the end and the result is empty, so a comparison with
  // an expected list fails cleanly. Calls before the first match are cut off, which lets tests
  // ignore what the page load reported earlier.
  std::vector<std::string> names = host.Names();
  auto first = std::find(names.begin(), names.end(), from);
  return std::vector<std::string>(first, names.end());
}

TEST_F(LoaderEventsTest, DocumentArrivesIsAttachedAndShown) {
  ASSERT_TRUE(Load("/one.wml"));
  const std::vector<std::string> names = host_->Names();
  // Guards the indexing that follows: names[0], names[1] and m_calls[0] need that many calls to
  // exist.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names[0], "RequestInfo");
  EXPECT_EQ(host_->m_calls[0].text, UrlOf("/one.wml"));
  EXPECT_EQ(names[1], "ResponseInfo");
  EXPECT_EQ(NamesFrom(*host_, "ParseState"),
            (std::vector<std::string>{"ParseState", "DocumentReady", "Idle", "LoadEnded"}));
  // The flag of ParseState is set when parsing failed, as the test with broken.wml expects, so
  // false here means the page was read.
  EXPECT_FALSE(host_->Last("ParseState")->flag);
  EXPECT_FALSE(host_->Last("LoadEnded")->flag);  // nothing pending: no sub-resource, no timer
  // The attach notice for the frame is posted: it arrives with the next messages.
  EXPECT_TRUE(PumpUntil([&] { return host_->View().m_attachedNotices == 1; }));
  // A page without sheets or pictures is built, laid out and drawn exactly once. A late style
  // sheet would add "restyle" and "build 1" to this list.
  EXPECT_EQ(host_->View().m_calls, (std::vector<std::string>{"build 0", "relayout", "redraw"}));
  EXPECT_EQ(std::string(host_->GetDocument()->GetUrl().GetPart(UrlPart::Whole)), UrlOf("/one.wml"));
}

// One parameter set of FailureTest. The name becomes the end of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct FailureCase {
  const char* name;
  bool showErrorPages;
};

class FailureTest : public ControllerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, MissingPageReportsTheFailureAndShowsTheErrorPageWhenAsked) {
  host_->SetShowErrorPages(GetParam().showErrorPages);
  host_->OpenUrl(Wide(UrlOf("/missing.wml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("LoadFailed") == 1; }));
  // LoadFailed comes whether or not the error page is wanted. The extra time lets that page arrive
  // in the "shown" case and, in the "hidden" case, gives an unwanted one the chance to show up and
  // fail the count below.
  PumpFor(300);
  EXPECT_EQ(host_->Last("LoadFailed")->code, 404);
  EXPECT_EQ(host_->Last("LoadFailed")->text, UrlOf("/missing.wml"));
  EXPECT_EQ(host_->Count("DocumentReady"), GetParam().showErrorPages ? 1 : 0);
  if (GetParam().showErrorPages) {
    EXPECT_NE(host_->GetPageSource().find("404"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(ErrorPages, FailureTest,
                         testing::Values(FailureCase{"shown", true}, FailureCase{"hidden", false}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LoaderEventsTest, UnreachableServerReportsAFailedLoadAndShowsTheErrorPage) {
  const std::string url = "http://127.0.0.1:" + std::to_string(FreeLocalPort()) + "/one.wml";
  host_->OpenUrl(Wide(url), false, 0);
  // Waits for both calls, since the failure report and the error page are separate steps; stopping
  // at the first could miss the second.
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("LoadFailed") == 1 && host_->Count("DocumentReady") == 1; }));
  EXPECT_EQ(host_->Last("LoadFailed")->text, url);
  // No server answered: the failure is the connection's, not an HTTP status.
  EXPECT_EQ(host_->Last("LoadFailed")->code, kFetchConnectFailed);
}

TEST_F(LoaderEventsTest, RedirectQuestionIsAnsweredOnTheUiThreadWhileTheLoaderWaits) {
  ASSERT_TRUE(Load("/redirect?to=/two.wml"));
  EXPECT_EQ(CurrentUrl(), UrlOf("/two.wml"));
  // The view records each question the loader asks, with its text and the threads involved. The
  // text checked below is the target as the redirect gave it, "/two.wml", not the absolute address
  // that CurrentUrl reports afterwards.
  const auto& questions = host_->View().m_questions;
  auto redirect = std::find_if(questions.begin(), questions.end(),
                               [](const AskedQuestion& q) { return q.code == kQueryRedirect; });
  ASSERT_NE(redirect, questions.end());
  EXPECT_EQ(redirect->text, "/two.wml");
  EXPECT_TRUE(redirect->sentFromOtherThread);
  EXPECT_TRUE(redirect->answeredOnUiThread);
}

TEST_F(LoaderEventsTest, RedirectRefusedByTheUiIsNotFollowed) {
  // The answer 0 means no. It has to be in place before the page is opened, because the question
  // is answered while messages are pumped.
  host_->View().m_answers[kQueryRedirect] = 0;
  host_->OpenUrl(Wide(UrlOf("/redirect?to=/two.wml")), false, 0);
  // The result is deliberately unchecked: whether a refused redirect ends as LoadEnded, as
  // LoadFailed or with neither call is left open. What matters is that the target is never fetched
  // or shown.
  PumpUntil([&] { return host_->Count("LoadEnded") + host_->Count("LoadFailed") > 0; }, 2000);
  PumpFor(300);
  const auto& questions = host_->View().m_questions;
  // Exactly one question: the refusal is taken as final and the loader does not ask again.
  EXPECT_EQ(std::count_if(questions.begin(), questions.end(),
                          [](const AskedQuestion& q) { return q.code == kQueryRedirect; }),
            1);
  EXPECT_EQ(host_->GetPageSource().find("Second"), std::string::npos);
  // No call of any kind may carry the target's address, which rules out a request for it as well
  // as a report about it.
  for (const UiCall& call : host_->m_calls) EXPECT_NE(call.text, UrlOf("/two.wml")) << call.name;
}

TEST_F(LoaderEventsTest, DocumentThatDoesNotParseIsReported) {
  host_->OpenUrl(Wide(UrlOf("/broken.wml")), false, 0);
  // Last gives null until the first ParseState call, and this condition is tried before that, so
  // the null check must come first.
  ASSERT_TRUE(PumpUntil([&] {
    const UiCall* parse = host_->Last("ParseState");
    return parse != nullptr && parse->flag;
  }));
}

TEST_F(LoaderEventsTest, CookiesOfAResponseReachTheHost) {
  ASSERT_TRUE(Load("/cookie?name=flavour&value=mint&path=/one.wml"));
  ASSERT_EQ(host_->Count("CookieReceived"), 1);
  // The host gets the cookie with its attributes, not just the name and value. The path here is
  // the cookie's own, not the page named in the query.
  EXPECT_EQ(host_->Last("CookieReceived")->text, "flavour=mint; path=/");
}

// The page's style sheet and picture are requested once the page is shown,
// and their data lands in the document's resource map.
TEST_F(LoaderEventsTest, SubResourcesAreFetchedAndTakenIn) {
  ASSERT_TRUE(Load("/styled.xhtml"));
  ResourceMap& resources = host_->GetResourceMap();
  // Load returns once the page is shown, which can be before the data is in. An entry may already
  // exist with an empty body, so both the entry and its body are tested.
  ASSERT_TRUE(PumpUntil([&] {
    DocumentResource* sheet = resources.Find(UrlOf("/style.css"));
    DocumentResource* picture = resources.Find(UrlOf("/pic.png"));
    return sheet != nullptr && !sheet->m_body.empty() && picture != nullptr && !picture->m_body.empty();
  }));
  EXPECT_EQ(host_->GetDocument()->GetStyleSheetSet()->Sheets().size(), 1u);
  EXPECT_EQ(resources.Find(UrlOf("/pic.png"))->m_contentType, "image/png");
  const auto& calls = host_->View().m_calls;
  EXPECT_TRUE(Contains(calls, "restyle"));
  EXPECT_TRUE(Contains(calls, "build 1"));
  // Requests were made when the page was shown, so the host never heard it was idle.
  EXPECT_EQ(host_->Count("Idle"), 0);
  int requested = 0;
  for (const UiCall& call : host_->m_calls) {
    // The comparison counts as 1 or 0, so `requested` grows by one for each RequestInfo call that
    // names the sheet or the picture.
    requested += call.name == "RequestInfo" && (call.text == UrlOf("/style.css") || call.text == UrlOf("/pic.png"));
  }
  EXPECT_EQ(requested, 2);
}

TEST_F(LoaderEventsTest, PicturesAreNotRequestedWhenImagesAreOff) {
  // Has to be set before the load, since pictures are requested as soon as the page is shown.
  SettingsStore::Instance().SetBool(kSettingLoadImages, false);
  ASSERT_TRUE(Load("/styled.xhtml"));
  ResourceMap& resources = host_->GetResourceMap();
  ASSERT_TRUE(PumpUntil([&] {
    DocumentResource* sheet = resources.Find(UrlOf("/style.css"));
    return sheet != nullptr && !sheet->m_body.empty();
  }));
  PumpFor(300);
  DocumentResource* picture = resources.Find(UrlOf("/pic.png"));
  // The picture still has its entry in the map, only unrequested. That is what allows a later jump
  // to fetch it once images are on, as the next test shows.
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_requested, 0);
  EXPECT_TRUE(picture->m_body.empty());
  for (const UiCall& call : host_->m_calls) EXPECT_NE(call.text, UrlOf("/pic.png")) << call.name;
}

// A jump within the page while the loader is still fetching requests none of
// the missing pictures; the next one, once nothing is in flight, does.
TEST_F(LoaderEventsTest, JumpWhileLoadingLeavesMissingPicturesForLater) {
  // Images are off while the page opens, so the picture gets an entry but no request. Turning them
  // on afterwards leaves it as a missing picture that a jump could ask for.
  SettingsStore::Instance().SetBool(kSettingLoadImages, false);
  // The server holds this sheet back for 1500 ms, which keeps the loader busy during the first
  // jump. The same address is the sheet's key in the resource map.
  const std::string sheetUrl = UrlOf("/slow?ms=1500&path=/style.css");
  host_->OpenUrl(Wide(UrlOf("/busy.xhtml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] {
    const UiCall* started = host_->Last("RequestInfo");
    return started != nullptr && started->text == sheetUrl;
  }));
  PumpFor(200);  // the request is reported just before it is in flight
  SettingsStore::Instance().SetBool(kSettingLoadImages, true);
  DocumentResource* picture = host_->GetResourceMap().Find(UrlOf("/pic.png"));
  DocumentResource* sheet = host_->GetResourceMap().Find(sheetUrl);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(sheet, nullptr);
  // Precondition of the first jump: had the sheet already arrived, nothing would be in flight and
  // the jump would be free to request the picture.
  ASSERT_TRUE(sheet->m_body.empty());

  // The count is taken before the jump, so the wait below ends only with a new LoadEnded and not
  // with one from the page load.
  int ended = host_->Count("LoadEnded");
  host_->OpenUrl(u"#sec", true, 0);
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(picture->m_requested, 0);
  // The flag speaks for this jump, not for the loader as a whole: it is false although the sheet
  // is still on its way, and true for the second jump, which does request the picture.
  EXPECT_FALSE(host_->Last("LoadEnded")->flag);

  ASSERT_TRUE(PumpUntil([&] { return !sheet->m_body.empty(); }));
  // The sheet's body can be in the map slightly before the loader has finished with the request,
  // so it gets a little more time to become free.
  PumpFor(100);
  ended = host_->Count("LoadEnded");
  host_->OpenUrl(u"#top", true, 0);
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(picture->m_requested, 1);
  EXPECT_TRUE(host_->Last("LoadEnded")->flag);
  EXPECT_TRUE(PumpUntil([&] { return !picture->m_body.empty(); }));
}

// The loading threads ask the map for an id's URL while the UI thread
// replaces the page (and with it the map) again and again.
TEST_F(LoaderEventsTest, ResourceLookupFollowsTheMapWhileItChanges) {
  ASSERT_TRUE(Load("/styled.xhtml"));
  BrowserPageLoader& loader = host_->GetPageLoader();
  DocumentResource* sheet = host_->GetResourceMap().Find(UrlOf("/style.css"));
  ASSERT_NE(sheet, nullptr);
  // The serial of a map entry is the id the loading threads use to ask for its URL. The id 0
  // belongs to no resource, which is why its lookup below gives nothing.
  const auto firstId = static_cast<std::int32_t>(sheet->GetSerial());
  EXPECT_EQ(loader.LookupResource(firstId), UrlOf("/style.css"));
  EXPECT_EQ(loader.LookupResource(0), std::nullopt);

  std::atomic<bool> done{false};
  // The reader thread only counts wrong answers; the main thread checks the count after the join.
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!done) {
      // The range runs past the first page's ids to reach those of the later loads. Five reloads
      // with a sheet and a picture each need about ten new ids if each resource takes one, well
      // within 40.
      for (std::int32_t id = 1; id < firstId + 40; ++id) {
        const std::optional<std::string> url = loader.LookupResource(id);
        // No URL is a valid answer, since an id may be gone or not yet given out. Only a URL that
        // belongs to neither resource of the page counts as wrong.
        if (url && *url != UrlOf("/style.css") && *url != UrlOf("/pic.png")) ++wrong;
      }
    }
  });
  // EXPECT rather than ASSERT matters here: ASSERT would return from the test with the thread
  // still running, and destroying a joinable std::thread terminates the program.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Load("/styled.xhtml"));
  // Must come before the join, as the reader loops until it sees this.
  done = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
  // The first page's ids died with it.
  EXPECT_EQ(loader.LookupResource(firstId), std::nullopt);
}

// A picture that arrives after its page was replaced lands nowhere.
TEST_F(LoaderEventsTest, SubResourceOfAReplacedPageIsDropped) {
  ASSERT_TRUE(Load("/slowimg.xhtml"));
  // The second request is the picture's, so from here on it is under way while the page is
  // replaced.
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("RequestInfo") == 2; }));
  host_->ShowResourcePage(49);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("DocumentReady") == 2; }));
  // Counted after the new page is ready, so a late picture that wrongly got an entry would change
  // the number. The loop at the end catches the other mistake, its data landing in an existing
  // entry.
  const std::size_t entries = host_->GetResourceMap().GetEntries().size();
  PumpFor(2000);
  EXPECT_EQ(host_->GetResourceMap().GetEntries().size(), entries);
  for (const auto& [key, entry] : host_->GetResourceMap().GetEntries()) EXPECT_TRUE(entry.m_body.empty()) << key;
}

// Tests that put events into the loader's queue by hand and then wake the pump once. A load has to
// be complete first, or events of the real loader would mix with the posted ones.
class PumpTest : public ControllerTest {
 protected:
  // SendMessageW to a window of the same thread runs its procedure before returning, so the queue
  // has been handled when Wake returns and tests can check the results at once, without pumping.
  void Wake() { EXPECT_EQ(SendMessageW(host_->View().GetHostWindow(), kMessageLoaderEvents, 0, 0), 1); }
  EventQueue& Queue() { return host_->GetPageLoader().Events(); }
  // Loads the page and waits until its sub-resources are in.
  void LoadComplete(const std::string& path, const std::vector<std::string>& resources) {
    ASSERT_TRUE(Load(path));
    // With an empty resource list the condition holds at once. The ASSERT macros return without a
    // value, so this helper has to stay void.
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& resource : resources) {
        DocumentResource* entry = host_->GetResourceMap().Find(UrlOf(resource));
        if (entry == nullptr || entry->m_body.empty()) return false;
      }
      return true;
    }));
    PumpFor(100);
    // Only the view's calls are cleared. The host's list keeps those of the load, so tests compare
    // counts or use NamesFrom there.
    host_->View().m_calls.clear();
  }
  std::intptr_t IdOf(const std::string& path) {
    DocumentResource* entry = host_->GetResourceMap().Find(UrlOf(path));
    // Gives 0 for an address that is not in the map, the id that no resource has.
    return entry != nullptr ? static_cast<std::intptr_t>(entry->GetSerial()) : 0;
  }
};

TEST_F(PumpTest, WakeWithAnEmptyQueueDoesNothing) {
  LoadComplete("/one.wml", {});
  const std::size_t calls = host_->m_calls.size();
  Wake();
  EXPECT_TRUE(host_->View().m_calls.empty());
  EXPECT_EQ(host_->m_calls.size(), calls);
}

TEST_F(PumpTest, TwoStyleSheetsInOneDrainRestyleOnce) {
  LoadComplete("/sheets.xhtml", {"/a.css", "/b.css"});
  // The load has already taken in both sheets. The texts posted under the same ids are added to
  // them and replace nothing, hence sheets + 2 at the end.
  const std::size_t sheets = host_->GetDocument()->GetStyleSheetSet()->Sheets().size();
  const std::string red = "p { color: #ff0000 }";
  const std::string blue = "em { color: #0000ff }";
  ASSERT_TRUE(Queue().PostText(kEventStyleSheetText, IdOf("/a.css"), "", red.data(), red.size()));
  ASSERT_TRUE(Queue().PostText(kEventStyleSheetText, IdOf("/b.css"), "", blue.data(), blue.size()));
  Wake();
  // Both sheets are taken in before the page is restyled, so there is one restyle, build, layout
  // and redraw for the whole drain instead of one for each sheet.
  EXPECT_EQ(host_->View().m_calls, (std::vector<std::string>{"restyle", "build 1", "relayout", "redraw"}));
  EXPECT_EQ(host_->GetDocument()->GetStyleSheetSet()->Sheets().size(), sheets + 2);
}

TEST_F(PumpTest, StyleSheetOfAReplacedPageIsNotAdded) {
  LoadComplete("/sheets.xhtml", {"/a.css", "/b.css"});
  // Fetched while the first page is still shown; after the next load its map, and with it this id,
  // is gone.
  const std::intptr_t stale = IdOf("/a.css");
  LoadComplete("/styled.xhtml", {"/style.css"});
  const std::size_t sheets = host_->GetDocument()->GetStyleSheetSet()->Sheets().size();
  const std::string green = "p { color: #00ff00 }";
  ASSERT_TRUE(Queue().PostText(kEventStyleSheetText, stale, "", green.data(), green.size()));
  Wake();
  EXPECT_EQ(host_->GetDocument()->GetStyleSheetSet()->Sheets().size(), sheets);
}

TEST_F(PumpTest, FragmentThatNamesNothingShowsTheFirstCardAgain) {
  LoadComplete("/two.wml#second", {});
  const int ended = host_->Count("LoadEnded");
  // The length counts the terminating zero: six letters and one more make 7. The other posts of
  // short texts do the same, such as "k=v" with 4.
  ASSERT_TRUE(Queue().Post(kEventJumpToFragment, "nosuch", 7));
  Wake();
  EXPECT_NE(host_->GetDocument()->GetNodeTree()->FindById(u"first"), nullptr);
  // "build 0" is the call seen when a page is first shown, so the page was built anew and not
  // merely scrolled. The jump still ends with one LoadEnded although its target does not exist.
  EXPECT_TRUE(Contains(host_->View().m_calls, "build 0"));
  EXPECT_EQ(host_->Count("LoadEnded"), ended + 1);
}

TEST_F(PumpTest, UnknownCodesAreDropped) {
  LoadComplete("/one.wml", {});
  const std::size_t calls = host_->m_calls.size();
  ASSERT_TRUE(Queue().Post(19, "x", 2));
  ASSERT_TRUE(Queue().Post(255));
  Wake();
  EXPECT_EQ(host_->m_calls.size(), calls);
  EXPECT_TRUE(host_->View().m_calls.empty());
  // The unknown events were taken off the queue, with and without data, so they cannot hold up
  // those behind them.
  EXPECT_EQ(Queue().Pop(), nullptr);
}

TEST_F(PumpTest, ObjectsTheHostLeavesAreDestroyedWithTheEvent) {
  LoadComplete("/one.wml", {});
  auto status = std::make_unique<StatusInfo>("http://example.invalid/", 11);
  // The pointer is passed without std::move and a unique_ptr cannot be copied, so PostObject takes
  // it by reference. Do not rely on `status` after this call.
  ASSERT_TRUE(Queue().PostObject(kEventConnectionFailed, status));
  ASSERT_TRUE(Queue().Post(kEventConnected));
  ASSERT_TRUE(Queue().Post(kEventCookieReceived, "k=v", 4));
  auto notice = std::make_unique<StatusInfo>("notice", 0);
  ASSERT_TRUE(Queue().PostObject(kEventLoaderNotice, notice));
  ASSERT_TRUE(Queue().Post(kEventDocumentFailed));
  Wake();
  // The host hears of the events in the order they were posted. The failed document shows up as
  // ParseState with its flag set.
  EXPECT_EQ(NamesFrom(*host_, "ConnectFailed"), (std::vector<std::string>{"ConnectFailed", "Connected", "CookieReceived",
                                                                          "LoaderNotice", "ParseState"}));
  EXPECT_TRUE(host_->Last("ParseState")->flag);
  EXPECT_EQ(host_->Last("ConnectFailed")->code, 11);
  EXPECT_EQ(host_->Last("CookieReceived")->text, "k=v");
}

// A page read from a file takes its local style sheet without a request; a
// sheet that cannot be read changes nothing.
TEST_F(LoaderEventsTest, LocalStyleSheetsOfALocalPage) {
  const std::string head =
      "<?xml version=\"1.0\"?><html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%s\"/></head>"
      "<body><div><p id=\"x\">Local</p></div></body></html>";
  auto page = [&](const char* sheet) {
    std::string text = head;
    // The "%s" is a plain marker replaced as two characters; no printf formatting takes place.
    text.replace(text.find("%s"), 2, sheet);
    return text;
  };
  device_.WriteHost("\\pages\\local.xhtml", page("local.css"));
  device_.WriteHost("\\pages\\nosheet.xhtml", page("missing.css"));
  // A selector written over two lines is one descendant selector.
  device_.WriteHost("\\pages\\local.css", "div\np { color: #ff0000 }\n");

  // A page from the server comes first, so DocumentReady stands at 1 and the local pages bring it
  // to 2 and 3. It also gives the count of requests that must not grow.
  ASSERT_TRUE(Load("/one.wml"));
  const int requests = host_->Count("RequestInfo");
  host_->OpenUrl(u"file:///pages/local.xhtml", false, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("DocumentReady") == 2; }));
  EXPECT_EQ(host_->Count("RequestInfo"), requests);
  const StyleSheetSet* set = host_->GetDocument()->GetStyleSheetSet();
  // No waiting for the sheet: a local one is already part of the document when DocumentReady is
  // reported.
  ASSERT_EQ(set->Sheets().size(), 1u);
  Node* paragraph = host_->GetDocument()->GetNodeTree()->FindById(u"x");
  ASSERT_NE(paragraph, nullptr);
  StyleRef style = set->ComputeStyle(*paragraph, CssMedia::kHandheld);
  ASSERT_NE(style, nullptr);
  // The colour is held as 0xRRGGBB, so #ff0000 is 0xFF0000. It also proves that the two-line
  // selector matched the paragraph inside the div.
  EXPECT_EQ(style->GetColor(), 0xFF0000u);

  host_->OpenUrl(u"file:///pages/nosheet.xhtml", false, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("DocumentReady") == 3; }));
  // The sheet that could not be read leaves no empty entry in the set, and the page is shown all
  // the same.
  EXPECT_TRUE(host_->GetDocument()->GetStyleSheetSet()->Sheets().empty());
  EXPECT_EQ(host_->Count("RequestInfo"), requests);
}

// A page read from a file shows its local pictures, read without a request.
TEST_F(LoaderEventsTest, LocalPicturesOfALocalPage) {
  device_.WriteHost("\\pages\\pictured.xhtml",
                    "<?xml version=\"1.0\"?><html><body><p><img src=\"dot.png\" alt=\"d\"/></p></body></html>");
  // A 1x1 grey PNG.
  static const char kPng[] =
      "\211\120\116\107\015\012\032\012\000\000\000\015\111\110\104\122\000\000\000\001\000\000\000\001"
      "\010\000\000\000\000\072\176\233\125\000\000\000\012\111\104\101\124\170\234\143\140\000\000\000"
      "\002\000\001\110\257\244\161\000\000\000\000\111\105\116\104\256\102\140\202";
  // The length is given because the data contains zero bytes, at which a string made from the
  // pointer alone would end. The -1 leaves out the zero the compiler adds to the literal.
  const std::string png(kPng, sizeof kPng - 1);
  device_.WriteHost("\\pages\\dot.png", png);
  ASSERT_TRUE(Load("/one.wml"));
  const int requests = host_->Count("RequestInfo");
  host_->OpenUrl(u"file:///pages/pictured.xhtml", false, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("DocumentReady") == 2; }));
  DocumentResource* picture = host_->GetDocument()->GetResources().Find("file:///pages/dot.png");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(std::string(picture->m_body.begin(), picture->m_body.end()), png);
  EXPECT_EQ(host_->Count("RequestInfo"), requests);
}

}  // namespace

namespace {

class ScriptEventTest : public PumpTest {
 protected:
  // `call` is the script's address with the function call as its fragment, as a link would write
  // it; `source` is the text of the unit.
  void PostScript(const std::string& call, const std::string& source) {
    ASSERT_TRUE(Queue().PostText(kEventWmlScriptSource, 0, call.c_str(), source.data(),
                                 static_cast<std::uint32_t>(source.size())));
  }
};

// Source text and a compiled unit run the same way.
class ScriptFormTest : public ScriptEventTest, public testing::WithParamInterface<bool> {};

TEST_P(ScriptFormTest, UnitRunsWithTheCallOfTheUrl) {
  LoadComplete("/one.wml", {});
  const std::string call = UrlOf("/s.wmls#start()");
  const std::string source = "extern function start() { WMLBrowser.setVar(\"x\", \"7\"); }";
  if (GetParam()) {
    // This runner only compiles. The unit is posted inside the block, while the runner that handed
    // it out still exists; the run itself happens in Wake, as for source text.
    ScriptRunner compiler(&host_->GetScriptHost());
    const std::uint8_t* unit = nullptr;
    std::int32_t length = 0;
    const char* error = nullptr;
    ASSERT_EQ(compiler.Compile(source.c_str(), &unit, &length, &error), 0) << error;
    ASSERT_TRUE(Queue().PostText(kEventCompiledWmlScript, 0, call.c_str(), unit, static_cast<std::uint32_t>(length)));
  } else {
    PostScript(call, source);
  }
  Wake();
  EXPECT_EQ(NamesFrom(*host_, "ScriptStarted"), (std::vector<std::string>{"ScriptStarted", "ScriptEnded"}));
  EXPECT_EQ(host_->Last("ScriptStarted")->text, call);
  EXPECT_EQ(host_->Last("ScriptEnded")->text, call);
  // The variable is set only by start(), so this shows that the function named in the fragment
  // really ran.
  EXPECT_EQ(host_->GetScriptHost().GetVar("x"), "7");
}

INSTANTIATE_TEST_SUITE_P(Forms, ScriptFormTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "compiled" : "source"; });

TEST_F(ScriptEventTest, RunErrorGoesToTheHostAndTheRunStillEnds) {
  LoadComplete("/one.wml", {});
  // The unit compiles, but the function named in the address is not in it, so the error appears
  // only at the run. Unlike a compile error it brings up no alert, and ScriptEnded still follows.
  PostScript(UrlOf("/s.wmls#missing()"), "extern function start() { return 1; }");
  Wake();
  EXPECT_EQ(NamesFrom(*host_, "ScriptStarted"),
            (std::vector<std::string>{"ScriptStarted", "ScriptFailed", "ScriptEnded"}));
  EXPECT_NE(host_->Last("ScriptFailed")->code, 0);
  EXPECT_EQ(host_->Count("Alert"), 0);
}

// A script that would never end is stopped at the limit of the browser's
// setting: the user is told, the failure is reported, the navigation it asked
// for is dropped, and the page and the next script work as before.
TEST_F(ScriptEventTest, EndlessScriptIsStoppedAtTheSettingsLimit) {
  LoadComplete("/one.wml", {});
  SettingsStore::Instance().SetInt(kSettingScriptInstructionLimit, 100000);
  // The changed limit is passed on by ApplySettings, so this has to run before the script does.
  host_->ApplySettings();
  const std::string source =
      "extern function spin() { WMLBrowser.go(\"two.wml\"); while (true); }\n"
      "extern function set() { WMLBrowser.setVar(\"x\", \"7\"); }";
  {
    // Has to exist before Wake, because the alert blocks inside that call until the scripted
    // Return closes it.
    KeyScript keys(u"Alert");
    keys.Press(VK_RETURN);
    PostScript(UrlOf("/s.wmls#spin()"), source);
    Wake();
    EXPECT_TRUE(keys.Done());
    EXPECT_EQ(keys.Appearances(), 1);
  }
  // The settings store is shared by the whole process, so the low limit is undone here. The second
  // script then runs under the default limit.
  SettingsStore::Instance().LoadDefaults();
  host_->ApplySettings();
  EXPECT_EQ(NamesFrom(*host_, "ScriptStarted"),
            (std::vector<std::string>{"ScriptStarted", "ScriptFailed", "ScriptEnded"}));
  EXPECT_EQ(host_->Last("ScriptFailed")->code, 12);
  PostScript(UrlOf("/s.wmls#set()"), source);
  Wake();
  EXPECT_EQ(host_->GetScriptHost().GetVar("x"), "7");
  // Leaves time for a navigation that was wrongly kept to load two.wml before the address is
  // checked.
  PumpFor(200);
  EXPECT_EQ(CurrentUrl(), UrlOf("/one.wml"));
}

// A compile error is shown to the user; the events behind it wait while the
// dialog's own message loop runs, and are handled once it closes.
TEST_F(ScriptEventTest, CompileErrorIsShownAndTheQueueWaitsForTheDialog) {
  LoadComplete("/one.wml", {});
  // Starts as true so that the test fails if the dialog never opens and the callback below never
  // runs.
  bool connectedDuringDialog = true;
  host_->m_duringDialog = [&] {
    // A nested wake while the pump is still busy with the script event. It is answered with 1 like
    // any other, but must leave the queue alone, so Connected is not reported yet.
    Wake();
    connectedDuringDialog = host_->Count("Connected") != 0;
  };
  PostScript(UrlOf("/s.wmls#start()"), "extern function start( {");
  ASSERT_TRUE(Queue().Post(kEventConnected));
  Wake();
  EXPECT_EQ(host_->Count("Alert"), 1);
  EXPECT_FALSE(host_->Last("Alert")->text.empty());
  EXPECT_FALSE(connectedDuringDialog);
  // The outer Wake goes on after the dialog closes and handles the waiting event, with no further
  // wake needed.
  EXPECT_EQ(host_->Count("Connected"), 1);
  EXPECT_EQ(host_->Count("ScriptStarted"), 0);
}

}  // namespace
