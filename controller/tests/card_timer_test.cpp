// Card timers, meta refresh and the intrinsic entry events of real decks
// and pages: what fires, when, and what cancels it.
#include "controller/tests/task_test_support.h"

#include "markup/tree/element.h"
#include "testing/case_names.h"

namespace {

using CardTimerTest = TaskTest;

TEST_F(CardTimerTest, OntimerOpensItsAddressWhenTheTimerRuns) {
  ASSERT_TRUE(Load("/tasks/timer.wml"));
  EXPECT_TRUE(host_->AnyTimerRunning());
  // The load ended with a timer pending.
  ASSERT_NE(host_->Last("LoadEnded"), nullptr);
  EXPECT_TRUE(host_->Last("LoadEnded")->flag);
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml", 3000));
  // The timer is one-shot: PageTimer::OnTimer stops it before running its task, and two.wml arms
  // no new one.
  EXPECT_FALSE(host_->AnyTimerRunning());
}

TEST_F(CardTimerTest, FollowingALinkCancelsTheTimer) {
  ASSERT_TRUE(Load("/tasks/slow-timer.wml"));
  ASSERT_TRUE(host_->AnyTimerRunning());
  ASSERT_TRUE(Activate("away"));
  // Checked before the new document is awaited: choosing the link must itself stop the timer, not
  // the arrival of one.wml.
  EXPECT_FALSE(host_->AnyTimerRunning());
  ASSERT_TRUE(WaitForDocument("/tasks/one.wml"));
  // Keeps the message loop going after the link's page is there, so that a timer still armed could
  // fire and its request would be counted.
  PumpFor(2000);
  EXPECT_EQ(CountRequests("GET /tasks/two.wml"), 0);
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/one.wml"));
}

TEST_F(CardTimerTest, TimerValueMayComeFromAVariable) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  // Set while one.wml is shown, so the value has to outlive the load of the next deck. WML counts
  // timer values in tenths of a second: "3" is 300 ms, well within the wait of 3000 ms.
  SetVariable("delay", "3");
  ASSERT_TRUE(Load("/tasks/var-timer.wml"));
  EXPECT_TRUE(host_->AnyTimerRunning());
  EXPECT_TRUE(WaitForDocument("/tasks/two.wml", 3000));
}

TEST_F(CardTimerTest, TimerThatCountsNothingStartsNothing) {
  // A zero value, a missing value, and a variable that is not set.
  for (const char* deck : {"/tasks/zero-timer.wml", "/tasks/bare-timer.wml", "/tasks/var-timer.wml"}) {
    // var-timer.wml is the deck that arms a timer in the test above; here its variable has not
    // been set, so the value comes out empty.
    ASSERT_TRUE(Load(deck)) << deck;
    EXPECT_FALSE(host_->AnyTimerRunning()) << deck;
    ASSERT_NE(host_->Last("LoadEnded"), nullptr);
    EXPECT_FALSE(host_->Last("LoadEnded")->flag) << deck;
  }
  PumpFor(500);
  EXPECT_EQ(CountRequests("GET /tasks/two.wml"), 0);
}

TEST_F(CardTimerTest, OntimerEventElementRunsItsTask) {
  ASSERT_TRUE(Load("/tasks/onevent-timer.wml"));
  ASSERT_TRUE(WaitForDocument("/tasks/one.wml", 3000));
  // Read after one.wml has replaced the deck, so it also shows that the variable set by the task
  // is kept across the navigation.
  EXPECT_EQ(Variable("fired"), "yes");
}

TEST_F(CardTimerTest, MetaRefreshOpensTheQuotedRelativeAddressAfterItsSeconds) {
  ASSERT_TRUE(Load("/tasks/meta-refresh.xhtml"));
  EXPECT_TRUE(host_->AnyTimerRunning());
  ASSERT_TRUE(WaitForDocument("/tasks/target.xhtml", 4000));
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{"GET /tasks/meta-refresh.xhtml", "GET /tasks/target.xhtml"}));
}

TEST_F(CardTimerTest, MetaRefreshWithoutAddressReloadsThePageEachTime) {
  ASSERT_TRUE(Load("/tasks/meta-reload.xhtml"));
  // Three requests are the first load and two reloads. Since a PageTimer fires once per Start, the
  // second reload proves that the reloaded page armed its timer again.
  ASSERT_TRUE(PumpUntil([] { return CountRequests("GET /tasks/meta-reload.xhtml") >= 3; }, 5000));
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/meta-reload.xhtml"));
}

TEST_F(CardTimerTest, MetaRefreshContentWithoutANumberCountsAsNoDelay) {
  ASSERT_TRUE(Load("/tasks/meta-at-once.xhtml"));
  EXPECT_TRUE(WaitForDocument("/tasks/target.xhtml"));
}

TEST_F(CardTimerTest, MetaElementWithoutContentArmsNothing) {
  ASSERT_TRUE(Load("/tasks/meta-none.xhtml"));
  // A missing content attribute differs from content without a number, which the test above takes
  // as a delay of zero.
  EXPECT_FALSE(host_->AnyTimerRunning());
}

TEST_F(CardTimerTest, TheTwoTimersAreIndependent) {
  PageTimer first(*host_);
  PageTimer second(*host_);
  // Both timers sit on the same host window and are told apart by their identifiers, the objects'
  // addresses. The delay of ten seconds keeps either from firing during the checks, and the
  // destructors stop what still runs.
  first.Start(10000, 0);
  second.Start(10000, 3);
  EXPECT_TRUE(first.IsRunning());
  EXPECT_TRUE(second.IsRunning());
  first.Stop();
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(second.IsRunning());
}

TEST_F(CardTimerTest, EnteringForwardRunsTheEntryEvent) {
  // As an attribute and as an onevent element with a setvar.
  ASSERT_TRUE(Load("/tasks/forward.wml"));
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  ASSERT_TRUE(Load("/tasks/forward-task.wml"));
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  // The value comes from the setvar in the second deck's entry task, so it tells that task apart
  // from the plain attribute of the first deck.
  EXPECT_EQ(Variable("entered"), "forward");
}

TEST_F(CardTimerTest, ComingBackRunsTheBackwardEventOnly) {
  ASSERT_TRUE(Load("/tasks/backward.wml"));
  ASSERT_TRUE(Load("/tasks/one.wml"));
  ASSERT_TRUE(host_->Back());
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  // The first visit to backward.wml is followed by one.wml, not two.wml: entering forward left the
  // event alone. Going back asks the server for the deck again, and then its event opens two.wml.
  EXPECT_EQ(RequestLines(), (std::vector<std::string>{"GET /tasks/backward.wml", "GET /tasks/one.wml",
                                                      "GET /tasks/backward.wml", "GET /tasks/two.wml"}));
}

struct MetaCase {
  const char* content;  // null: no content attribute
  const char* url;
};

class MetaRefreshUrlTest : public testing::TestWithParam<MetaCase> {};

// The "url=" is matched in any case and may follow a second semicolon. One pair of enclosing
// quotes is removed and quotes inside stay, so 'a'b' gives a'b. Content without a semicolon, such
// as "5", has no address.
INSTANTIATE_TEST_SUITE_P(Contents, MetaRefreshUrlTest,
                         testing::Values(MetaCase{nullptr, ""}, MetaCase{"5", ""}, MetaCase{"", ""},
                                         MetaCase{"5; url=next.html", "next.html"},
                                         MetaCase{"5;URL='next.html'", "next.html"},
                                         MetaCase{"5; Url='a'b'", "a'b"},
                                         // One quote alone stays.
                                         MetaCase{"0;url='", "'"},
                                         // Without "url=" the whole rest, leading blank included.
                                         MetaCase{"3; next.html", " next.html"},
                                         MetaCase{"3;a;url=x", "x"}),
                         [](const auto& info) { return CaseName(info.param.content); });

TEST_P(MetaRefreshUrlTest, ReadsTheAddressAfterTheSemicolon) {
  const std::unique_ptr<Element> meta = CreateElement(ElemMeta, nullptr);
  // A null content leaves the attribute off the element, which keeps that case distinct from the
  // one with an empty string.
  if (GetParam().content != nullptr) {
    ASSERT_TRUE(meta->SetAttribute("content", GetParam().content));
  }
  EXPECT_EQ(MetaRefreshUrl(meta.get()), GetParam().url);
}

}  // namespace
