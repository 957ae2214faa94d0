// Pages of a few kilobytes on the wire (gzip-coded) whose style sheet would
// have every element matched against tens of thousands of rules: rules that
// all end in the same element, rules of as many different classes before it,
// rules of a class that elements name thousands of times, and long
// descendant chains over a tree nested hundreds deep, in a page and in a
// deck whose cards the user goes back and forth between. The browser,
// bounded in memory and time, shows the page at once with its own style on
// its first elements, takes the keys and ends at the user's quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/snapshot_pixels.h"

namespace {

constexpr int kElements = 60000;
constexpr int kRules = 60000;
constexpr int kWordParagraphs = 200;
constexpr int kRepeatedWords = 3000;
// Elements nested almost as deep as the parser keeps them, spans inside the
// innermost, and rules of selectors almost as long as the parser takes.
constexpr int kDepth = 500;
constexpr int kChainRules = 200;
constexpr int kChainCompounds = 250;
constexpr int kDeepSpans = 1000;
constexpr std::uint32_t kRed = 0x0000FF;  // a COLORREF, red in the low byte
// Card changes in the deck, each styling its card again.
constexpr int kCardChanges = 6;

std::string Repeat(const std::string& text, int times) {
  std::string result;
  result.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::string Xhtml(const std::string& sheet, const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Sheet</title>"
         "<style type=\"text/css\">\n" +
         sheet + "</style></head><body>" + body + "</body></html>\n";
}

// One paragraph of spans, each meeting every rule.
std::string SameKeyRules() {
  return Xhtml(Repeat("p span{background-color:red}\n", kRules), "<p>" + Repeat("<span>x</span>", kElements) + "</p>");
}

// Every span meets every rule, each of a class of its own that no element has.
std::string DistinctClasses() {
  std::string sheet = "p{background-color:red}\n";
  for (int i = 0; i < kRules; ++i) sheet += ".r" + std::to_string(i) + " span{background-color:blue}\n";
  return Xhtml(sheet, Repeat("<p><span>x</span></p>\n", kElements));
}

// Paragraphs whose class names the rules' class thousands of times over,
// each with a class of its own besides.
std::string RepeatedClassWords() {
  std::string body;
  for (int i = 0; i < kWordParagraphs; ++i) {
    body += "<p class=\"" + Repeat("a ", kRepeatedWords) + "p" + std::to_string(i) + "\">x</p>\n";
  }
  return Xhtml(Repeat(".a{background-color:red}\n", kRules), body);
}

// Rules that fail only at their leftmost compound, after trying their long
// chain at every ancestor of every span.
std::string DeepChains() {
  std::string sheet = "div{background-color:red}\n";
  for (int i = 0; i < kChainRules; ++i) {
    sheet += ".n" + std::to_string(i) + " " + Repeat("div ", kChainCompounds) + "span{background-color:blue}\n";
  }
  return Xhtml(sheet, Repeat("<div>", kDepth) + Repeat("<span>x</span> ", kDeepSpans) + Repeat("</div>", kDepth));
}

// Two cards of the same spans under the deck's sheet, each with a link to
// the other first.
std::string DeckOfCards() {
  const std::string spans = Repeat("<span>x</span>", kElements);
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><head><style type=\"text/css\">\n" +
         Repeat("p span{background-color:red}\n", kRules) +
         "</style></head><card id=\"a\" title=\"A\"><p><a href=\"#b\">B</a>" + spans +
         "</p></card><card id=\"b\" title=\"B\"><p><a href=\"#a\">A</a>" + spans + "</p></card></wml>\n";
}

struct SheetCase {
  const char* name;
  const char* file;
  std::string (*page)();
  int cardChanges;
};

void PrintTo(const SheetCase& c, std::ostream* out) { *out << c.name; }

class CostlySheetProgramTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(CostlySheetProgramTest, ShowsThePageWithItsStyleAndTakesTheKeys) {
  const SheetCase& c = GetParam();
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write(c.file, c.page());
  const std::string shot = site.File("shot.png");
  std::vector<std::string> steps{"settle", "snapshot " + shot};
  for (int i = 0; i < c.cardChanges; ++i) steps.insert(steps.end(), {"key DOWN", "key ENTER", "settle"});
  steps.insert(steps.end(), {"key DOWN", "settle", "quit"});
  EXPECT_EQ(RunBrowser(site.Url(std::string("/gzip?path=") + c.file), steps), 0) << "the browser did not end in time";
  EXPECT_GT(CountSnapshotPixels(shot, kRed), 0u) << "the page was not shown with its style";
}

INSTANTIATE_TEST_SUITE_P(Pages, CostlySheetProgramTest,
                         ::testing::Values(SheetCase{"SameKeyRules", "same.xhtml", SameKeyRules, 0},
                                           SheetCase{"DistinctClasses", "classes.xhtml", DistinctClasses, 0},
                                           SheetCase{"RepeatedClassWords", "words.xhtml", RepeatedClassWords, 0},
                                           SheetCase{"DeepChains", "deep.xhtml", DeepChains, 0},
                                           SheetCase{"CardChanges", "deck.wml", DeckOfCards, kCardChanges}),
                         [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

}  // namespace
