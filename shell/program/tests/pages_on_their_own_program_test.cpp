// Decks that act without a key, against the logging peer: cards that
// follow each other on timers under a second run on as long as the deck
// says, asking the server nothing more; a call that a card's entry event
// asks for and the user declines leaves the card shown, as if it had none.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"
#include "testing/scoped_env.h"
#include "testing/snapshot_pixels.h"

namespace {

std::string Deck(const std::string& cards) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml>" +
         cards + "</wml>\n";
}

// A card shown for three tenths of a second before the next.
std::string Slide(int n, int next) {
  const std::string id = std::to_string(n);
  return "<card id=\"c" + id + "\" title=\"Slide " + id + "\" ontimer=\"#c" + std::to_string(next) +
         "\"><timer value=\"3\"/><p>Slide number " + id + "</p></card>";
}

TEST(PagesOnTheirOwnProgramTest, SlideshowOnSubSecondTimersRunsOnWithOneRequest) {
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write("slides.wml", Deck(Slide(1, 2) + Slide(2, 3) + Slide(3, 1)));
  // Well past the twenty automatic navigations after which a chain of them ends.
  std::vector<std::string> steps{"wait 15000"};
  std::vector<std::string> shots;
  for (int i = 0; i < 6; ++i) {
    shots.push_back(site.File("slide" + std::to_string(i) + ".png"));
    steps.insert(steps.end(), {"snapshot " + shots.back(), "wait 350"});
  }
  steps.push_back("quit");
  EXPECT_EQ(RunBrowser(site.Url("/slides.wml"), steps), 0);
  // Still moving: the snapshots show more than one card (an error page stands still).
  std::set<std::string> shown;
  for (const std::string& shot : shots) shown.insert(ReadFileText(shot));
  EXPECT_GE(shown.size(), 2u) << "the slides stopped";
  EXPECT_EQ(site.RequestLines(), std::vector<std::string>{"GET /slides.wml"});
}

TEST(PagesOnTheirOwnProgramTest, DeclinedCallOfAnEntryEventLeavesTheCardShown) {
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write("call.wml", Deck("<card id=\"c\" title=\"Call\" onenterforward=\"wtai://wp/mc;0123456\"><p>Call us</p>"
                              "</card>"));
  site.Write("plain.wml", Deck("<card id=\"c\" title=\"Call\"><p>Call us</p></card>"));
  ScopedEnv env;
  env.Set("MARLIX_PHONE_HANDLER", "/bin/true");
  const std::string declined = site.File("declined.png");
  const std::string plain = site.File("plain.png");
  // The right soft key answers the phone's question with No, which the
  // entry event asks from a timer once the card is shown.
  EXPECT_EQ(RunBrowser(site.Url("/call.wml"),
                       {"settle", "wait 300", "settle", "key SOFT2", "settle", "snapshot " + declined, "quit"}),
            0);
  EXPECT_EQ(RunBrowser(site.Url("/plain.wml"), {"settle", "snapshot " + plain, "quit"}), 0);
  // The card with its soft keys as a loaded page has them, not "Opening
  // connection..." with Stop.
  platform::Picture shown, idle;
  ASSERT_TRUE(ReadSnapshot(declined, shown) && ReadSnapshot(plain, idle));
  EXPECT_TRUE(shown.pixels == idle.pixels) << "the declined call left the page loading";
}

}  // namespace
