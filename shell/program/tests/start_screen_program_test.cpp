// What the screen shows once the browser has dealt with its start address
// or home page: the page that says a connection is being opened stands
// only while a page may come. An address that leaves the browser (mail, a
// telephony function other than dialling, a stream nothing takes) and a
// script that goes nowhere or does not compile leave the start page, soft
// keys and all, as a start without any address shows it; a compiled unit
// reached through a redirect runs the function its fragment names (the
// Location's, else the address's own, which the redirect keeps), a go to a
// relative address there leads from the unit, and a unit whose address
// names none says so.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/picture.h"
#include "shell/program/tests/test_site.h"
#include "testing/message_box_shot.h"
#include "testing/program_folder.h"
#include "testing/scoped_env.h"
#include "testing/snapshot_pixels.h"

namespace {

// The start page, as a start without an address shows it, or the deck the unit's function goes to.
enum class Shown { kStartPage, kRanDeck };

struct Message {
  const char16_t* text;
  const char16_t* caption;
  UINT type;
};

constexpr Message kNoStreamHandler{u"Cannot find any application to handle stream media.", u"Error",
                                   MB_ICONEXCLAMATION};
constexpr Message kNoFunction{u"The script was not run: its address names no function.", u"Alert", MB_OK};

struct StartCase {
  const char* name;
  const char* address;     // the start address, a path of the site when it begins with "/"; "" for none
  const char* home;        // the home page; none: not set
  bool says;               // the start says something first, closed with Enter
  const Message* message;  // what it says in a message box, when that is checked
  Shown shown;
  std::vector<std::string> requests;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

const StartCase kCases[] = {
    {"MailAddress", "mailto:someone@example.com", nullptr, false, nullptr, Shown::kStartPage, {}},
    {"MailHomePage", "", "mailto:someone@example.com", false, nullptr, Shown::kStartPage, {}},
    {"TelephonyOtherThanDialling", "wtai://wp/sd;0123456", nullptr, false, nullptr, Shown::kStartPage, {}},
    {"StreamNothingTakes", "rtsp://127.0.0.1/clip", nullptr, true, &kNoStreamHandler, Shown::kStartPage, {}},
    {"ScriptThatGoesNowhere", "/u.wmlsc#stay()", nullptr, false, nullptr, Shown::kStartPage, {"GET /u.wmlsc"}},
    // The compiler's message is the script alert dialog of the shell.
    {"ScriptThatDoesNotCompile", "/bad.wmls#go()", nullptr, true, nullptr, Shown::kStartPage, {"GET /bad.wmls"}},
    {"RedirectToTheFunction",
     "/redirect?to=/u.wmlsc%23go()",
     nullptr,
     false,
     nullptr,
     Shown::kRanDeck,
     {"GET /redirect?to=/u.wmlsc%23go()", "GET /u.wmlsc", "GET /ran.wml"}},
    {"RedirectKeepsTheAddressFragment",
     "/redirect?to=/u.wmlsc#go()",
     nullptr,
     false,
     nullptr,
     Shown::kRanDeck,
     {"GET /redirect?to=/u.wmlsc", "GET /u.wmlsc", "GET /ran.wml"}},
    {"UnitWithoutFunction", "/u.wmlsc", nullptr, true, &kNoFunction, Shown::kStartPage, {"GET /u.wmlsc"}},
    // The page shown has no address: a relative one is the unit's.
    {"RedirectToARelativeGo",
     "/redirect?to=/u.wmlsc%23goOn()",
     nullptr,
     false,
     nullptr,
     Shown::kRanDeck,
     {"GET /redirect?to=/u.wmlsc%23goOn()", "GET /u.wmlsc", "GET /ran.wml"}},
};

// The whole screen: the page, its title and the soft keys (Stop while a load runs).
std::vector<std::uint32_t> Screen(const std::string& shot) {
  platform::Picture picture;
  return ReadSnapshot(shot, picture) ? picture.pixels : std::vector<std::uint32_t>();
}

class StartScreenProgramTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartScreenProgramTest, ShowsWhatIsTrueOnceNothingMoreLoads) {
  const StartCase& c = GetParam();
  ProgramFolder folder;
  ScopedEnv env;
  env.Set("MARLIX_OPEN_HANDLER", std::nullopt);
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.WriteCompiledScript("u.wmlsc", "extern function go() {\n  WMLBrowser.go(\"" + site.Url("/ran.wml") +
                                          "\");\n}\nextern function goOn() {\n  WMLBrowser.go(\"ran.wml\");\n}\n"
                                          "extern function stay() {\n}\n");
  site.Write("bad.wmls", "extern function go() {\n  WMLBrowser.go(\n}\n");
  site.Write("ran.wml", WmlDeck("Ran", "Ran"));

  const std::string expected = site.File("expected.png");
  const std::string reference = c.shown == Shown::kRanDeck ? site.Url("/ran.wml") : "";
  ASSERT_EQ(RunBrowser(reference, {"settle", "snapshot " + expected, "quit"}), 0);
  const std::size_t referenceRequests = site.RequestLines().size();

  if (c.home != nullptr) {
    ASSERT_EQ(RunCommand({MX_SETTING, "--root=" + folder.File("device"), "user/homepage_http", c.home}), 0);
  }
  const std::string said = site.File("said.png");
  const std::string shot = site.File("shown.png");
  std::vector<std::string> steps{"settle"};
  if (c.says) steps.insert(steps.end(), {"snapshot " + said, "key ENTER", "settle"});
  steps.insert(steps.end(), {"snapshot " + shot, "quit"});
  const std::string address = c.address[0] == '/' ? site.Url(c.address) : c.address;
  EXPECT_EQ(RunBrowser(address, steps), 0);

  if (c.message != nullptr) {
    EXPECT_TRUE(ShowsMessageBox(said, c.message->text, c.message->caption, c.message->type));
  }
  const std::vector<std::uint32_t> shown = Screen(shot);
  EXPECT_FALSE(shown.empty());
  EXPECT_TRUE(shown == Screen(expected)) << "the screen is not the "
                                         << (c.shown == Shown::kRanDeck ? "deck the function goes to" : "start page");
  const std::vector<std::string> lines = site.RequestLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(referenceRequests), lines.end()),
            c.requests);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartScreenProgramTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
