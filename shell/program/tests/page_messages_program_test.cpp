// What the browser says when a page asks for what it cannot do: dial on a
// device without a phone, hand an address over with no program to take it,
// follow a link or send a form to an address longer than any it opens, run
// a compiled script that is damaged. Each case chooses its link from the
// logging peer's page and snapshots the message; nothing more is asked of
// the server and the page answers the keys again once the message is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/message_box_shot.h"
#include "testing/program_folder.h"
#include "testing/scoped_env.h"
#include "shell/program/tests/test_site.h"

namespace {

constexpr std::size_t kLongLink = 100 * 1024;
constexpr std::size_t kLongAction = 60 * 1024;

std::string Deck(const std::string& content) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Page\"><p>" +
         content + "</p></card></wml>\n";
}

std::string LongAddress(std::size_t length) {
  const std::string start = "http://127.0.0.1/";
  return start + std::string(length - start.size(), 'a');
}

WideString TooLong(std::size_t length) {
  return u"The address is " + platform::ToWide(std::to_string(length)) +
         u" characters long; the browser opens addresses of at most 4096.";
}

struct MessageCase {
  const char* name;
  std::string page;  // a WML deck or XHTML page, its one link or button first
  const char* pageName;
  WideString text;  // the message box
  WideString caption;
  UINT type;
  std::vector<std::string> requests;  // after the page's own
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class PageMessagesProgramTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PageMessagesProgramTest, TellsTheUserWhyNothingHappens) {
  const MessageCase& c = GetParam();
  ProgramFolder folder;
  ScopedEnv env;
  env.Set("MARLIX_PHONE_HANDLER", std::nullopt).Set("MARLIX_OPEN_HANDLER", std::nullopt);
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write(c.pageName, c.page);
  site.Write("damaged.wmlsc", std::string("\x01\x00\x6a\x00 not a unit", 15));
  const std::string shot = site.File("message.png");
  const std::string after = site.File("after.png");
  EXPECT_EQ(RunBrowser(site.Url(std::string("/") + c.pageName),
                       {"settle", "key DOWN", "key ENTER", "settle", "snapshot " + shot, "key ENTER", "settle",
                        "snapshot " + after, "quit"}),
            0);
  EXPECT_TRUE(ShowsMessageBox(shot, c.text, c.caption, c.type));
  EXPECT_FALSE(ShowsMessageBox(after, c.text, c.caption, c.type)) << "the message stayed";
  std::vector<std::string> requests{std::string("GET /") + c.pageName};
  requests.insert(requests.end(), c.requests.begin(), c.requests.end());
  EXPECT_EQ(site.RequestLines(), requests);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageMessagesProgramTest,
    ::testing::Values(
        // No $MARLIX_PHONE_HANDLER: the device has no phone.
        MessageCase{"CallWithoutAPhone", Deck("<a href=\"wtai://wp/mc;0123456\">Call</a>"), "call.wml",
                    u"This device cannot dial numbers.", u"Phone", MB_OK | MB_ICONEXCLAMATION, {}},
        // No $MARLIX_OPEN_HANDLER: nothing takes the address, and nothing is asked first.
        MessageCase{"StreamWithoutAHandler", Deck("<a href=\"rtsp://127.0.0.1/clip\">Watch</a>"), "stream.wml",
                    u"Cannot find any application to handle stream media.", u"Error", MB_ICONEXCLAMATION, {}},
        MessageCase{"LinkTooLong", Deck("<a href=\"" + LongAddress(kLongLink) + "\">Far</a>"), "link.wml",
                    TooLong(kLongLink), u"Address too long", MB_OK | MB_ICONEXCLAMATION, {}},
        MessageCase{"FormActionTooLong",
                    "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Page</title>"
                    "</head><body><form method=\"post\" action=\"" +
                        LongAddress(kLongAction) +
                        "\"><p><input type=\"submit\" value=\"Send\"/></p></form></body></html>\n",
                    "form.xhtml", TooLong(kLongAction), u"Address too long", MB_OK | MB_ICONEXCLAMATION, {}},
        MessageCase{"DamagedCompiledScript", Deck("<a href=\"damaged.wmlsc#main()\">Run</a>"), "script.wml",
                    u"The script was not run: it is not a valid compiled script.", u"Alert", MB_OK,
                    {"GET /damaged.wmlsc"}}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

}  // namespace
