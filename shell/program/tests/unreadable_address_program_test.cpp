// An address the browser cannot read (a user name and password before the
// host, a backslash in the authority, a scheme it does not load), given at
// the start, typed into Enter Location or behind a link, ends at once in
// the error page that says so, as any failed load does, never in a load
// left pending; nothing is asked of the server it seems to name, and the
// next address opened loads.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/program/tests/shown_message.h"
#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"
#include "testing/snapshot_pixels.h"

namespace {

constexpr const char* kMessage =
    "The browser cannot read this address: it opens http, https and file addresses, with a port from 1 to 65535 "
    "and no user name or password before the host.";

enum class Way { kStart, kTyped, kLink };

struct UnreadableCase {
  const char* name;
  const char* address;  // PORT stands for the site's port
  Way way;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

std::string Deck(const std::string& content) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Page\"><p>" +
         content + "</p></card></wml>\n";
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
  std::string address = c.address;
  address.replace(address.find("PORT"), 4, origin.substr(origin.rfind(':') + 1));
  site.Write("deck.wml", Deck("The deck"));
  site.Write("next.wml", Deck("The next deck"));
  site.Write("start.wml", Deck("Start"));
  site.Write("link.wml", Deck("<a href=\"" + address + "\">Unreadable</a>"));

  std::ofstream(folder.File("device/message.xht"), std::ios::binary) << MessagePage(kMessage);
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
  } else if (c.way == Way::kLink) {
    start = site.Url("/link.wml");
    steps.insert(steps.end(), {"key DOWN", "key ENTER", "settle"});
    requests.push_back("GET /link.wml");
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
  EXPECT_FALSE(ShowsWhatTheReferenceShows(after, reference)) << "the next address did not load";
  requests.push_back("GET /next.wml");
  EXPECT_EQ(site.RequestLines(), requests);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableAddressTest,
    ::testing::Values(UnreadableCase{"UserInfoAtStart", "http://bob:pw9@127.0.0.1:PORT/deck.wml", Way::kStart},
                      UnreadableCase{"UserInfoTyped", "http://bob:pw9@127.0.0.1:PORT/deck.wml", Way::kTyped},
                      UnreadableCase{"UserInfoLink", "http://bob:pw9@127.0.0.1:PORT/deck.wml", Way::kLink},
                      // Without the user info, the digits of the password would be the port of the
                      // site, and the user's name its host.
                      UnreadableCase{"NumericPasswordAtStart", "http://127.0.0.1:PORT@example.invalid/deck.wml",
                                     Way::kStart},
                      UnreadableCase{"UserNameLink", "http://bob@127.0.0.1:PORT/deck.wml", Way::kLink},
                      // A backslash in the authority: other readers take what follows the at sign
                      // for the host.
                      UnreadableCase{"BackslashAtStart", "http://127.0.0.1\\@127.0.0.1:PORT/deck.wml", Way::kStart},
                      UnreadableCase{"BackslashLink", "http://127.0.0.1\\@127.0.0.1:PORT/deck.wml", Way::kLink},
                      UnreadableCase{"OtherSchemeAtStart", "ftp://127.0.0.1:PORT/deck.wml", Way::kStart},
                      UnreadableCase{"OtherSchemeTyped", "ftp://127.0.0.1:PORT/deck.wml", Way::kTyped},
                      UnreadableCase{"OtherSchemeLink", "ftp://127.0.0.1:PORT/deck.wml", Way::kLink}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
