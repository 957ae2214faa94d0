// The questions a load asks while it waits for the user (save a download,
// send a password typed on a secure page to a plain http address after a
// 307), headless, with and without a second start that hands another site's
// address over while the question is open. The answer concerns the load
// that asked only: once the handed page was asked for, that load is over,
// so a yes sends nothing and the handed page shows, with its links leading
// where they say. A download taken leaves the page it was asked from with
// its own address. The requests each site got are checked, and the screen
// after a hand-over.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/hand_over_run.h"
#include "shell/program/tests/program_dialogs.h"
#include "shell/program/tests/test_site.h"
#include "testing/case_names.h"
#include "testing/program_folder.h"

namespace {

using program_dialogs::Steps;

// Stands for the plain site's address in the expected requests.
constexpr const char* kPlain = "{plain}";
const std::vector<std::string> kDownload{"key DOWN", "settle", "key ENTER", "settle"};
const std::vector<std::string> kLogIn{"key DOWN", "text hunter2", "key DOWN", "key ENTER", "settle"};
// The page's link to next.wml, below the one that asked.
const std::vector<std::string> kFollowNext{"key DOWN", "settle", "key ENTER", "settle"};
const std::string kSaveRequest = "GET /download/file.bin?type=application/octet-stream&file=dir/get.wml";
const std::string kPostRequest = "POST /redirect?status=307&to={plain}/in pw=hunter2";

// The same question in front: its caption and what it says. The handed
// page may load behind it, and the soft keys below are the page's.
bool SameQuestion(const std::string& a, const std::string& b) {
  // The caption, and a part of the screen that both questions cover.
  return hand_over::SameShots(a, b, {0, 0, 240, 24}) && hand_over::SameShots(a, b, {16, 100, 224, 200});
}

struct QuestionCase {
  const char* name;
  bool securePage;  // the page is on the secure site, else on the plain one
  const char* page;
  const std::vector<std::string>* ask;
  const char* answer;  // the key that answers the question
  bool handOver;
  bool followNext;
  // What each site got, from the page on.
  std::vector<std::string> secure;
  std::vector<std::string> plain;
  std::vector<std::string> handed;
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

const QuestionCase kCases[] = {
    {"download_closed",
     false,
     "/dir/get.wml",
     &kDownload,
     "BACK",
     false,
     true,
     {},
     {"GET /dir/get.wml", kSaveRequest, "GET /dir/next.wml"},
     {}},
    {"hand_over_while_downloading",
     false,
     "/dir/get.wml",
     &kDownload,
     "BACK",
     true,
     true,
     {},
     {"GET /dir/get.wml", kSaveRequest},
     {"GET /dir/handed.wml", "GET /dir/next.wml"}},
    {"password_sent_in_clear",
     true,
     "/dir/login.xhtml",
     &kLogIn,
     "SOFT1",
     false,
     false,
     {"GET /dir/login.xhtml", kPostRequest},
     {"POST /in pw=hunter2"},
     {}},
    {"hand_over_while_asked_about_the_password",
     true,
     "/dir/login.xhtml",
     &kLogIn,
     "SOFT1",
     true,
     true,
     {"GET /dir/login.xhtml", kPostRequest},
     {},
     {"GET /dir/handed.wml", "GET /dir/next.wml"}},
};

class HandOverOverLoadQuestionTest : public testing::TestWithParam<QuestionCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_secure.Serving());
    ASSERT_TRUE(m_plain.Serving());
    ASSERT_TRUE(m_handed.Serving());
    const std::string next = "<a href=\"next.wml\">Next</a>";
    m_plain.Write("dir/get.wml", WmlDeck("Get", "<a href=\"/download/file.bin?type=application/octet-stream&amp;"
                                              "file=dir/get.wml\">Save</a><br/>" +
                                                  next));
    m_secure.Write("dir/login.xhtml",
                   "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Login</title>"
                   "</head><body><form method=\"post\" action=\"/redirect?status=307&amp;to=" +
                       m_plain.Url("/in") +
                       "\"><p><input type=\"password\" name=\"pw\"/><input type=\"submit\" value=\"Log in\"/>"
                       "</p></form></body></html>\n");
    m_secure.Write("dir/next.wml", WmlDeck("Next", "Next"));
    m_plain.Write("dir/next.wml", WmlDeck("Next", "Next"));
    m_handed.Write("dir/handed.wml", WmlDeck("Handed", next));
    m_handed.Write("dir/next.wml", WmlDeck("Next", "Next"));
  }

  std::string Shot(const std::string& name) const { return m_folder.File(name + ".png"); }

  std::vector<std::string> Expected(std::vector<std::string> lines) const {
    const std::string plain = m_plain.Url("");
    for (std::string& line : lines) {
      const std::size_t at = line.find(kPlain);
      if (at != std::string::npos) line.replace(at, std::string(kPlain).size(), plain);
    }
    return lines;
  }

  ProgramFolder m_folder;
  TestSite m_secure{true};
  TestSite m_plain;
  TestSite m_handed;
};

INSTANTIATE_TEST_SUITE_P(Questions, HandOverOverLoadQuestionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<QuestionCase>& info) { return CaseName(info.param.name); });

TEST_P(HandOverOverLoadQuestionTest, AppliesTheAnswerOnlyToTheLoadThatAsked) {
  const QuestionCase& c = GetParam();
  const std::string handed = m_handed.Url("/dir/handed.wml");
  if (c.handOver) {
    ASSERT_EQ(hand_over::TakeReference(handed, {}, Shot("reference")), 0);
  }
  const std::size_t handedBefore = m_handed.Requests().size();

  // The test's certificate authority is not the system's: Enter trusts the
  // secure site for this run.
  const std::vector<std::string> trust = c.securePage ? std::vector<std::string>{"key ENTER", "settle"}
                                                  : std::vector<std::string>{};
  const hand_over::Result run = hand_over::Run(
      (c.securePage ? m_secure : m_plain).Url(c.page), Steps({{"settle"}, trust, *c.ask}), {Shot("asked"), Shot("waited")},
      Steps({{std::string("key ") + c.answer, "settle", "wait 1000", "settle", "snapshot " + Shot("answered")},
             c.followNext ? kFollowNext : std::vector<std::string>{},
             {"quit"}}),
      c.handOver ? handed : std::string());

  ASSERT_TRUE(hand_over::WentWell(run, c.handOver));
  EXPECT_TRUE(SameQuestion(Shot("waited"), Shot("asked"))) << "the question is no longer in front";
  EXPECT_EQ(m_secure.RequestsFrom(0), Expected(c.secure));
  EXPECT_EQ(m_plain.RequestsFrom(0), Expected(c.plain));
  EXPECT_EQ(m_handed.RequestsFrom(handedBefore), c.handed);
  if (c.handOver) {
    EXPECT_TRUE(hand_over::SameShots(Shot("answered"), Shot("reference")))
        << "the handed page does not show once the question was answered";
  }
}

}  // namespace
