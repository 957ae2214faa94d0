// Text selection in the boxes: a tap selects one word, a drag selects from
// the character under the first point to the one under the second, across
// lines and boxes; the selected text is collected with line breaks between
// blocks; drawing the selection leaves the device context as it found it.
#include <gtest/gtest.h>

#include "platform/ui/windows.h"
#include "render/paint/text_painter.h"
#include "render/render_box.h"
#include "render/show_rect_message.h"
#include "render/tests/render_fixture.h"
#include "render/text_box.h"
#include "render/text_sink.h"

namespace {

// Collects as the clipboard does: a break is written only when text or a
// second break follows it; '|' stands for the break.
class StringSink : public TextSink {
 public:
  void AddText(WideStringView text) override {
    if (m_pending) LineBreak();
    m_text += platform::ToUtf8(text);
  }
  void LineBreak() override {
    if (m_pending) m_text += "|";
    m_pending = !m_pending;
  }
  bool HasText() const override { return !m_text.empty(); }
  std::string m_text;

 private:
  bool m_pending = false;
};

std::string Page(const std::string& body) {
  return "<html><head><style>body{padding:0} p{margin:0}</style></head><body>" + body + "</body></html>";
}

TextBox* TextOf(RenderedPage& page, const std::string& id) {
  return dynamic_cast<TextBox*>(BoxOf(page.Find(id)->Children()[0].get()));
}

std::string Collect(RenderedPage& page) {
  StringSink sink;
  TextCollection request{POINT{0, 0}, POINT{0, 0}, sink};
  page.view->GetRootBox()->CollectText(request);
  return sink.m_text;
}

TEST(Selection, ATapSelectsExactlyTheWordUnderIt) {
  struct Case {
    const char* page;
    POINT tap;
    const char* selected;
  };
  // 7 pixels a character, 13 a line.
  const Case cases[] = {
      {"<p id=p>alpha beta gamma</p>", {50, 5}, "beta "},
      {"<p id=p>alpha beta gamma</p>", {90, 5}, "gamma"},
      // Lines of two words: the tap falls on the second line's second word.
      {"<p id=p style=\"width:70px\">aaaa bbbb cccc dddd eeee</p>", {50, 18}, "dddd "},
      // A preformatted line is one word.
      {"<pre id=p>one two\nthree four</pre>", {10, 18}, "three four"},
  };
  for (const Case& c : cases) {
    RenderedPage page(Page(c.page));
    page.view->SelectAtPoint(c.tap);
    EXPECT_EQ(platform::ToUtf8(TextOf(page, "p")->GetSelectedText()), c.selected) << c.page;
  }
}

// A followed link or an entered card replaces the page's nodes while the
// view stays: a text selected deep in the old tree leaves the view as its
// box goes, and nothing of it shows on the new page.
TEST(Selection, ASelectedTextGoesWithItsPageWhileTheViewStays) {
  RenderedPage page(Page("<div><div><p id=p>alpha beta gamma</p></div></div>"));
  page.view->SelectAtPoint(POINT{50, 5});
  ASSERT_EQ(platform::ToUtf8(TextOf(page, "p")->GetSelectedText()), "beta ");
  page.document.BuildNodeTree("");
  page.Show();
  EXPECT_EQ(platform::ToUtf8(TextOf(page, "p")->GetSelectedText()), "");
  EXPECT_EQ(Collect(page), "");
}

TEST(Selection, ADragSelectsFromCharacterToCharacterOverLines) {
  RenderedPage page(Page("<p id=p style=\"width:70px\">aaaa bbbb cccc dddd eeee</p>"));
  // Lines of two words: "aaaa bbbb " / "cccc dddd " / "eeee".
  page.view->BeginSelection(POINT{15, 5});
  page.view->ExtendSelection(POINT{10, 30}, 2);
  page.view->OnClick(POINT{10, 30});
  EXPECT_EQ(platform::ToUtf8(TextOf(page, "p")->GetSelectedText()), "aa bbbb cccc dddd e");
  EXPECT_TRUE(page.view->UpdateHasSelection());
}

TEST(Selection, SelectedTextIsCollectedWithBreaksBetweenBlocks) {
  RenderedPage page(Page("<p id=a>first para</p><p id=b>second <b>bold</b> para</p><p>not this</p>"));
  const RECT b = page.BoxOf("b")->GetRect();
  page.view->BeginSelection(POINT{0, 0});
  page.view->ExtendSelection(POINT{b.right - 1, b.top + 2}, 2);
  // The body's own closing break is the one a clipboard trims.
  EXPECT_EQ(Collect(page), "first para|second bold para|");
}

TEST(Selection, SelectingNothingClearsTheSelection) {
  RenderedPage page(Page("<p id=p>some text</p>"));
  page.view->SelectAtPoint(POINT{3, 3});
  ASSERT_TRUE(TextOf(page, "p")->HasSelection());
  page.view->BeginSelection(POINT{3, 3});
  EXPECT_FALSE(TextOf(page, "p")->HasSelection());
  EXPECT_FALSE(page.view->UpdateHasSelection());
}

TEST(Selection, DrawingSelectedTextRestoresTheColoursAndTheMode) {
  RenderedPage page(Page("<p id=p>text</p>"));
  HDC dc = page.view->GetMemoryDC();
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  SetBkMode(dc, TRANSPARENT);
  const ComputedStyle& style = *page.Find("p")->GetComputedStyle();
  DrawSelectedText(*page.view, u"text", 4, style, RECT{0, 0, 50, 13}, true);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
}

TEST(ShowRect, BothHalvesCarryThirtyTwoBits) {
  const RECT rects[] = {{0, 0, 10, 20}, {5, 70000, 245, 70013}, {-3, -40, 2000000, 1000000000}};
  for (const RECT& rect : rects) {
    const ShowRectParams params = PackShowRect(rect);
    const RECT back = UnpackShowRect(params.wParam, params.lParam);
    EXPECT_EQ(back.left, rect.left);
    EXPECT_EQ(back.top, rect.top);
    EXPECT_EQ(back.right, rect.right);
    EXPECT_EQ(back.bottom, rect.bottom);
  }
}

}  // namespace
