// Replaced boxes as the forms subsystem will make them, through the box
// factory's control maker: a box of fixed size on a line, a new line when
// it does not fit, a line beside a narrow block, an anonymous block when
// its display is block, and one box for several wml:do of one name.
#include <gtest/gtest.h>

#include "render/anonymous_block_box.h"
#include "render/box_factory.h"
#include "render/replaced_box.h"
#include "render/tests/render_fixture.h"

namespace {

// A box as wide as its node's size attribute and as high as its maxlength.
class FixedBox : public ReplacedBox {
 public:
  FixedBox(DocumentView& view, Node& node) : ReplacedBox(view, node) {}
  BoxKind Kind() const override { return BoxKind::kControl; }
  void Prepare(FloatContext& floats) override {
    const Element* element = m_node->GetElement();
    m_content = RECT{0, 0, element->GetIntAttribute(AttrSize, 30), element->GetIntAttribute(AttrMaxlength, 10)};
    InlineBox::Prepare(floats);
  }
  void PaintAt(const RECT& rect) override { painted.push_back(rect); }
  std::vector<RECT> painted;
};

class FixedBoxMaker : public ControlBoxMaker {
 public:
  FixedBoxMaker() { BoxFactory::Instance().SetControlBoxMaker(this); }
  ~FixedBoxMaker() override { BoxFactory::Instance().SetControlBoxMaker(nullptr); }
  std::unique_ptr<RenderBox> CreateControlBox(DocumentView& view, Node& node) override {
    return std::make_unique<FixedBox>(view, node);
  }
};

std::string Page(const std::string& body) {
  return "<html><head><style>body{padding:0} p{margin:0}</style></head><body>" + body + "</body></html>";
}

std::string Placed(RenderedPage& page, const std::string& id) {
  RenderBox* box = page.BoxOf(id);
  if (auto* wrapper = dynamic_cast<AnonymousBlockBox*>(box)) box = &wrapper->GetInner();
  auto* fixed = dynamic_cast<FixedBox*>(box);
  if (fixed == nullptr) return "none";
  const RECT r = fixed->GetPlacedRect();
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top) + "]";
}

TEST(ReplacedBoxes, SitOnTheirLineAndBreakItWhenTheyDoNotFit) {
  FixedBoxMaker maker;
  RenderedPage page(Page("<p>abc<input id=a size=100 maxlength=20><input id=b size=150 maxlength=10>"
                         "<input id=c size=300 maxlength=10></p>"));
  // After 21 pixels of text; the next does not fit beside it; the widest
  // still starts a line of its own and widens it.
  EXPECT_EQ(Placed(page, "a"), "[21,0 100x20]") << page.Dump();
  EXPECT_EQ(Placed(page, "b"), "[0,20 150x10]");
  EXPECT_EQ(Placed(page, "c"), "[0,30 300x10]");
}

TEST(ReplacedBoxes, ShareTheLineOfANarrowBlockBeforeThem) {
  FixedBoxMaker maker;
  RenderedPage page(Page("<div style=\"width:100px;height:10px\"></div><input id=a size=50 maxlength=10>"));
  EXPECT_EQ(Placed(page, "a"), "[100,0 50x10]") << page.Dump();
}

TEST(ReplacedBoxes, DisplayBlockWrapsThemInAnAnonymousBlock) {
  FixedBoxMaker maker;
  RenderedPage page(Page("<p>x<input id=a style=\"display:block\" size=40 maxlength=12>y</p>"));
  ASSERT_NE(dynamic_cast<AnonymousBlockBox*>(page.BoxOf("a")), nullptr);
  EXPECT_EQ(Placed(page, "a"), "[0,13 40x12]") << page.Dump();
}

TEST(ReplacedBoxes, PaintingPlacesThemUnlessHidden) {
  FixedBoxMaker maker;
  RenderedPage page(Page("<p><input id=a><input id=h style=\"visibility:hidden\"></p>"));
  page.window->PaintNow();
  EXPECT_FALSE(static_cast<FixedBox*>(page.BoxOf("a"))->painted.empty());
  EXPECT_TRUE(static_cast<FixedBox*>(page.BoxOf("h"))->painted.empty());
}

TEST(ReplacedBoxes, OnlyTheFirstWmlDoOfANameWithATaskGetsABox) {
  FixedBoxMaker maker;
  RenderedPage page(
      "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
      "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card id=\"c\">"
      "<do id=\"first\" type=\"accept\" name=\"n\"><go href=\"#a\"/></do>"
      "<do id=\"second\" type=\"accept\" name=\"n\"><go href=\"#b\"/></do>"
      "<do id=\"noop\" type=\"options\" name=\"m\"><noop/></do>"
      "<do id=\"other\" type=\"options\" name=\"o\"><prev/></do>"
      "<do id=\"renamed\" type=\"accept\" name=\"r\"><go href=\"#c\"/></do>"
      "<do id=\"untyped\"><refresh/></do>"
      "<do id=\"unset\" type=\"$(none)\"><go href=\"#d\"/></do>"
      "<p>text</p></card></wml>");
  EXPECT_NE(Placed(page, "first"), "none");
  EXPECT_EQ(Placed(page, "second"), "none");
  EXPECT_EQ(Placed(page, "noop"), "none");
  EXPECT_NE(Placed(page, "other"), "none");
  // The name decides before the type; without a type the do is "unknown";
  // a type that comes out empty names nothing.
  EXPECT_NE(Placed(page, "renamed"), "none");
  EXPECT_NE(Placed(page, "untyped"), "none");
  EXPECT_EQ(Placed(page, "unset"), "none");
}

TEST(ReplacedBoxes, WithoutAMakerControlsGetNoBox) {
  RenderedPage page(Page("<p><input id=a></p>"));
  EXPECT_EQ(page.BoxOf("a"), nullptr);
}

}  // namespace
