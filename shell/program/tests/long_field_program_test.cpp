// Text fields whose text runs to millions of characters, sent in a few
// kilobytes of gzip: a deck's input, an XHTML textarea and a script's
// prompt. The browser, bounded in memory and time, takes the focus into the
// field, moves the caret, deletes and types, and ends at the user's quit;
// what it shows is what it shows for the same keys in a field that is only
// a little longer than the text an edit takes from the user (so that typing
// is refused there too), and the answer of a prompt reaches the server
// whole. A script that doubles its own answer prompt after prompt ends in
// the message that the script ran out of memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/pattern_text.h"
#include "shell/program/tests/test_site.h"
#include "testing/message_box_shot.h"
#include "testing/snapshot_pixels.h"

namespace {

constexpr std::size_t kLong = 8u << 20;
// Past the edit's limit of what the user may type, as the long text is.
constexpr std::size_t kShort = 40968;

// Words, `length` characters of them, that a textarea wraps at their spaces.
std::string Words(std::size_t length) {
  std::string text;
  text.reserve(length + 16);
  while (text.size() < length) text += "lorem ipsum dolor sit amet ";
  text.resize(length);
  return text;
}

std::string Deck(const std::string& value) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Field\"><p>Name: "
         "<input name=\"v\" value=\"" +
         value + "\"/></p><p><a href=\"/next\">Next</a></p></card></wml>\n";
}

std::string TextAreaPage(const std::string& text) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
         "<head><title>Area</title></head><body><form action=\"/next\"><p><textarea name=\"t\" rows=\"4\" "
         "cols=\"16\">" +
         text + "</textarea></p><p><a href=\"/next\">Next</a></p></form></body></html>\n";
}

struct FieldCase {
  const char* name;
  const char* file;
  std::string (*page)(const std::string&);
  std::string (*text)(std::size_t);
  std::vector<std::string> keys;  // after the focus came into the field; the last leaves it
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class LongFieldProgramTest : public ::testing::TestWithParam<FieldCase> {};

// Shows the page with a field of `length` characters from the site, takes
// the keys and a snapshot after the field was left; the run's exit status.
int ShowAndEdit(const TestSite& site, const FieldCase& c, std::size_t length, const std::string& before,
                const std::string& after) {
  const std::string file = std::to_string(length) + c.file;
  site.Write(file, c.page(c.text(length)));
  std::vector<std::string> steps{"settle", "snapshot " + before, "key DOWN", "settle"};
  for (const std::string& key : c.keys) steps.insert(steps.end(), {key, "settle"});
  steps.insert(steps.end(), {"snapshot " + after, "quit"});
  return RunBrowser(site.Url("/gzip?path=" + file), steps);
}

std::vector<std::uint32_t> Pixels(const std::string& path) {
  platform::Picture picture;
  if (!ReadSnapshot(path, picture)) return {};
  return picture.pixels;
}

TEST_P(LongFieldProgramTest, TakesTheKeysAndShowsWhatAShortFieldShows) {
  const FieldCase& c = GetParam();
  TestSite site;
  ASSERT_TRUE(site.Serving());
  const std::string longBefore = site.File("long-before.png"), longAfter = site.File("long-after.png");
  const std::string shortBefore = site.File("short-before.png"), shortAfter = site.File("short-after.png");
  ASSERT_EQ(ShowAndEdit(site, c, kShort, shortBefore, shortAfter), 0);
  ASSERT_EQ(ShowAndEdit(site, c, kLong, longBefore, longAfter), 0);
  const std::vector<std::uint32_t> edited = Pixels(shortAfter);
  ASSERT_FALSE(edited.empty());
  EXPECT_NE(edited, Pixels(shortBefore));  // the keys changed what the field shows
  EXPECT_EQ(Pixels(longBefore), Pixels(shortBefore));
  EXPECT_EQ(Pixels(longAfter), edited);
}

INSTANTIATE_TEST_SUITE_P(Fields, LongFieldProgramTest,
                         ::testing::Values(
                             // To the end, two characters deleted and one refused; back in the
                             // field, to the start, the caret along and one deleted.
                             FieldCase{"DeckInput",
                                       "field.wml",
                                       Deck,
                                       Pattern,
                                       {"key END", "key BACK", "key BACK", "text Z", "key DOWN", "key UP", "key HOME",
                                        "key RIGHT", "key RIGHT", "key BACK", "key DOWN"}},
                             // Along the first line, a character deleted, to the line's end and
                             // two more deleted; down leaves the field.
                             FieldCase{"XhtmlTextArea",
                                       "area.xhtml",
                                       TextAreaPage,
                                       Words,
                                       {"key RIGHT", "key RIGHT", "key BACK", "key END", "key BACK", "key BACK",
                                        "key LEFT", "key DOWN"}}),
                         [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// A card, served gzip-coded, that runs `body` as the function main() of
// NAME.wmls when it is entered; its address.
std::string ScriptCard(const TestSite& site, const std::string& name, const std::string& body) {
  site.Write(name + ".wml",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
             "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Prompt\" onenterforward=\"" +
                 name + ".wmls#main()\"><p>Asking</p></card></wml>\n");
  site.Write(name + ".wmls", "extern function main() {\n" + body + "}\n");
  return site.Url("/gzip?path=" + name + ".wml");
}

TEST(LongPromptProgramTest, AnAnswerOfMillionsOfCharactersReachesTheServer) {
  TestSite site;
  ASSERT_TRUE(site.Serving());
  // 8 Mi characters of "abcdefgh"; what comes back is reported by its length and its ends.
  const std::string url = ScriptCard(site, "prompt",
                                     "  var v = \"abcdefgh\";\n"
                                     "  for (var i = 0; i < 20; i++) v = v + v;\n"
                                     "  var a = Dialogs.prompt(\"P\", v);\n"
                                     "  var n = String.length(a);\n"
                                     "  WMLBrowser.go(\"/got?n=\" + n + \"&head=\" + String.subString(a, 0, 3) +\n"
                                     "                \"&tail=\" + String.subString(a, n - 3, 3));\n");
  // The entry event runs from a timer once the card is shown: a moment for it.
  EXPECT_EQ(RunBrowser(url, {"settle", "wait 300", "settle", "key END", "settle", "key BACK", "key BACK", "settle",
                             "key HOME", "key RIGHT", "key BACK", "settle", "key ENTER", "settle", "quit"}),
            0);
  EXPECT_EQ(site.RequestLines(), (std::vector<std::string>{"GET /gzip?path=prompt.wml", "GET /prompt.wmls",
                                                           "GET /got?n=8388605&head=bcd&tail=def"}));
}

TEST(LongPromptProgramTest, APromptThatDoublesItsAnswerEndsInTheScriptsMessage) {
  TestSite site;
  ASSERT_TRUE(site.Serving());
  const std::string url = ScriptCard(site, "double",
                                     "  var v = \"abcdefgh\";\n"
                                     "  for (var i = 0; i < 40; i++) v = Dialogs.prompt(\"P\" + i, v + v);\n"
                                     "  WMLBrowser.go(\"/got?n=\" + String.length(v));\n");
  // The user looks at the end of every answer before taking it.
  constexpr int kPrompts = 24;
  std::vector<std::string> steps{"settle", "wait 300", "settle"};
  for (int i = 0; i < kPrompts; ++i) {
    steps.insert(steps.end(),
                 {"key END", "settle", "snapshot " + site.File(std::to_string(i) + ".png"), "key ENTER", "settle"});
  }
  steps.push_back("quit");
  EXPECT_EQ(RunBrowser(url, steps), 0);
  bool told = false;
  for (int i = 0; i < kPrompts && !told; ++i) {
    told = ShowsMessageBox(site.File(std::to_string(i) + ".png"),
                           u"The script was stopped: it needed more memory than allowed.", u"Alert", MB_OK);
  }
  EXPECT_TRUE(told);
  EXPECT_EQ(site.RequestLines(), (std::vector<std::string>{"GET /gzip?path=double.wml", "GET /double.wmls"}));
}

}  // namespace
