// A site asks for a user name and a password (it answers 401 with a Basic
// challenge) and, while the authentication dialog is open, a second start
// on the same device hands another site's address over, headless. What is
// typed in the dialog goes only to the site that asked, with the retry that
// OK makes, and never to the handed site; the handed page is what shows
// once the dialog is answered, by OK or by Cancel, and its links lead where
// they say. Without a hand-over OK shows the page that asked, and Cancel
// leaves the page it was asked from, whose links still lead where they say.
// The screen and the requests each site got are both checked.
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

constexpr const char* kOk = "ENTER";
constexpr const char* kCancel = "BACK";
const std::string kLogin = "GET /auth?path=/dir/secret.wml";
// The Authorization the sites answer 401 until they get: user "user", password "secret".
const std::string kCredentials = " Basic dXNlcjpzZWNyZXQ=";

// What shows once the dialog is answered.
enum class Shown {
  kSecret,  // the page behind the login
  kHanded,  // then its link is followed
  kStart,   // the page the login was asked from, its link still focused; then its other link is followed
};

struct LoginCase {
  const char* name;
  bool handOver;
  const char* answer;  // the key pressed in the dialog
  Shown shown;
  // What each site got, from the start page on.
  std::vector<std::string> asking;
  std::vector<std::string> handed;
};

void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

const LoginCase kCases[] = {
    {"ok", false, kOk, Shown::kSecret, {"GET /dir/start.wml", kLogin, kLogin + kCredentials}, {}},
    {"cancel", false, kCancel, Shown::kStart, {"GET /dir/start.wml", kLogin, "GET /dir/next.wml"}, {}},
    {"hand_over_then_ok",
     true,
     kOk,
     Shown::kHanded,
     {"GET /dir/start.wml", kLogin, kLogin + kCredentials},
     {"GET /dir/handed.wml", "GET /dir/next.wml"}},
    {"hand_over_then_cancel",
     true,
     kCancel,
     Shown::kHanded,
     {"GET /dir/start.wml", kLogin},
     {"GET /dir/handed.wml", "GET /dir/next.wml"}},
};

class HandOverOverLoginTest : public testing::TestWithParam<LoginCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_asking.Serving());
    ASSERT_TRUE(m_handed.Serving());
    const std::string next = "<a href=\"next.wml\">Next</a>";
    m_asking.Write("dir/start.wml", WmlDeck("Start", "<a href=\"/auth?path=/dir/secret.wml\">Log in</a><br/>" + next));
    m_asking.Write("dir/secret.wml", WmlDeck("Secret", "Behind the login"));
    m_asking.Write("dir/next.wml", WmlDeck("Next", "Next"));
    m_handed.Write("dir/handed.wml", WmlDeck("Handed", next));
    m_handed.Write("dir/next.wml", WmlDeck("Next", "Next"));
  }

  std::string Shot(const std::string& name) const { return m_folder.File(name + ".png"); }

  ProgramFolder m_folder;
  TestSite m_asking;
  TestSite m_handed;
};

INSTANTIATE_TEST_SUITE_P(Answers, HandOverOverLoginTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LoginCase>& info) { return CaseName(info.param.name); });

TEST_P(HandOverOverLoginTest, SendsTheCredentialsOnlyWhereTheyWereAskedFor) {
  const LoginCase& c = GetParam();
  const std::vector<std::string> focusLink{"key DOWN", "settle"};
  const std::vector<std::string> follow{"key DOWN", "settle", "key ENTER", "settle"};
  // The page as the browser shows it when it opens it itself.
  const std::string shows = c.shown == Shown::kSecret   ? m_asking.Url("/dir/secret.wml")
                            : c.shown == Shown::kHanded ? m_handed.Url("/dir/handed.wml")
                                                        : m_asking.Url("/dir/start.wml");
  ASSERT_EQ(hand_over::TakeReference(shows, c.shown == Shown::kStart ? focusLink : std::vector<std::string>{},
                                     Shot("reference")),
            0);
  const std::size_t askingBefore = m_asking.Requests().size();
  const std::size_t handedBefore = m_handed.Requests().size();

  const hand_over::Result run = hand_over::Run(
      m_asking.Url("/dir/start.wml"),
      Steps({{"settle"}, focusLink, {"key ENTER", "settle", "text user", "key DOWN", "text secret"}}),
      {Shot("dialog"), Shot("waited")},
      Steps({{std::string("key ") + c.answer, "settle", "wait 1000", "settle", "snapshot " + Shot("closed")},
             c.shown == Shown::kSecret ? std::vector<std::string>{} : follow,
             {"quit"}}),
      c.handOver ? m_handed.Url("/dir/handed.wml") : std::string());

  ASSERT_TRUE(hand_over::WentWell(run, c.handOver));
  EXPECT_TRUE(program_dialogs::SameScreen(Shot("waited"), Shot("dialog"), {})) << "the dialog is no longer in front";
  EXPECT_EQ(m_asking.RequestsFrom(askingBefore), c.asking);
  EXPECT_EQ(m_handed.RequestsFrom(handedBefore), c.handed);
  EXPECT_TRUE(hand_over::SameShots(Shot("closed"), Shot("reference")))
      << "the page shown once the dialog was answered is not " << shows;
}

}  // namespace
