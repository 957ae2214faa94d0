// Find in page: the box-tree walks it stands on, matches that run on
// across phrase elements but not across blocks, whole words judged at the
// edges of text boxes (with the text box a look-ahead stopped at searched
// too), repeated and backward searches, case, an empty pattern, a long run
// of boxes, and the match scrolled into view.
#include <gtest/gtest.h>

#include "markup/dom/node_tree.h"
#include "render/box_tree_iterator.h"
#include "render/tests/render_fixture.h"
#include "render/text_box.h"

namespace {

std::string Page(const std::string& body) {
  return "<html><head><style>body{padding:0;margin:0} p{margin:0}</style></head><body>" + body + "</body></html>";
}

// "+" entering, "-" leaving; a text box by its text, others by their id.
std::string Walk(BoxTreeIterator walk) {
  std::string events;
  for (;;) {
    Node* node = nullptr;
    const BoxEvent event = walk.Next(&node);
    if (event.box == nullptr) return events;
    auto* text = dynamic_cast<TextBox*>(event.box);
    events += std::string(event.entering ? "+" : "-") +
              platform::ToUtf8(text != nullptr ? WideStringView(text->GetText()) : node->GetId()) + " ";
  }
}

TEST(BoxTreeIterators, WalkTheBoxesBothWaysAndPassOverNodesWithoutBoxes) {
  RenderedPage page(Page("<p id=p>one<b id=b>two</b>three</p><p id=e></p>"
                         "<table id=t><tr><td id=c>cell</td></tr></table>"));
  EXPECT_EQ(Walk(BoxTreeIterator(page.Find("p"))), "+one -one +b +two -two -b +three -three -p ");
  EXPECT_EQ(Walk(BoxTreeReverseIterator(page.Find("p"))), "+three -three +b +two -two -b +one -one -p ");
  EXPECT_EQ(Walk(BoxTreeIterator(page.Find("e"))), "-e ");
  EXPECT_EQ(Walk(BoxTreeIterator(page.Find("t"))), "+c +cell -cell -c -t ");
  EXPECT_EQ(Walk(BoxTreeIterator(nullptr)), "");
}

// The selected characters of every text box, in page order, '|' between boxes.
std::string Selected(RenderedPage& page) {
  std::string selected;
  BoxTreeIterator walk(page.Root());
  for (BoxEvent event = walk.Next(); event.box != nullptr; event = walk.Next()) {
    auto* text = dynamic_cast<TextBox*>(event.box);
    if (text == nullptr || !event.entering || !text->HasSelection()) continue;
    if (!selected.empty()) selected += "|";
    selected += platform::ToUtf8(text->GetSelectedText());
  }
  return selected;
}

struct FindCase {
  const char* body;
  const char* pattern;
  bool matchCase, wholeWord, backward;
  const char* expected;  // the selection, "" when nothing is found
};

TEST(FindInPage, MatchesAcrossPhraseElementsWholeWordsAndCase) {
  const FindCase cases[] = {
      {"<p>xa<b>bz</b></p>", "ab", false, false, false, "a|b"},
      {"<p>xa<b>bz</b></p>", "ab", false, false, true, "a|b"},
      {"<p>x<i>y</i>z</p>", "xyz", false, false, false, "x|y|z"},
      {"<p>xa</p><p>bz</p>", "ab", false, false, false, ""},
      {"<p>xa</p><p>bz</p>", "ab", false, false, true, ""},
      {"<p>cat<b>s</b> and more</p>", "cat", false, true, false, ""},
      {"<p>cat<b>s</b> cat, dog</p>", "cat", false, true, false, "cat"},
      {"<p>dog cat<b>s</b></p>", "cat", false, true, true, ""},
      {"<p>catfish</p>", "cat", false, true, false, ""},
      {"<p>catfish</p>", "cat", false, false, false, "cat"},
      // The text box a whole-word look-ahead stopped at is searched as well.
      {"<p>ab<b>x ab</b></p>", "ab", false, true, false, "ab"},
      {"<p>a A</p>", "A", true, false, false, "A"},
      {"<p>aB Ab AB</p>", "AB", true, false, false, "AB"},
      {"<p>aB Ab AB</p>", "AB", false, false, false, "aB"},
      {"<p>abc</p>", "", false, false, false, ""},
      {"<p>abc</p>", "abcd", false, false, false, ""},
  };
  for (const FindCase& c : cases) {
    RenderedPage page(Page(c.body));
    const int found = page.view->FindText(platform::ToWide(c.pattern), c.matchCase, c.wholeWord, c.backward);
    EXPECT_EQ(found != 0, *c.expected != 0) << c.body << " " << c.pattern;
    EXPECT_EQ(Selected(page), c.expected) << c.body << " " << c.pattern << (c.backward ? " backward" : "");
  }
}

// The view keeps the boxes' selections: a relayout keeps a match selected,
// and boxes built afresh start without one.
TEST(FindInPage, AMatchStaysSelectedThroughARelayoutAndGoesWithItsBox) {
  RenderedPage page(Page("<p id=p>abc abc</p>"));
  auto text = [&] { return dynamic_cast<TextBox*>(BoxOf(page.Find("p")->Children()[0].get())); };
  ASSERT_NE(text(), nullptr);
  EXPECT_EQ(page.view->FindText(u"bc", false, false, false), 1);
  page.view->Relayout();
  EXPECT_EQ(text()->GetSelectionStart(), 1);
  EXPECT_EQ(text()->GetSelectionEnd(), 3);
  page.view->BuildRenderTree(false);
  page.view->Relayout();
  ASSERT_NE(text(), nullptr);
  EXPECT_EQ(text()->GetSelectionStart(), -1);
}

TEST(FindInPage, RepeatedSearchesGoOnFromTheMatchAndStopAtTheEnd) {
  RenderedPage page(Page("<p id=p>aaa</p>"));
  auto* text = dynamic_cast<TextBox*>(BoxOf(page.Find("p")->Children()[0].get()));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(page.view->FindText(u"aa", false, false, false), 1);
  EXPECT_EQ(text->GetSelectionStart(), 0);
  EXPECT_EQ(page.view->FindText(u"aa", false, false, false), 1);
  EXPECT_EQ(text->GetSelectionStart(), 0);
  // Overlapping occurrences are found.
  EXPECT_EQ(page.view->FindInPage(u"aa", false, false, false), 1);
  EXPECT_EQ(text->GetSelectionStart(), 1);
  EXPECT_EQ(page.view->FindInPage(u"aa", false, false, false), 0);
  EXPECT_EQ(page.view->GetMatchStart().offset, 1);
  // Backwards from the end of the page, then on towards its start.
  EXPECT_EQ(page.view->FindText(u"aa", false, false, true), 1);
  EXPECT_EQ(text->GetSelectionStart(), 1);
  EXPECT_EQ(page.view->FindInPage(u"aa", false, false, true), 1);
  EXPECT_EQ(text->GetSelectionStart(), 0);
  EXPECT_EQ(page.view->FindInPage(u"aa", false, false, true), 0);
  page.Show(false);
  EXPECT_EQ(page.view->GetMatchStart().box, nullptr);
}

TEST(FindInPage, ALongRunOfAdjacentWordsIsWalkedWithoutDeepening) {
  std::string body = "<p>";
  for (int i = 0; i < 20000; ++i) body += "<b>ab</b>";
  body += "</p>";
  RenderedPage page(Page(body));
  EXPECT_EQ(page.view->FindText(u"ab", false, true, false), 0);
  EXPECT_EQ(page.view->FindText(u"ab", false, true, true), 0);
  EXPECT_EQ(page.view->FindText(u"ba", false, false, false), 1);
}

TEST(FindInPage, TheMatchIsScrolledIntoView) {
  RenderedPage page(Page("<div style=\"height:2000px\"></div><p>the needle</p>"));
  ASSERT_EQ(page.view->FindText(u"needle", false, false, false), 1);
  const ViewPoint at = page.view->GetScrollPosition();
  EXPECT_GT(at.y, 2000 - 320);
  EXPECT_LE(at.y, 2001);
}

}  // namespace
