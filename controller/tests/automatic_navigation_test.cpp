// Navigations a page makes by itself (entry events, timers that fire at
// once, scripts that go on, timers under a second that ask the server)
// against the logging peer: each runs from the message loop, never inside
// the event pump, and a chain of them with no key between ends in an error
// page after as many as redirects are followed.
#include "controller/tests/task_test_support.h"
#include "loading/page_loader/error_page.h"
#include "testing/case_names.h"

namespace {

using AutomaticNavigationTest = TaskTest;

bool ShowsLoopError(const std::string& text) { return text.find("keeps reopening itself") != std::string::npos; }

// A chain is twenty round trips to the peer: on a machine busy with other
// tests they may take far longer than here, and a wait that ends early
// says nothing about the browser.
constexpr int kChainWait = 60000;

struct LoopCase {
  const char* name;
  const char* path;
  int requests;  // of the page itself, the first load included
};

class LoopTest : public TaskTest, public testing::WithParamInterface<LoopCase> {};

INSTANTIATE_TEST_SUITE_P(
    Pages, LoopTest,
    testing::Values(
        // A card whose entry event names itself: a jump, again and again.
        LoopCase{"self", "/tasks/self-enter.wml", 1},
        // Two cards whose entry tasks go to each other: jumps too.
        LoopCase{"each_other", "/tasks/each-other.wml", 1},
        // An entry event that opens the deck's own address: a request each time.
        LoopCase{"own_address", "/tasks/own-address.wml", 1 + BrowserController::kMaxAutomaticNavigations},
        // A meta refresh of 0 without an address reloads the page each time.
        LoopCase{"meta_zero", "/tasks/meta-zero.xhtml", 1 + BrowserController::kMaxAutomaticNavigations},
        // A timer under a second that asks the server for the deck each time.
        LoopCase{"fast_timer_request", "/tasks/fast-reload.wml", 1 + BrowserController::kMaxAutomaticNavigations}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_P(LoopTest, EndsInTheErrorPageAndAsksNoMore) {
  ASSERT_TRUE(Load(GetParam().path));
  ASSERT_TRUE(
      PumpUntil([&] { return host_->Count("LoadFailed") > 0 && ShowsLoopError(ShownText()); }, kChainWait))
      << ShownText() << "\n" << testing::PrintToString(RequestLines());
  EXPECT_EQ(host_->Last("LoadFailed")->code, kErrorPageReopensItself);
  EXPECT_EQ(host_->Last("LoadFailed")->text, UrlOf(GetParam().path));
  PumpFor(500);
  EXPECT_FALSE(host_->AnyTimerRunning());
  EXPECT_EQ(host_->Count("LoadFailed"), 1);
  EXPECT_EQ(static_cast<int>(Requests().size()), GetParam().requests) << testing::PrintToString(RequestLines());
  EXPECT_EQ(CountRequests(std::string("GET ") + GetParam().path), GetParam().requests);
  EXPECT_TRUE(ShowsLoopError(ShownText())) << ShownText();
}

// Each entry event waits for the message loop: the pump that showed the
// card returns first, and the card's own node tree is built but not shown.
TEST_F(AutomaticNavigationTest, EntryEventRunsAfterThePumpReturns) {
  const int ended = host_->Count("LoadEnded");
  host_->OpenUrl(Wide(UrlOf("/tasks/chain.wml#c20")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return FindNode("p20") != nullptr; }, kChainWait));
  // Card 20 waits for its entry event: nothing of it was shown yet.
  EXPECT_TRUE(host_->AnyTimerRunning());
  EXPECT_EQ(host_->Count("LoadEnded"), ended);
  ASSERT_TRUE(WaitForLoadEnded(ended, kChainWait));
  EXPECT_NE(FindNode("p21"), nullptr);
  EXPECT_EQ(CurrentUrl(), UrlOf("/tasks/chain.wml#c21"));
}

// As many automatic navigations in a row as the bound allows reach their
// card; one more is stopped.
TEST_F(AutomaticNavigationTest, ChainIsBoundedAtTheLimit) {
  ASSERT_TRUE(Load("/tasks/chain.wml#c1"));
  ASSERT_TRUE(PumpUntil([&] { return FindNode("p21") != nullptr; }, kChainWait)) << ShownText();
  EXPECT_EQ(host_->Count("LoadFailed"), 0);

  // The user's own navigation (a jump to the deck's first card) starts a
  // new chain, which is one longer.
  ASSERT_TRUE(Load("/tasks/chain.wml"));
  ASSERT_TRUE(PumpUntil([&] { return ShowsLoopError(ShownText()); }, kChainWait)) << ShownText();
  EXPECT_EQ(FindNode("p21"), nullptr);
  EXPECT_EQ(CountRequests("GET /tasks/chain.wml"), 1);
}

TEST_F(AutomaticNavigationTest, ScriptThatGoesOnToItselfIsStopped) {
  ASSERT_TRUE(Load("/tasks/script.wml"));
  ASSERT_TRUE(Activate("hop"));
  ASSERT_TRUE(PumpUntil([&] { return ShowsLoopError(ShownText()); }, kChainWait))
      << ShownText() << "\n" << testing::PrintToString(RequestLines());
  PumpFor(500);
  // The user's choice and then each of the script's own goes.
  EXPECT_EQ(CountRequests("GET /tasks/tasks.wmls"), 1 + BrowserController::kMaxAutomaticNavigations)
      << testing::PrintToString(RequestLines());
}

// Following a link of the error page is the user's: the page gets its full
// chain again.
TEST_F(AutomaticNavigationTest, ErrorPageLinkTriesAgain) {
  ASSERT_TRUE(Load("/tasks/own-address.wml"));
  ASSERT_TRUE(PumpUntil([&] { return ShowsLoopError(ShownText()); }, kChainWait)) << ShownText();
  host_->OpenUrl(Wide(UrlOf("/tasks/own-address.wml")), true, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("LoadFailed") == 2; }, kChainWait));
  EXPECT_EQ(CountRequests("GET /tasks/own-address.wml"), 2 * (1 + BrowserController::kMaxAutomaticNavigations));
}

}  // namespace
