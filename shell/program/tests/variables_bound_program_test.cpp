// Decks whose variables would grow without end, against the logging peer,
// in the program bounded in memory and time: an entry event whose setvars
// each double the last value, a script that doubles a value and stores it
// again and again, a card that repeats a long value a thousand times. The
// first two end in the message that the page's variables are full, the
// third shows what fits; each time the browser takes the user's keys and
// its quit at once, and the server is asked nothing more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/doubling_entry_event.h"
#include "shell/program/tests/test_site.h"
#include "testing/message_box_shot.h"
#include "testing/program_folder.h"

namespace {

// A card whose entry event sets v0 and then `doublings` variables, each
// twice the one before, and shows `text`.
std::string DoublingDeck(int doublings, const std::string& text) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Doubled\">" +
         DoublingEntryEvent(doublings) + text + "</card></wml>\n";
}

std::string Repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

constexpr const char* kScriptDeck =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
    "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Doubled\" "
    "onenterforward=\"double.wmls#main()\"><p>Doubled</p></card></wml>\n";
constexpr const char* kDoublingScript =
    "extern function main() {\n"
    "  var v = \"xy\";\n"
    "  for (var i = 0; i < 32; i++) {\n"
    "    v = v + v;\n"
    "    WMLBrowser.setVar(\"v\", v);\n"
    "  }\n"
    "}\n";

struct GrowthCase {
  const char* name;
  std::string deck;
  bool full;  // the message comes
  std::vector<std::string> requests;
};

void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.name; }

class VariablesBoundProgramTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(VariablesBoundProgramTest, EndsInTimeAndTakesTheKeys) {
  const GrowthCase& c = GetParam();
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write("deck.wml", c.deck);
  site.Write("double.wmls", kDoublingScript);
  const std::string shot = site.File("shot.png");
  // The entry event runs from a timer once the card is shown: a moment for it.
  EXPECT_EQ(RunBrowser(site.Url("/deck.wml"),
                       {"settle", "wait 300", "settle", "snapshot " + shot, "key ENTER", "settle", "quit"}),
            0);
  const WideString full =
      u"The page's variables would hold more text than allowed: what the page asked for was not done.";
  EXPECT_EQ(ShowsMessageBox(shot, full, u"Variables full", MB_OK | MB_ICONEXCLAMATION), c.full);
  std::vector<std::string> requests{"GET /deck.wml"};
  requests.insert(requests.end(), c.requests.begin(), c.requests.end());
  EXPECT_EQ(site.RequestLines(), requests);
}

INSTANTIATE_TEST_SUITE_P(
    Decks, VariablesBoundProgramTest,
    ::testing::Values(
        // 2 characters doubled 32 times would be 8 GB.
        GrowthCase{"SetvarsDoubling", DoublingDeck(32, "<p>Doubled</p>"), true, {}},
        GrowthCase{"ScriptDoubling", kScriptDeck, true, {"GET /double.wmls"}},
        // A value of half a million characters, within the bound, a thousand times on the card.
        GrowthCase{"LongValueRepeated", DoublingDeck(18, Repeated("<p>$(v18)</p>", 1000)), false, {}}),
    [](const testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

}  // namespace
