// A card whose entry event asks for what the browser refuses with a message
// (a go whose postfields would make its address longer than any the
// browser opens, or whose address is so long itself) is shown once the
// message is answered, as a card whose entry event does nothing is: before,
// the go that sent nothing still counted as a page to come, and "Opening
// connection..." stayed on the screen with Stop for good.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/hand_over_run.h"
#include "shell/program/tests/pattern_text.h"
#include "shell/program/tests/test_site.h"

namespace {

struct RefusedCase {
  const char* name;
  std::string go;  // the entry event's task
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const RefusedCase kCases[] = {
    {"QueryPastTheLongestAddress", "<go href=\"/next.wml\"><postfield name=\"a\" value=\"" + Pattern(5000) + "\"/></go>"},
    {"AddressPastTheLongestAddress", "<go href=\"/next.wml?a=" + Pattern(5000) + "\"/>"},
};

std::string Deck(const std::string& entry) {
  return "<?xml version=\"1.0\"?>\n<wml><card id=\"c\" title=\"Entry\">" + entry + "<p>Entered</p></card></wml>\n";
}

class RefusedEntryTaskProgramTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedEntryTaskProgramTest, ShowsTheCardOnceTheMessageIsAnswered) {
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write("entry.wml", Deck("<onevent type=\"onenterforward\">" + GetParam().go + "</onevent>"));
  site.Write("plain.wml", Deck(""));
  const std::string shot = site.File("shot.png"), reference = site.File("reference.png");
  // The message, then its OK.
  EXPECT_EQ(RunBrowser(site.Url("/entry.wml"), {"settle", "key SOFT1", "settle", "snapshot " + shot, "quit"}), 0);
  ASSERT_EQ(hand_over::TakeReference(site.Url("/plain.wml"), {}, reference), 0);
  EXPECT_TRUE(hand_over::SameShots(shot, reference, RECT{0, 0, 240, 320})) << "the card is not shown";
  EXPECT_EQ(site.RequestLines(), (std::vector<std::string>{"GET /entry.wml", "GET /plain.wml"}));
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedEntryTaskProgramTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
