// What a headless script's `settle` waits for, against the logging peer: a
// tapped link opens half a second after the tap, and the settle after the tap
// ends once the link's page is shown, as that page shows when opened by
// itself; a card's timer is the card's own, not work of the script's steps,
// and settle does not wait ten minutes for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/hand_over_run.h"
#include "shell/program/tests/test_site.h"
#include "testing/browser_program.h"
#include "testing/program_folder.h"

namespace {

// The middle of the first line of a page, below the title bar.
constexpr const char* kTapFirstLine = "tap 20 35";

class SettleProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_site.Serving());
    m_site.Write("links.wml", WmlDeck("Links", "<a href=\"answer.wml\">Answer</a>"));
    m_site.Write("answer.wml", WmlDeck("Answer", "Answered"));
  }

  ProgramFolder m_folder;
  TestSite m_site;
};

TEST_F(SettleProgramTest, TheSettleAfterATapOnALinkEndsOnTheLinkedPage) {
  const std::string tapped = m_site.File("tapped.png"), reference = m_site.File("reference.png");
  ASSERT_EQ(RunBrowser(m_site.Url("/links.wml"), {"settle", kTapFirstLine, "settle", "snapshot " + tapped, "quit"}), 0);
  EXPECT_EQ(m_site.RequestLines(), (std::vector<std::string>{"GET /links.wml", "GET /answer.wml"}));
  ASSERT_EQ(hand_over::TakeReference(m_site.Url("/answer.wml"), {}, reference), 0);
  // Above the soft keys, whose left one is Back after the tap.
  EXPECT_TRUE(hand_over::SameShots(tapped, reference)) << "the snapshot after the settle is not the linked page";
}

TEST_F(SettleProgramTest, ACardTimerOfTenMinutesIsNotWaitedFor) {
  m_site.Write("timed.wml",
               "<?xml version=\"1.0\"?>\n<wml><card id=\"c\" title=\"Timed\" ontimer=\"answer.wml\">"
               "<timer value=\"6000\"/><p>Waiting</p></card></wml>\n");
  std::string errors;
  EXPECT_EQ(
      RunCommand(BrowserProgram::Bounded(kBrowserRunLimit, {MARLIX_PROGRAM, "--headless", "--input=settle 30000;quit",
                                                            m_site.Url("/timed.wml")}),
                 "", nullptr, &errors),
      0);
  EXPECT_EQ(errors, "") << "the settle ran out";
  EXPECT_EQ(m_site.RequestLines(), std::vector<std::string>{"GET /timed.wml"});
}

}  // namespace
