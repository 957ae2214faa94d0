// Hostile pages end in a laid-out page, never in a hang, an overflow or a
// crash: deep nesting, huge lengths and font sizes, and tables of spanning
// cells nested in one another (each spanning cell is prepared, laid out and
// painted once, not once per slot it covers), and text that changes under
// its laid-out boxes.
#include <gtest/gtest.h>

#include <string>

#include "render/layout_limits.h"
#include "render/render_box.h"
#include "render/tests/render_fixture.h"

namespace {

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

TEST(Hostile, DeepNestingOfEveryBoxKind) {
  for (const char* open : {"<div>", "<span>", "<ul><li>", "<b>", "<table><tr><td>", "<a href=\"x\">"}) {
    RenderedPage page("<html><body>" + Repeat(open, 600) + "deep text" + "</body></html>");
    EXPECT_NE(page.view->GetRootBox(), nullptr) << open;
    EXPECT_GT(page.view->GetContentHeight(), 0) << open;
  }
}

TEST(Hostile, StackedHugeMarginsSaturate) {
  RenderedPage page("<html><body>" + Repeat("<div style=\"margin-top:16777216px;padding:16777216px\">x</div>", 200) +
                    "</body></html>");
  EXPECT_LE(page.view->GetContentHeight(), layout::kCoordLimit);
  EXPECT_GT(page.view->GetContentHeight(), 1 << 28);
  page.view->ScrollTo(ViewPoint{0, page.view->GetContentHeight()});
  page.window->PaintNow();
}

TEST(Hostile, HugeAndNegativeLengths) {
  RenderedPage page(
      "<html><body><div id=a style=\"font-size:1000000000px\">x</div>"
      "<div id=b style=\"width:-5px;height:-5px;padding:-2000000000px\">y</div>"
      "<div id=c style=\"text-indent:2000000000px\">z</div>"
      "<div style=\"border:2000000000px solid\">w</div></body></html>");
  const RECT a = page.BoxOf("a")->GetRect();
  EXPECT_EQ(a.bottom - a.top, 512);  // the largest font size
  const RECT b = page.BoxOf("b")->GetRect();
  EXPECT_GE(b.right - b.left, 0);
  page.window->PaintNow();
}

// A WML table whose every level has a cell spanning its two columns,
// holding the next level: a cell prepared once per slot would take 2^depth.
std::string NestedSpans(int depth) {
  std::string inner = "x";
  for (int i = 0; i < depth; ++i) {
    inner = "<table columns=\"2\"><tr><td colspan=\"2\">" + inner +
            "</td></tr><tr><td>a</td><td>b</td></tr></table>";
  }
  return inner;
}

TEST(Hostile, NestedSpanningTables) {
  RenderedPage page(
      "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
      "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card id=\"c\"><p>" +
      NestedSpans(40) + "</p></card></wml>");
  EXPECT_NE(page.view->GetRootBox(), nullptr);
  page.window->PaintNow();
}

// Boxes read their node's text: a text that changes length under a laid-out
// page (a new character set) is neither painted, copied nor dumped from the
// old fragments until the next layout measures it.
TEST(Hostile, TextThatShrinksUnderItsBoxIsNotReadPastItsEnd) {
  RenderedPage page("<html><body><p>" + Repeat("caf\xC3\xA9 ol\xC3\xA9 ", 40) + "</p></body></html>");
  constexpr std::int32_t kLatin1 = 4;
  constexpr std::int32_t kUtf8 = 106;
  page.document.SetEncoding(kLatin1);
  page.Show();
  EXPECT_NE(page.Dump().find("\"caf\xC3\x83\xC2\xA9 ol\xC3\x83\xC2\xA9 "), std::string::npos) << page.Dump();
  page.view->SelectAll();
  page.document.SetEncoding(kUtf8);
  page.view->Redraw();
  page.view->CopyPageText();
  // No fragment of the old layout is read against the new text.
  EXPECT_EQ(page.Dump().find("ol\xC3\xA9"), std::string::npos) << page.Dump();
  page.Show();
  EXPECT_NE(page.Dump().find("\"caf\xC3\xA9 ol\xC3\xA9 "), std::string::npos) << page.Dump();
}

TEST(Hostile, ALongUnbrokenWordAndAHugeText) {
  RenderedPage page("<html><body><p>" + std::string(200000, 'w') + "</p><pre>" + Repeat("line\n", 20000) +
                    "</pre></body></html>");
  EXPECT_GT(page.view->GetContentWidth(), 200000 * 7 - 1);
  page.window->PaintNow();
}

}  // namespace
