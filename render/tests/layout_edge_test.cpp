// Layout edge cases as a table: a page (at a view width), an element by id,
// and the content rectangle or the box kind layout gives it. The pages use
// the fixed test face: a font of n pixels is n high and every character
// (n + 1) / 2 wide; the body's padding is reset so pages start at (0, 0).
#include <gtest/gtest.h>

#include <string>

#include "render/box_dump.h"
#include "render/render_box.h"
#include "render/tests/render_fixture.h"

namespace {

struct EdgeCase {
  const char* name;
  int width;
  const char* body;   // inside <body>
  const char* id;
  const char* expect;  // "[x,y wxh]" of the content rectangle, or a box kind
};

std::string RectText(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top) + "]";
}

const EdgeCase kCases[] = {
    // Block boxes and margins.
    {"bottom 10 then top 16 are 16 apart", 240,
     "<div style='margin:0 0 10px 0;height:10px'></div><div id=b style='margin-top:16px;height:10px'></div>", "b",
     "[0,26 240x10]"},
    {"bottom 20 then top 5 are 20 apart", 240,
     "<div style='margin:0 0 20px 0;height:10px'></div><div id=b style='margin-top:5px;height:10px'></div>", "b",
     "[0,30 240x10]"},
    {"a negative bottom margin does not pull up the block after it", 240,
     "<div style='margin-bottom:-5px;height:10px'></div><div id=b style='height:10px'></div>", "b",
     "[0,10 240x10]"},
    {"text between blocks ends the collapsing", 240,
     "<div style='margin-bottom:20px;height:10px'></div>x<div id=b style='margin-top:5px;height:10px'></div>", "b",
     "[0,48 240x10]"},
    {"width 50% of a 300 band is 150", 320, "<div style='padding:10px'><div id=a style='width:50%'>x</div></div>",
     "a", "[10,10 150x13]"},
    {"padding-top 10% of a 240 view is 24", 240, "<div id=a style='padding-top:10%'>x</div>", "a", "[0,24 240x13]"},
    {"border style none has no width", 240, "<div id=a style='border-width:10px;border-style:none'>x</div>", "a",
     "[0,0 240x13]"},
    {"border style hidden has no width", 240, "<div id=a style='border:10px hidden'>x</div>", "a", "[0,0 240x13]"},
    {"three lines of 12 in a 100-high block end 36 below", 240,
     "<div id=a style='height:100px;font-size:12px'>a<br>b<br>c</div>", "a", "[0,0 240x36]"},
    {"an empty 100-high block is 100 high", 240, "<div id=a style='height:100px'></div>", "a", "[0,0 240x100]"},
    {"a 50-wide block grows to its 80-wide word", 240,
     "<div id=a style='width:50px;font-size:20px'>abcdefgh</div>", "a", "[0,0 80x20]"},
    {"a definite width wraps the text inside it", 240,
     "<div id=a style='width:100px;font-size:20px'>abcd abcd abcd</div>", "a", "[0,0 100x40]"},
    {"centred 60 of 200 starts at 70", 240,
     "<div style='width:200px;text-align:center;font-size:20px'><span id=s>abcdef</span></div>", "s",
     "[70,0 60x20]"},
    {"a word before a child block is not glued to the word after it", 240,
     "<div>aaaaaaaaaaaaaaaaaaaaaaaa <span id=s>b bbbb</span><div>x</div>cccccc</div>", "s", "[175,0 42x13]"},
    {"text after a child block starts a new line", 240,
     "<div>x<div style='width:50px'>y</div><span id=s>z</span></div>", "s", "[0,26 7x13]"},
    {"a right border takes room after the text", 240,
     "<div style='font-size:20px'><span style='border-right:4px solid'>ab</span><span id=t>cd</span></div>", "t",
     "[24,0 20x20]"},
    {"a left border takes no room on the line", 240,
     "<div style='font-size:20px'>ab<span id=s style='border-left:4px solid'>cd</span></div>", "s",
     "[20,0 20x20]"},
    {"a wrapped inline box indents its next line", 240,
     "<div style='width:100px;font-size:20px'><span id=s style='padding-left:10px'>abcd abcd abcd</span></div>",
     "s", "[10,0 90x40]"},
    // Text.
    {"two br make one empty line of an M's height", 240, "<div id=a>a<br><br>b</div>", "a", "[0,0 240x39]"},
    {"two 40-wide words break in a 60 band", 240, "<div id=a style='width:60px;font-size:20px'>abc abcd</div>", "a",
     "[0,0 60x40]"},
    {"a word split by b moves whole to the next line", 240,
     "<div style='width:100px;font-size:20px'>abcdef gh<b id=b>ij</b></div>", "b", "[20,20 20x20]"},
    {"a leading space after a space takes no room", 240,
     "<div style='font-size:20px'>ab <span id=s> cd</span></div>", "s", "[30,0 20x20]"},
    {"pre a, line feed, b is two lines", 240, "<pre id=p>a\nb</pre>", "p", "[0,0 240x26]"},
    {"pre keeps its leading spaces", 240, "<pre style='margin:0'><span id=s>  ab</span></pre>", "s",
     "[0,0 28x13]"},
    {"pre text may start with a line feed", 240, "<pre id=p style='margin:0'><b>x</b>\nab</pre>", "p",
     "[0,0 240x26]"},
    {"nowrap keeps a long sentence on one line", 240,
     "<div id=a style='white-space:nowrap;width:50px'>aaaa bbbb cccc</div>", "a", "[0,0 98x13]"},
    {"a word longer than the band widens its line", 240, "<div id=a style='width:50px'>aaaaaaaaaaaa</div>", "a",
     "[0,0 84x13]"},
    // Rules.
    {"hr is 2 high and as wide as its band", 240, "<hr id=h>", "h", "[1,1 238x2]"},
    {"hr of 50% centred", 240, "<hr id=h style='width:50%;text-align:center'>", "h", "[60,1 119x2]"},
    // Tables (an XHTML td starts a row of its own).
    {"xhtml cells stand in rows of their own", 240, "<table><tr><td>a</td><td id=b>b</td></tr></table>", "b",
     "[0,13 240x13]"},
    // The box factory.
    {"a div with display none gives its p a box that is never laid out", 240,
     "<div style='display:none'><p id=p>text</p></div>", "p", "[0,0 0x0]"},
    {"li with display list-item", 240, "<ul><li id=l>x</li></ul>", "l", "ListItemBox"},
    {"li with display inline", 240, "<ul><li id=l style='display:inline'>x</li></ul>", "l", "InlineBox"},
    {"a with display block is wrapped", 240, "<a id=a href='x' style='display:block'>x</a>", "a",
     "AnonymousBlockBox"},
    {"br with display block is wrapped", 240, "<br id=b style='display:block'>", "b", "AnonymousBlockBox"},
    {"a span with display none has no box", 240, "<span id=s style='display:none'>text</span>", "s", "none"},
    {"input without the forms subsystem has no box", 240, "<input id=i type=text>", "i", "none"},
    // Hostile lengths end in a large page, not an overflow.
    {"a margin of two billion pixels is clamped", 240,
     "<div id=a style='margin-left:2000000000px'>x</div>", "a", "[16777216,0 7x13]"},
    {"a width of 1e9% is clamped", 240, "<div id=a style='width:1000000000%'>x</div>", "a",
     "[0,0 16777216x13]"},
};

class LayoutEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(LayoutEdge, Case) {
  const EdgeCase& edge = GetParam();
  PageOptions options;
  options.width = edge.width;
  RenderedPage page(std::string("<html><head><style>body{padding:0}</style></head><body>") + edge.body +
                        "</body></html>",
                    options);
  Node* node = page.Find(edge.id);
  ASSERT_NE(node, nullptr) << edge.name;
  RenderBox* box = BoxOf(node);
  const std::string expect = edge.expect;
  if (expect == "none") {
    EXPECT_EQ(box, nullptr) << edge.name;
    return;
  }
  ASSERT_NE(box, nullptr) << edge.name;
  if (expect[0] == '[') {
    EXPECT_EQ(RectText(box->GetRect()), expect) << edge.name << "\n" << page.Dump();
  } else {
    EXPECT_EQ(std::string(BoxKindName(box->Kind())), expect) << edge.name;
  }
}

// Spaces alone between blocks show nothing, so they get no box; spaces
// beside inline content may separate words and keep theirs, and so do
// preformatted line feeds.
TEST(SpaceBoxes, OnlySpacesBetweenBlocksGoWithoutABox) {
  const std::string tail =
      "</div><p id=p><b>x</b> <i>y</i></p><pre id=r><b>x</b>\n<i>y</i></pre>"
      "<p><span id=i><b style='display:block'>z</b> </span>z</p></body></html>";
  RenderedPage page("<html><body><div id=d>\n<p>a</p>\n<p>b</p>\n" + tail);
  auto textBoxes = [&](const char* id) {
    std::string kinds;
    for (const auto& child : page.Find(id)->Children()) {
      if (child->GetElementId() == ElemText) kinds += BoxOf(child.get()) != nullptr ? "T" : "-";
    }
    return kinds;
  };
  EXPECT_EQ(textBoxes("d"), "---");
  EXPECT_EQ(textBoxes("p"), "T");
  EXPECT_EQ(textBoxes("r"), "T");
  // An inline box's edge is no line's edge.
  EXPECT_EQ(textBoxes("i"), "T");
  // The blocks stand where they stand without the spaces.
  RenderedPage without("<html><body><div id=d><p>a</p><p>b</p>" + tail);
  EXPECT_EQ(RectText(page.BoxOf("p")->GetRect()), RectText(without.BoxOf("p")->GetRect()));
  EXPECT_EQ(RectText(page.BoxOf("d")->GetRect()), RectText(without.BoxOf("d")->GetRect()));
}

INSTANTIATE_TEST_SUITE_P(Table, LayoutEdge, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

}  // namespace
