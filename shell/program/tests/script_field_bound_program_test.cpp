// A script never sends a field whose text is too long to keep cut or empty:
// with a WML input of 1,100,000 characters, a script that puts the field's
// variable into the address of its go, or sets a variable to it and goes to
// a card that posts that variable, ends where it reads the field, with the
// message that a field holds more text than can be sent, and the server
// gets nothing (both once went out with the field empty). The same scripts
// with a field of ten characters send it whole. The units are Kannel's
// wmlsc's; the pages and the units come from the logging peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/pattern_text.h"
#include "shell/program/tests/test_site.h"
#include "testing/message_box_shot.h"

namespace {

constexpr const char* kUnit =
    "extern function address() {\n"
    "  WMLBrowser.go(\"/got.wml?t=\" + WMLBrowser.getVar(\"t\") + \"&end=1\");\n"
    "}\n"
    "extern function posted() {\n"
    "  WMLBrowser.setVar(\"x\", WMLBrowser.getVar(\"t\"));\n"
    "  WMLBrowser.go(\"#post\");\n"
    "}\n";

struct ScriptCase {
  const char* name;
  const char* function;  // of the unit, run by the deck's link
  const char* sent;      // the request the ten characters of the field make, "$" standing for them
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

const ScriptCase kCases[] = {
    {"FieldInTheAddress", "address", "GET /got.wml?t=$&end=1"},
    {"FieldSetAndPosted", "posted", "POST /got.wml x=$"},
};

// A card with the link that runs the case's function and the field t
// holding `text`, and a card whose entry posts the variable x.
std::string Deck(const ScriptCase& c, const std::string& text) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Script\"><p><a href=\"/s.wmlsc#" +
         std::string(c.function) + "()\">Send</a></p><p><input name=\"t\" value=\"" + text +
         "\"/></p></card><card id=\"post\" title=\"Post\"><onevent type=\"onenterforward\"><go href=\"/got.wml\" "
         "method=\"post\"><postfield name=\"x\" value=\"$(x)\"/></go></onevent><p>Posting</p></card></wml>\n";
}

class ScriptFieldBoundProgramTest : public ::testing::TestWithParam<ScriptCase> {
 protected:
  // Runs the deck with a field of `length` characters and follows its link;
  // the requests after those of the deck and the unit.
  std::vector<std::string> Run(std::size_t length, const std::string& shot) {
    m_site.Write("script.wml", Deck(GetParam(), Pattern(length)));
    m_site.WriteCompiledScript("s.wmlsc", kUnit);
    m_site.Write("got.wml", WmlDeck("Got", "Got"));
    EXPECT_EQ(RunBrowser(m_site.Url("/gzip?path=script.wml"),
                         {"settle", "key DOWN", "key ENTER", "settle", "snapshot " + shot, "key ENTER", "settle",
                          "quit"}),
              0);
    const std::vector<std::string> requests = m_site.RequestsFrom(0);
    const std::vector<std::string> first{"GET /gzip?path=script.wml", "GET /s.wmlsc"};
    EXPECT_TRUE(requests.size() >= first.size() && std::equal(first.begin(), first.end(), requests.begin()))
        << (requests.empty() ? "no request" : requests[0].substr(0, 60));
    return requests.size() >= first.size() ? std::vector<std::string>(requests.begin() + 2, requests.end())
                                           : std::vector<std::string>();
  }

  TestSite m_site;
};

TEST_P(ScriptFieldBoundProgramTest, AFieldTooLongToKeepIsNeverSent) {
  ASSERT_TRUE(m_site.Serving());
  const std::string shot = m_site.File("shot.png");
  const std::vector<std::string> sent = Run(1100000, shot);
  EXPECT_TRUE(ShowsMessageBox(shot, u"The form was not sent: a field holds more text than can be sent.",
                              u"Form not sent", MB_OK | MB_ICONEXCLAMATION));
  EXPECT_TRUE(sent.empty()) << sent.front().substr(0, 60);
}

TEST_P(ScriptFieldBoundProgramTest, AShortFieldGoesWhole) {
  ASSERT_TRUE(m_site.Serving());
  const std::vector<std::string> sent = Run(10, m_site.File("shot.png"));
  std::string expected = GetParam().sent;
  expected.replace(expected.find('$'), 1, Pattern(10));
  ASSERT_FALSE(sent.empty()) << "the script sent nothing";
  EXPECT_EQ(sent.front(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFieldBoundProgramTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

}  // namespace
