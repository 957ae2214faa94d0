// Pages whose title is far longer than the title bar, served by the logging
// peer (gzip-coded, a few kilobytes on the wire): a card title of a million
// characters, a card title of eight variables of half a million characters
// each, an XHTML title of a million characters. Each shows at once with its
// title cut, exactly as a page whose title is a couple of hundred characters
// of the same text does, and the browser takes the next key and its quit
// within the run's bound in time and memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/doubling_entry_event.h"
#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"
#include "testing/snapshot_pixels.h"

namespace {

constexpr std::size_t kLongTitle = 1000000;
constexpr std::size_t kShortTitle = 200;  // still wider than the title bar
// Half a million characters each, once the entry event has run.
constexpr const char* kEightVariables = "$(v18)$(v18)$(v18)$(v18)$(v18)$(v18)$(v18)$(v18)";

std::string Repeated(const std::string& text, std::size_t length) {
  std::string result;
  while (result.size() < length) result += text;
  result.resize(length);
  return result;
}

std::string Deck(const std::string& title, const std::string& entry) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"" +
         title + "\">" + entry + "<p>Body of the card</p></card></wml>\n";
}

std::string Xhtml(const std::string& title) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
         "<title>" +
         title + "</title></head><body><p>Body of the page</p></body></html>\n";
}

struct TitleCase {
  const char* name;
  const char* file;
  std::string longPage;
  std::string shortPage;  // the same page with a title of the same start, cut as well
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class LongTitleProgramTest : public ::testing::TestWithParam<TitleCase> {};

// The screen after the page has settled and after the menu key.
struct Shots {
  int status = -1;
  platform::Picture page;
  platform::Picture menu;
};

Shots Show(const TestSite& site, const std::string& file, const std::string& tag) {
  Shots shots;
  const std::string page = site.File(tag + "-page.png"), menu = site.File(tag + "-menu.png");
  // A card's entry event runs from a timer once the card is shown: a moment for it.
  shots.status = RunBrowser(site.Url("/gzip?path=" + file), {"settle", "wait 300", "settle", "snapshot " + page,
                                                             "key SOFT2", "settle", "snapshot " + menu, "quit"});
  EXPECT_TRUE(ReadSnapshot(page, shots.page)) << tag;
  EXPECT_TRUE(ReadSnapshot(menu, shots.menu)) << tag;
  return shots;
}

TEST_P(LongTitleProgramTest, ShowsThePageWithTheTitleCutAndTakesTheKeys) {
  const TitleCase& c = GetParam();
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  site.Write(std::string("long-") + c.file, c.longPage);
  site.Write(std::string("short-") + c.file, c.shortPage);

  const Shots expected = Show(site, std::string("short-") + c.file, "short");
  ASSERT_EQ(expected.status, 0);
  const Shots shown = Show(site, std::string("long-") + c.file, "long");
  EXPECT_EQ(shown.status, 0) << "the browser did not end in time";
  EXPECT_TRUE(shown.page.pixels == expected.page.pixels) << "the page is not shown with its title cut";
  EXPECT_TRUE(shown.menu.pixels == expected.menu.pixels) << "the menu key was not taken";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LongTitleProgramTest,
    ::testing::Values(TitleCase{"CardTitle", "deck.wml", Deck(Repeated("Long title ", kLongTitle), ""),
                                Deck(Repeated("Long title ", kShortTitle), "")},
                      TitleCase{"CardTitleOfVariables", "deck.wml", Deck(kEightVariables, DoublingEntryEvent(18)),
                                Deck(Repeated("xy", kShortTitle), DoublingEntryEvent(18))},
                      TitleCase{"XhtmlTitle", "page.xhtml", Xhtml(Repeated("Long title ", kLongTitle)),
                                Xhtml(Repeated("Long title ", kShortTitle))}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

}  // namespace
