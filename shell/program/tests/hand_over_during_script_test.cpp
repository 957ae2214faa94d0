// A page's script waits in its alert, headless, and a second start on the
// same device hands an address over meanwhile (the only way to ask for an
// address while a script's dialog is up): once the alert is closed, the
// handed page shows, whether the script asked to go elsewhere before its
// alert or after it, and a script that would ask again ends. Stop in the
// alert stops the handed page too: the page that ran the script stays as it
// was. Without a hand-over the script's own go still leads where it says.
// Both the page shown and what the peer was asked for are checked.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/fixtures_site.h"
#include "shell/program/tests/hand_over_run.h"
#include "shell/program/tests/program_dialogs.h"
#include "testing/case_names.h"
#include "testing/program_folder.h"

namespace {

using program_dialogs::Link;
using program_dialogs::Steps;

constexpr const char* kStart = "/script-orders.wml";
constexpr const char* kHanded = "/links.wml";
// The start page's links: a script that goes on after its alert, one that
// asks to go before it, and one that alerts again and again.
constexpr int kGoAfter = 0;
constexpr int kGoBefore = 1;
constexpr int kNag = 2;
constexpr RECT kWholeScreen{0, 0, 240, 320};

// What shows once the alert went.
enum class Shown {
  kAnswer,  // the page the script goes to
  kHanded,
  // The start page as it was, its left soft key and its focused link
  // included: nothing came for Back to return to.
  kStartAsItWas,
};

struct ScriptCase {
  const char* name;
  int link;           // the start page's link that runs the script
  bool handOver;      // whether kHanded is handed over while the alert is up
  const char* close;  // the key pressed in the alert
  Shown shown;
  std::vector<std::string> requests;  // after the start page and the script
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

const ScriptCase kCases[] = {
    {"go_after_the_alert", kGoAfter, false, "BACK", Shown::kAnswer, {"GET /answer.wml?alerted"}},
    {"go_before_the_alert", kGoBefore, false, "BACK", Shown::kAnswer, {"GET /answer.wml?early"}},
    {"hand_over_then_go", kGoAfter, true, "BACK", Shown::kHanded, {"GET /links.wml"}},
    {"go_then_hand_over", kGoBefore, true, "BACK", Shown::kHanded, {"GET /links.wml"}},
    {"hand_over_ends_a_script_that_asks_again", kNag, true, "BACK", Shown::kHanded, {"GET /links.wml"}},
    {"stop_after_a_hand_over", kGoAfter, true, "SOFT1", Shown::kStartAsItWas, {}},
    {"stop_drops_the_scripts_go", kGoBefore, false, "SOFT1", Shown::kStartAsItWas, {}},
};

class HandOverDuringScriptTest : public FixturesSite<testing::TestWithParam<ScriptCase>> {
 protected:
  std::string Shot(const std::string& name) const { return m_folder.File(name + ".png"); }

  ProgramFolder m_folder;
};

INSTANTIATE_TEST_SUITE_P(Orders, HandOverDuringScriptTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return CaseName(info.param.name); });

TEST_P(HandOverDuringScriptTest, ShowsTheLastPageTheUserAskedFor) {
  const ScriptCase& c = GetParam();
  // The page as the browser shows it when it opens it itself.
  const bool start = c.shown == Shown::kStartAsItWas;
  const std::string shows = start ? kStart : c.shown == Shown::kHanded ? kHanded : "/answer.wml";
  const std::vector<std::string> focus = start ? Link(c.link) : std::vector<std::string>{};
  ASSERT_EQ(hand_over::TakeReference(Url(shows), focus, Shot("reference")), 0);
  ForgetRequests();

  const hand_over::Result run = hand_over::Run(
      Url(kStart), Steps({{"settle"}, Link(c.link), program_dialogs::kFollow}), {Shot("alert"), Shot("waited")},
      {std::string("key ") + c.close, "settle", "wait 1000", "settle", "snapshot " + Shot("closed"), "quit"},
      c.handOver ? Url(kHanded) : std::string());

  ASSERT_TRUE(hand_over::WentWell(run, c.handOver));
  EXPECT_TRUE(program_dialogs::SameScreen(Shot("waited"), Shot("alert"), {})) << "the alert is no longer in front";
  EXPECT_TRUE(hand_over::SameShots(Shot("closed"), Shot("reference"), start ? kWholeScreen : hand_over::kAboveBar))
      << "the page shown once the alert went is not " << shows;
  EXPECT_EQ(RequestLines(),
            Steps({{"GET /script-orders.wml", c.link == kNag ? "GET /script.wmls" : "GET /dialogs.wmls"}, c.requests}));
}

}  // namespace
