// Navigation through the engine interface against real pages: open, back,
// forward, reload, stop, the current URL with fragments, built-in pages,
// settings, and tearing the controller down while a load is in flight.
#include <thread>

#include "controller/tests/test_host.h"
#include "markup/dom/node_tree.h"

namespace {

using NavigationTest = ControllerTest;

TEST_F(NavigationTest, OpensADeckAndShowsItsFirstCard) {
  ASSERT_TRUE(Load("/two.wml"));
  EXPECT_EQ(CurrentUrl(), UrlOf("/two.wml"));
  EXPECT_EQ(host_->CountCards(), 2);
  EXPECT_EQ(host_->Count("DocumentReady"), 1);
  EXPECT_NE(host_->GetPageSource().find("<card id=\"second\">"), std::string::npos);
  NodeTree* nodes = host_->GetDocument()->GetNodeTree();
  ASSERT_NE(nodes, nullptr);
  EXPECT_NE(nodes->FindById(u"first"), nullptr);
  EXPECT_EQ(nodes->FindById(u"second"), nullptr);
  for (const UiCall& call : host_->m_calls) EXPECT_TRUE(call.onUiThread) << call.name;
}

TEST_F(NavigationTest, BackAndForwardWalkTheHistory) {
  EXPECT_FALSE(host_->CanGoBack());
  EXPECT_FALSE(host_->Back());
  ASSERT_TRUE(Load("/one.wml"));
  ASSERT_TRUE(Load("/two.wml"));
  EXPECT_TRUE(host_->CanGoBack());
  EXPECT_FALSE(host_->CanGoForward());

  int ended = host_->Count("LoadEnded");
  ASSERT_TRUE(host_->Back());
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(CurrentUrl(), UrlOf("/one.wml"));
  EXPECT_NE(host_->GetPageSource().find("<card id=\"one\">"), std::string::npos);
  EXPECT_FALSE(host_->CanGoBack());
  EXPECT_TRUE(host_->CanGoForward());
  EXPECT_FALSE(host_->Back());

  ended = host_->Count("LoadEnded");
  ASSERT_TRUE(host_->Forward());
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(CurrentUrl(), UrlOf("/two.wml"));
  EXPECT_FALSE(host_->CanGoForward());
  EXPECT_FALSE(host_->Forward());
}

TEST_F(NavigationTest, ReloadFetchesThePageAgain) {
  ASSERT_TRUE(Load("/reload.wml"));
  const int ended = host_->Count("LoadEnded");
  ASSERT_TRUE(host_->Reload(0, 0));
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(CurrentUrl(), UrlOf("/reload.wml"));
  EXPECT_EQ(host_->Count("DocumentReady"), 2);
  int requests = 0;
  for (const UiCall& call : host_->m_calls) requests += call.name == "RequestInfo" && call.text == UrlOf("/reload.wml");
  EXPECT_EQ(requests, 2);
}

// Stop and AbortUrl both end a slow load: the previous page stays and the
// host hears that the load ended.
struct StopCase {
  const char* name;
  bool abortUrl;
};

class StopTest : public ControllerTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, EndsASlowLoadAndKeepsThePreviousPage) {
  ASSERT_TRUE(Load("/one.wml"));
  const std::string slow = UrlOf("/slow?ms=1500&path=/two.wml");
  host_->OpenUrl(Wide(slow), false, 0);
  ASSERT_TRUE(PumpUntil([&] {
    const UiCall* started = host_->Last("RequestInfo");
    return started != nullptr && started->text == slow;
  }));
  // The request is reported just before its stack handle exists: give it a moment.
  PumpFor(200);
  const int ended = host_->Count("LoadEnded");
  if (GetParam().abortUrl) {
    EXPECT_TRUE(host_->AbortUrl(slow.c_str()));
  } else {
    host_->Stop();
  }
  ASSERT_EQ(host_->Count("LoadEnded"), ended + 1);
  EXPECT_TRUE(host_->Last("LoadEnded")->flag);
  PumpFor(2000);
  EXPECT_EQ(host_->Count("DocumentReady"), 1);
  EXPECT_NE(host_->GetPageSource().find("<card id=\"one\">"), std::string::npos);
  // Stop also puts the previous request back; aborting one URL leaves it.
  EXPECT_EQ(CurrentUrl(), GetParam().abortUrl ? slow : UrlOf("/one.wml"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopTest, testing::Values(StopCase{"stop", false}, StopCase{"abort", true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, CurrentUrlCarriesTheFragmentOnlyWhenThereIsOne) {
  ASSERT_TRUE(Load("/frag.xhtml#"));
  EXPECT_EQ(CurrentUrl(), UrlOf("/frag.xhtml"));

  // A fragment of the page shown: a jump, no new request.
  const int requests = host_->Count("RequestInfo");
  const int ended = host_->Count("LoadEnded");
  host_->View().m_calls.clear();
  host_->OpenUrl(u"#sec", true, 0);
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(CurrentUrl(), UrlOf("/frag.xhtml#sec"));
  EXPECT_EQ(host_->Count("RequestInfo"), requests);
  const auto& calls = host_->View().m_calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "into-view sec 1"), calls.end());
  EXPECT_FALSE(host_->Last("LoadEnded")->flag);

  // A card of a deck named by the fragment is the card shown.
  ASSERT_TRUE(Load("/two.wml#second"));
  EXPECT_EQ(CurrentUrl(), UrlOf("/two.wml#second"));
  NodeTree* nodes = host_->GetDocument()->GetNodeTree();
  EXPECT_NE(nodes->FindById(u"second"), nullptr);
  EXPECT_EQ(nodes->FindById(u"first"), nullptr);
}

TEST_F(NavigationTest, BuiltInPagesComeFromTheStringTable) {
  ASSERT_TRUE(Load("/one.wml"));
  const std::string source(host_->GetPageSource());
  const std::size_t calls = host_->m_calls.size();

  host_->ShowResourcePage(64999);  // no such string
  PumpFor(100);
  EXPECT_EQ(host_->m_calls.size(), calls);
  EXPECT_EQ(CurrentUrl(), UrlOf("/one.wml"));

  host_->ShowResourcePage(49);  // an XHTML page of the string table
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("DocumentReady") == 2; }));
  EXPECT_EQ(CurrentUrl(), "");
  EXPECT_EQ(host_->GetPageSource(), source);
  EXPECT_EQ(host_->Count("RequestInfo"), 1);
  ASSERT_NE(host_->Last("ParseState"), nullptr);
  EXPECT_FALSE(host_->Last("ParseState")->flag);
}

TEST_F(NavigationTest, SettingsAndEngineValues) {
  for (const std::int32_t refused : {0, 11, -1}) EXPECT_EQ(host_->SetMaxRequests(refused), 0) << refused;
  EXPECT_EQ(host_->GetMaxRequests(), 4);
  for (const std::int32_t accepted : {1, 10, 3}) {
    EXPECT_EQ(host_->SetMaxRequests(accepted), 1) << accepted;
    EXPECT_EQ(host_->GetMaxRequests(), accepted);
  }

  EXPECT_TRUE(host_->GetShowErrorPages());
  host_->SetShowErrorPages(false);
  EXPECT_FALSE(host_->GetShowErrorPages());

  host_->SetEncoding(106);
  EXPECT_EQ(host_->GetEncoding(), 106);
  EXPECT_EQ(host_->Reserved(7), 7);
  // Direct HTTP has neither a WSP encoding version nor WTP timers to set.
  EXPECT_EQ(host_->SetStackParam(0x13), 0);
  EXPECT_EQ(host_->GetStackParam(), -1);
  EXPECT_FALSE(host_->SetTimeouts(1000, 2000, 3000));
  int handled = 0;
  EXPECT_EQ(BrowserController::HandleJavaContent(nullptr, u"http://127.0.0.1/app.jad", 0, handled), 0);
  EXPECT_EQ(handled, 1);

  SettingsStore& settings = SettingsStore::Instance();
  const std::string agent = settings.GetString(kSettingUserAgent);
  settings.SetString(kSettingUserAgent, "ControllerTest/1.0");
  host_->ApplySettings();
  EXPECT_EQ(host_->GetUserAgent().rfind("ControllerTest/1.0", 0), 0u) << host_->GetUserAgent();
  settings.SetString(kSettingUserAgent, agent.c_str());
  host_->ApplySettings();
  EXPECT_EQ(host_->GetUserAgent(), agent);

  // Bit 0 of the interaction level blocks every navigation.
  settings.SetInt(kSettingInteractionLevel, 1);
  host_->OpenUrl(Wide(UrlOf("/one.wml")), false, 0);
  PumpFor(300);
  settings.SetInt(kSettingInteractionLevel, 0);
  EXPECT_EQ(host_->Count("RequestInfo"), 0);
  EXPECT_EQ(host_->Count("DocumentReady"), 0);
}

// The network settings reach the loader: in proxy mode the request for
// another host goes to the proxy (the peer answers absolute request URIs).
TEST_F(NavigationTest, AppliedProxySettingsCarryTheNextRequest) {
  SettingsStore& settings = SettingsStore::Instance();
  settings.SetInt(kSettingNetMode, 1);
  settings.SetString(kSettingProxyHost, "127.0.0.1");
  settings.SetInt(kSettingProxyPort, SuitePeer().Port());
  host_->ApplySettings();
  const int ended = host_->Count("LoadEnded");
  host_->OpenUrl(u"http://origin.invalid/two.wml", false, 0);
  const bool loaded = WaitForLoadEnded(ended);
  settings.SetInt(kSettingNetMode, 0);
  settings.SetString(kSettingProxyHost, "");
  settings.SetInt(kSettingProxyPort, 80);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(CurrentUrl(), "http://origin.invalid/two.wml");
  EXPECT_NE(host_->GetPageSource().find("<card id=\"second\">"), std::string::npos);
}

TEST_F(NavigationTest, HistoryEntryKeepsScrollAndFocus) {
  std::int32_t x = 5;
  std::int32_t y = 5;
  host_->GetEntryScroll(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(host_->GetEntryFocus(), -1);
  host_->SetEntryScroll(3, 40);  // nothing to keep it in
  host_->SetEntryFocus(2);
  EXPECT_EQ(host_->GetEntryFocus(), -1);

  ASSERT_TRUE(Load("/one.wml"));
  host_->SetEntryScroll(3, 40);
  host_->SetEntryFocus(2);
  host_->GetEntryScroll(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(host_->GetEntryFocus(), 2);
}

TEST_F(NavigationTest, DestroyingTheControllerWhileALoadIsInFlight) {
  host_->OpenUrl(Wide(UrlOf("/slow?ms=2000&path=/one.wml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("RequestInfo") == 1; }));
  const auto start = std::chrono::steady_clock::now();
  host_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));

  // Another controller on the same thread works as before.
  host_ = std::make_unique<TestHost>();
  ASSERT_TRUE(Load("/one.wml"));
}

TEST_F(NavigationTest, DestroyingTheControllerWhileTheLoaderWaitsForAnAnswer) {
  // The redirect is put as a question from the stack's thread, which then
  // waits for this thread; nothing is pumped before the controller goes.
  host_->OpenUrl(Wide(UrlOf("/redirect?to=/one.wml")), false, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto start = std::chrono::steady_clock::now();
  host_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  host_ = std::make_unique<TestHost>();
  ASSERT_TRUE(Load("/two.wml"));
}

}  // namespace
