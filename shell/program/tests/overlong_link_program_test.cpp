// A link whose address holds a variable that stands for a field's text too
// long to keep (a WML input of 1,100,000 characters) is not followed with
// the field cut out: following it, by the action key or by a tap, and
// picking an option whose onpick address holds it, say that the page's
// variables would hold more than allowed, and the server gets nothing (the
// link once went out with the field empty). The same deck with a short
// field follows the link with the field whole.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/pattern_text.h"
#include "shell/program/tests/test_site.h"
#include "testing/message_box_shot.h"

namespace {

// The middle of the first line of a page, below the title bar.
constexpr const char* kTapFirstLine = "tap 20 35";

struct LinkCase {
  const char* name;
  const char* content;  // before the field; $(v) stands for its text
  std::vector<std::string> steps;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

const LinkCase kCases[] = {
    {"LinkByKey", "<a href=\"/got.wml?v=$(v)\">Send</a>", {"key DOWN", "key ENTER"}},
    {"LinkByTap", "<a href=\"/got.wml?v=$(v)\">Send</a>", {kTapFirstLine}},
    {"OnPick",
     "<select name=\"s\"><option value=\"a\">Stay</option><option value=\"b\" onpick=\"/got.wml?v=$(v)\">Send"
     "</option></select>",
     {"key DOWN", "key RIGHT"}},
};

std::string Deck(const LinkCase& c, const std::string& text) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Link\"><p>" +
         std::string(c.content) + "</p><p><input name=\"v\" value=\"" + text + "\"/></p></card></wml>\n";
}

class OverlongLinkProgramTest : public ::testing::TestWithParam<LinkCase> {
 protected:
  // Runs the deck with a field of `length` characters through the case's steps.
  std::vector<ServerRequest> Run(std::size_t length, const std::string& shot) {
    const LinkCase& c = GetParam();
    m_site.Write("link.wml", Deck(c, Pattern(length)));
    m_site.Write("got.wml", WmlDeck("Got", "Got"));
    std::vector<std::string> steps{"settle"};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.insert(steps.end(), {"settle", "snapshot " + shot, "key ENTER", "settle", "quit"});
    EXPECT_EQ(RunBrowser(m_site.Url("/gzip?path=link.wml"), steps), 0);
    return m_site.Requests();
  }

  TestSite m_site;
};

TEST_P(OverlongLinkProgramTest, IsRefusedRatherThanFollowedWithoutTheField) {
  ASSERT_TRUE(m_site.Serving());
  const std::string shot = m_site.File("shot.png");
  const std::vector<ServerRequest> requests = Run(1100000, shot);
  EXPECT_TRUE(ShowsMessageBox(
      shot, u"The page's variables would hold more text than allowed: what the page asked for was not done.",
      u"Variables full", MB_OK | MB_ICONEXCLAMATION));
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.size(), 1u) << requests.back().method << " " << requests.back().path.substr(0, 40);
}

TEST_P(OverlongLinkProgramTest, AShortFieldGoesWhole) {
  ASSERT_TRUE(m_site.Serving());
  const std::vector<ServerRequest> requests = Run(20, m_site.File("shot.png"));
  ASSERT_EQ(requests.size(), 2u) << "the link was not followed";
  EXPECT_EQ(requests[1].method + " " + requests[1].path, "GET /got.wml?v=" + Pattern(20));
}

INSTANTIATE_TEST_SUITE_P(Links, OverlongLinkProgramTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
