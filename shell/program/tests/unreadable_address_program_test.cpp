// An address the browser cannot read (a user name and password before the
// host, a backslash in the authority, a scheme it does not load), given at
// the start, typed into Enter Location, behind a link, or opened by a deck's
// task (a go in an anchor, in a do, in a post, as the card's entry event or
// its timer) or by a script's go, ends at once in the error page that says
// so, as any failed load does, never in a load left pending: the soft keys
// are the error page's, not Stop. Nothing is asked of the server it seems
// to name, and the next address opened loads. A file of the device that a
// page from the network opens ends the same way, in the page that says so.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/program/tests/shown_message.h"
#include "shell/program/tests/soft_key_bar_shot.h"
#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"
#include "testing/snapshot_pixels.h"

namespace {

constexpr const char* kMessage =
    "The browser cannot read this address: it opens http, https and file addresses, with a port from 1 to 65535, "
    "no user name or password before the host, no backslash before the path and a host that ends in a number only "
    "when it is an IPv4 address.";
// A file of the device asked for by a page from the network ends the same way.
constexpr const char* kFileMessage = "A page from the network may not open the files of the device.";

enum class Way { kStart, kTyped, kDeck };

// How the site's deck opens the address (ADDRESS stands for it in the
// card): the card's content, the steps that make it do so and what else it
// asks the server for on the way.
struct Opener {
  const char* card;
  std::vector<std::string> steps;
  std::vector<std::string> requests;
};

const Opener kLink{"<p><a href=\"ADDRESS\">Unreadable</a></p>", {"key DOWN", "key ENTER", "settle"}, {}};
const Opener kAnchor{
    "<p><anchor>Unreadable<go href=\"ADDRESS\"/></anchor></p>", {"key DOWN", "key ENTER", "settle"}, {}};
const Opener kPost{
    "<p><anchor>Unreadable<go href=\"ADDRESS\" method=\"post\"><postfield name=\"a\" value=\"b\"/></go>"
    "</anchor></p>",
    {"key DOWN", "key ENTER", "settle"},
    {}};
const Opener kDo{"<do type=\"accept\" label=\"Unreadable\"><go href=\"ADDRESS\"/></do><p>Do</p>",
                 {"key DOWN", "key ENTER", "settle"},
                 {}};
// Entry events and timers run from the message loop once the card is shown: a moment for them.
const Opener kEntryTask{
    "<onevent type=\"onenterforward\"><go href=\"ADDRESS\"/></onevent><p>Entered</p>", {"wait 300", "settle"}, {}};
const Opener kTimerTask{"<onevent type=\"ontimer\"><go href=\"ADDRESS\"/></onevent><timer value=\"1\"/><p>Timed</p>",
                        {"wait 300", "settle"},
                        {}};
// The link runs go.wmls, whose main() goes to the address.
const Opener kScript{
    "<p><a href=\"go.wmls#main()\">Script</a></p>", {"key DOWN", "key ENTER", "settle"}, {"GET /go.wmls"}};

struct UnreadableCase {
  const char* name;
  const char* address;  // PORT stands for the site's port
  Way way;
  const Opener* opener;  // for kDeck
  const char* message = kMessage;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

std::string Deck(const std::string& card) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Page\">" +
         card + "</card></wml>\n";
}

std::string Replaced(std::string text, const std::string& name, const std::string& value) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
  return text;
}

// Menu > Enter Location, the address typed and confirmed.
std::vector<std::string> TypeAddress(const std::string& address) {
  return {"key SOFT2", "key DOWN", "key ENTER", "settle", "text " + address, "key ENTER", "settle"};
}

class UnreadableAddressTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableAddressTest, EndsInTheErrorPageAndTheNextAddressLoads) {
  const UnreadableCase& c = GetParam();
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  const std::string origin = site.Url("");
  const std::string address = Replaced(c.address, "PORT", origin.substr(origin.rfind(':') + 1));
  site.Write("deck.wml", Deck("<p>The deck</p>"));
  site.Write("next.wml", Deck("<p>The next deck</p>"));
  site.Write("start.wml", Deck("<p>Start</p>"));
  if (c.opener != nullptr) site.Write("opens.wml", Deck(Replaced(c.opener->card, "ADDRESS", address)));
  site.Write("go.wmls", "extern function main() {\n  WMLBrowser.go(\"" + address + "\");\n}\n");

  std::ofstream(folder.File("device/message.xht"), std::ios::binary) << MessagePage(c.message);
  const std::string referenceShot = site.File("reference.png");
  ASSERT_EQ(RunBrowser("file:///message.xht", {"settle", "snapshot " + referenceShot, "quit"}), 0);

  std::string start = address;
  std::vector<std::string> steps{"settle"};
  std::vector<std::string> requests;
  if (c.way == Way::kTyped) {
    start = site.Url("/start.wml");
    const std::vector<std::string> typed = TypeAddress(address);
    steps.insert(steps.end(), typed.begin(), typed.end());
    requests.push_back("GET /start.wml");
  } else if (c.way == Way::kDeck) {
    start = site.Url("/opens.wml");
    steps.insert(steps.end(), c.opener->steps.begin(), c.opener->steps.end());
    requests.push_back("GET /opens.wml");
    requests.insert(requests.end(), c.opener->requests.begin(), c.opener->requests.end());
  }
  const std::string shot = site.File("shot.png");
  const std::string next = site.File("next.png");
  steps.push_back("snapshot " + shot);
  const std::vector<std::string> again = TypeAddress(site.Url("/next.wml"));
  steps.insert(steps.end(), again.begin(), again.end());
  steps.insert(steps.end(), {"snapshot " + next, "quit"});
  EXPECT_EQ(RunBrowser(start, steps), 0);

  platform::Picture reference, shown, after;
  ASSERT_TRUE(ReadSnapshot(referenceShot, reference));
  ASSERT_TRUE(ReadSnapshot(shot, shown)) << "no snapshot: the run did not get that far";
  ASSERT_TRUE(ReadSnapshot(next, after));
  EXPECT_TRUE(ShowsWhatTheReferenceShows(shown, reference)) << "the screen does not say the address cannot be read";
  // The keys of the error page after a link, not the Stop of a load under way.
  EXPECT_TRUE(ShowsSoftKeys(shot, u"Favorites", u"Menu"));
  EXPECT_FALSE(ShowsWhatTheReferenceShows(after, reference)) << "the next address did not load";
  requests.push_back("GET /next.wml");
  EXPECT_EQ(site.RequestLines(), requests);
}

constexpr const char* kUserInfo = "http://bob:pw9@127.0.0.1:PORT/deck.wml";

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableAddressTest,
    ::testing::Values(UnreadableCase{"UserInfoAtStart", kUserInfo, Way::kStart, nullptr},
                      UnreadableCase{"UserInfoTyped", kUserInfo, Way::kTyped, nullptr},
                      UnreadableCase{"UserInfoLink", kUserInfo, Way::kDeck, &kLink},
                      UnreadableCase{"UserInfoAnchor", kUserInfo, Way::kDeck, &kAnchor},
                      UnreadableCase{"UserInfoPost", kUserInfo, Way::kDeck, &kPost},
                      UnreadableCase{"UserInfoDo", kUserInfo, Way::kDeck, &kDo},
                      UnreadableCase{"UserInfoEntryTask", kUserInfo, Way::kDeck, &kEntryTask},
                      UnreadableCase{"UserInfoTimerTask", kUserInfo, Way::kDeck, &kTimerTask},
                      UnreadableCase{"UserInfoScript", kUserInfo, Way::kDeck, &kScript},
                      // Without the user info, the digits of the password would be the port of the
                      // site, and the user's name its host.
                      UnreadableCase{"NumericPasswordAtStart", "http://127.0.0.1:PORT@example.invalid/deck.wml",
                                     Way::kStart, nullptr},
                      UnreadableCase{"UserNameLink", "http://bob@127.0.0.1:PORT/deck.wml", Way::kDeck, &kLink},
                      // A backslash in the authority: other readers take what follows the at sign
                      // for the host.
                      UnreadableCase{"BackslashAtStart", "http://127.0.0.1\\@127.0.0.1:PORT/deck.wml", Way::kStart,
                                     nullptr},
                      UnreadableCase{"BackslashLink", "http://127.0.0.1\\@127.0.0.1:PORT/deck.wml", Way::kDeck, &kLink},
                      // A host that ends in a number and is no IPv4 address: the resolver would look it up as
                      // a name, a proxy or a gateway might read an address in it.
                      UnreadableCase{"FiveNumbersAtStart", "http://127.0.0.0.1:PORT/deck.wml", Way::kStart, nullptr},
                      UnreadableCase{"NumberPastAByteLink", "http://127.0.0.256:PORT/deck.wml", Way::kDeck, &kLink},
                      UnreadableCase{"OtherSchemeAtStart", "ftp://127.0.0.1:PORT/deck.wml", Way::kStart, nullptr},
                      UnreadableCase{"OtherSchemeTyped", "ftp://127.0.0.1:PORT/deck.wml", Way::kTyped, nullptr},
                      UnreadableCase{"OtherSchemeLink", "ftp://127.0.0.1:PORT/deck.wml", Way::kDeck, &kLink},
                      UnreadableCase{"OtherSchemeEntryTask", "ftp://127.0.0.1:PORT/deck.wml", Way::kDeck, &kEntryTask},
                      // A file of the device, which only the user or a file: page opens.
                      UnreadableCase{"DeviceFileLink", "file:///deck.wml", Way::kDeck, &kLink, kFileMessage},
                      UnreadableCase{"DeviceFileEntryTask", "file:///deck.wml", Way::kDeck, &kEntryTask, kFileMessage},
                      UnreadableCase{"DeviceFileScript", "file:///deck.wml", Way::kDeck, &kScript, kFileMessage}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
