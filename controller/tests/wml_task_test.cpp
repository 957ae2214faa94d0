// WML tasks run by activating anchors of real decks: go with setvar and
// postfields (checked at the server), prev, refresh, noop, links with
// variables and the onpick of options.
#include "controller/tests/task_test_support.h"
#include "testing/case_names.h"

namespace {

using WmlTaskTest = TaskTest;

struct GoCase {
  const char* anchor;
  const char* requestLine;  // what the server must get
  const char* body;  // "multipart": checked for its parts instead
};

class GoTaskTest : public TaskTest, public testing::WithParamInterface<GoCase> {};

INSTANTIATE_TEST_SUITE_P(
    Methods, GoTaskTest,
    // The e with acute accent is written in the deck's UTF-8.
    testing::Values(GoCase{"post", "POST /tasks/two.wml", "name=new+val&sym=a+b%26c%3dd%2f%c3%a9"},
                    GoCase{"get", "GET /tasks/two.wml?x=1&name=new+val&sym=a+b%26c%3dd%2f%c3%a9", ""},
                    // Only the exact lower-case method posts.
                    GoCase{"upper", "GET /tasks/two.wml?name=val", ""},
                    GoCase{"multipart", "POST /tasks/two.wml", "multipart"}),
    [](const testing::TestParamInfo<GoCase>& info) { return std::string(info.param.anchor); });

TEST_P(GoTaskTest, SendsThePostfieldsWithTheSetvarValuesAlreadyApplied) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  SetVariable("old", "val");
  ASSERT_TRUE(Activate(GetParam().anchor));
  ASSERT_TRUE(PumpUntil([] { return Requests().size() >= 2; }));
  const std::vector<ServerRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method + " " + requests[1].path, GetParam().requestLine);
  if (std::string_view(GetParam().body) == "multipart") {
    const std::string& body = requests[1].body;
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"name\"\r\n"
                        "Content-Type: text/plain; charset=utf-8\r\n\r\nval\r\n--"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.rfind("--\r\n"), body.size() - 4) << body;
  } else {
    EXPECT_EQ(requests[1].body, GetParam().body);
  }
}

// A go to a card of the deck shown, after the deck came as a POST answer:
// with nothing to send it shows the card without a request, so the answer
// stays; with a method "post", a postfield or no card named it asks the server.
struct CardGoCase {
  const char* anchor;
  const char* request;  // what the server gets after the POST; "" for nothing
  bool showsCard;
};

class CardGoTest : public TaskTest, public testing::WithParamInterface<CardGoCase> {};

INSTANTIATE_TEST_SUITE_P(Tasks, CardGoTest,
                         testing::Values(CardGoCase{"details", "", true}, CardGoCase{"details-get", "", true},
                                         CardGoCase{"details-post", "POST /tasks/answer.wml", true},
                                         CardGoCase{"details-field", "GET /tasks/answer.wml?f=1", false},
                                         CardGoCase{"details-deck", "GET /tasks/answer.wml", false}),
                         [](const testing::TestParamInfo<CardGoCase>& info) { return CaseName(info.param.anchor); });

TEST_P(CardGoTest, ShowsACardOfThePostAnswerWithoutAskingAgain) {
  const std::string body = "q=1";
  ASSERT_EQ(host_->OpenTypedAddress(Wide(UrlOf("/tasks/answer.wml")), Wide("application/x-www-form-urlencoded"),
                                    body.data(), static_cast<std::uint32_t>(body.size())),
            1);
  ASSERT_TRUE(WaitForDocument("/tasks/answer.wml"));
  ASSERT_TRUE(PumpUntil([&] { return FindNode("details") != nullptr; }));
  ASSERT_TRUE(Activate(GetParam().anchor));
  std::vector<std::string> expected{"POST /tasks/answer.wml"};
  if (*GetParam().request != 0) {
    expected.push_back(GetParam().request);
    ASSERT_TRUE(PumpUntil([] { return Requests().size() >= 2; }));
  }
  if (GetParam().showsCard) {
    ASSERT_TRUE(PumpUntil([&] { return FindNode("more-text") != nullptr; }));
  }
  PumpFor(300);
  EXPECT_EQ(RequestLines(), expected);
  EXPECT_EQ(FindNode("more-text") != nullptr, GetParam().showsCard);
  if (*GetParam().request == 0) {
    EXPECT_EQ(CurrentUrl(), UrlOf("/tasks/answer.wml#more"));
    EXPECT_NE(host_->GetPageSource().find("More of the answer"), std::string::npos);
  }
}

TEST_F(WmlTaskTest, SetvarOfAGoStaysAfterTheRequest) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  SetVariable("old", "val");
  ASSERT_TRUE(Activate("post"));
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  EXPECT_EQ(Variable("who"), "new val");
}

TEST_F(WmlTaskTest, GoTasksThatCannotBeSentRequestNothing) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  // Multipart with GET (with a parameter too), and an address that is empty
  // once substituted.
  for (const char* anchor : {"multipart-get", "multipart-param-get", "no-href"}) {
    ASSERT_TRUE(Activate(anchor)) << anchor;
  }
  PumpFor(300);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/go.wml"});
  // The setvar of the go without an address was still applied.
  EXPECT_EQ(Variable("kept"), "yes");
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/go.wml"));
}

TEST_F(WmlTaskTest, PrevGoesBackAfterItsSetvar) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  ASSERT_TRUE(Load("/tasks/prev.wml"));
  ASSERT_TRUE(Activate("back"));
  ASSERT_TRUE(WaitForDocument("/tasks/one.wml"));
  EXPECT_EQ(Variable("left"), "prev");
  EXPECT_TRUE(host_->CanGoForward());
}

TEST_F(WmlTaskTest, RefreshReshowsTheCardWithoutItsEntryEvent) {
  ASSERT_TRUE(Load("/tasks/refresh.wml"));
  // The entry event is itself a refresh: it ran once, then the card was shown.
  ASSERT_TRUE(PumpUntil([&] { return FindNode("again") != nullptr; }));
  EXPECT_EQ(Variable("entered"), "x");
  const int builds = host_->Count("LoadEnded");
  ASSERT_TRUE(Activate("again"));
  ASSERT_TRUE(WaitForLoadEnded(builds));
  EXPECT_EQ(Variable("v"), "2");
  EXPECT_NE(ShownText().find("Shown 2"), std::string::npos) << ShownText();
  EXPECT_EQ(Variable("entered"), "x");
  EXPECT_NE(FindNode("again"), nullptr);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/refresh.wml"});
}

TEST_F(WmlTaskTest, NoopDoesNothingAndLeavesTheTimerRunning) {
  ASSERT_TRUE(Load("/tasks/slow-timer.wml"));
  ASSERT_TRUE(host_->AnyTimerRunning());
  ASSERT_TRUE(Activate("nothing"));
  PumpFor(200);
  EXPECT_TRUE(host_->AnyTimerRunning());
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/slow-timer.wml"});
}

TEST_F(WmlTaskTest, LinkAddressesHaveTheirVariablesSubstituted) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  SetVariable("page", "two");
  ASSERT_TRUE(Activate("link"));
  EXPECT_TRUE(WaitForDocument("/tasks/two.wml"));
}

TEST_F(WmlTaskTest, OnpickAttributeWinsOverAnOnpickEvent) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  ASSERT_TRUE(Activate("pick"));
  EXPECT_TRUE(WaitForDocument("/tasks/two.wml"));
}

TEST_F(WmlTaskTest, OnpickEventRunsItsTask) {
  ASSERT_TRUE(Load("/tasks/go.wml"));
  ASSERT_TRUE(Activate("pick-event"));
  EXPECT_TRUE(WaitForDocument("/tasks/one.wml"));
}

}  // namespace
