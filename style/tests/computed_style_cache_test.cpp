// Elements styled alike share a computation; elements that only look alike
// must not: each style found again has to be the one its element would get
// from a set that has computed nothing before.
#include "style/computed_style_cache.h"

#include <gtest/gtest.h>

#include "style/css_property_table.h"
#include "style/tests/fake_tree.h"

namespace {

constexpr std::uint32_t kStates[] = {0, StyleState::kLink, StyleState::kVisited, StyleState::kFocus};

// Everything a style answers: the current value and each layer's value of every property.
std::string Values(const ComputedStyle& style) {
  std::string out;
  for (int id = 0; id < kCssLonghandCount; ++id) {
    const auto property = static_cast<CssPropertyId>(id);
    out += Dump(style.GetValue(property));
    for (std::uint32_t mask : kStates) out += " " + Dump(style.GetLayerValue(property, mask));
    out += "\n";
  }
  return out;
}

std::unique_ptr<StyleSheetSet> SetOf(const std::string& css) {
  auto set = std::make_unique<StyleSheetSet>();
  if (!css.empty()) set->Add(ParseSheet(css));
  return set;
}

// The node's style from a fresh set, its ancestors keeping the styles they have.
std::string Alone(const std::string& css, const FakeNode& node) {
  auto set = SetOf(css);
  return Values(*set->ComputeStyle(node, CssMedia::kHandheld));
}

struct LookAlikeCase {
  const char* name;
  const char* css;
  const char* markup;  // two elements with ids "one" and "two" whose styles differ
};

const LookAlikeCase kLookAlikes[] = {
    {"inherited colour", ".a { color: red } .b { color: blue }",
     "<body><div class=\"a\"><p id=\"one\"/></div><div class=\"b\"><p id=\"two\"/></div></body>"},
    {"lengths against the parent's font size", ".a { font-size: 10px } .b { font-size: 20px } p { font-size: 2em; margin-left: 1em }",
     "<body><div class=\"a\"><p id=\"one\"/></div><div class=\"b\"><p id=\"two\"/></div></body>"},
    {"style attribute", "", "<body><p id=\"one\" style=\"color: red\"/><p id=\"two\" style=\"color: blue\"/></body>"},
    {"presentational attribute", "", "<body><p id=\"one\" align=\"left\"/><p id=\"two\" align=\"right\"/></body>"},
    {"state layer inherited from the same element", "a:focus { color: red } .big:focus { font-weight: bold }",
     "<body><a class=\"big\" href=\"x\"><a id=\"one\" href=\"y\"/></a>"
     "<span class=\"big\"><a id=\"two\" href=\"y\"/></span></body>"},
};

TEST(ComputedStyleCache, LookAlikesGetTheirOwnStyles) {
  for (const LookAlikeCase& c : kLookAlikes) {
    SCOPED_TRACE(c.name);
    auto set = SetOf(c.css);
    FakeTree tree(c.markup);
    tree.StyleAll(*set);
    // Styled twice, so that the second time every style can come from the cache.
    tree.StyleAll(*set);
    const FakeNode& one = tree.ById("one");
    const FakeNode& two = tree.ById("two");
    EXPECT_EQ(Values(*one.m_style), Alone(c.css, one));
    EXPECT_EQ(Values(*two.m_style), Alone(c.css, two));
    EXPECT_NE(Values(*one.m_style), Values(*two.m_style));
  }
}

// Elements of one type, id and class share what the sheets declare for
// them, unless a rule tried for them looks at their ancestors or siblings.
TEST(ComputedStyleCache, ElementsAlikeInTypeIdAndClassKeepTheirContext) {
  struct Case {
    const char* css;
    const char* markup;  // elements 2 and 3 are alike; their styles differ
  };
  const Case cases[] = {
      {"div p { color: red }", "<body><div><p class=\"x\"/></div><p class=\"x\"/></body>"},
      {"div > p.x { color: red }", "<body><div><p class=\"x\"/></div><p class=\"x\"/></body>"},
      {"h1 + p { color: red }", "<body><h1/><p class=\"x\"/><p class=\"x\"/></body>"},
      {"p, div .x { color: red }", "<body><div><span class=\"x\"/></div><span class=\"x\"/></body>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    auto set = SetOf(c.css);
    FakeTree tree(c.markup);
    tree.StyleAll(*set);
    std::vector<FakeNode*> alike;
    for (FakeNode* element : tree.Elements()) {
      if (element->GetElementId() == ElemP || element->GetElementId() == ElemSpan) alike.push_back(element);
    }
    ASSERT_EQ(alike.size(), 2u);
    EXPECT_EQ(Values(*alike[0]->m_style), Alone(c.css, *alike[0]));
    EXPECT_EQ(Values(*alike[1]->m_style), Alone(c.css, *alike[1]));
    EXPECT_NE(Values(*alike[0]->m_style), Values(*alike[1]->m_style));
  }
}

TEST(ComputedStyleCache, AlikeElementsShareOneStyle) {
  auto set = SetOf(".item { margin: 1em 0 } h3 { color: #036 }");
  FakeTree tree("<body><div class=\"item\"><h3 id=\"one\"/></div><div class=\"item\"><h3 id=\"two\"/></div></body>");
  tree.StyleAll(*set);
  FakeNode& one = tree.ById("one");
  const FakeNode& two = tree.ById("two");
  EXPECT_EQ(one.m_style, two.m_style);
  EXPECT_NE(one.m_style->GetContentId(), 0u);
  EXPECT_EQ(one.m_style->GetContentId(), two.m_style->GetContentId());
  EXPECT_EQ(Values(*two.m_style), Alone(".item { margin: 1em 0 } h3 { color: #036 }", two));
  // A node that changes its style changes a copy: the other keeps the shared one.
  const std::string shared = Values(*two.m_style);
  one.OwnStyle().AddState(StyleState::kFocus);
  EXPECT_NE(one.m_style, two.m_style);
  EXPECT_EQ(Values(*two.m_style), shared);
  EXPECT_EQ(two.m_style->GetActiveMask(), 0u);
  EXPECT_EQ(one.m_style->GetContentId(), two.m_style->GetContentId());
}

TEST(ComputedStyleCache, ParentStateOrChangedParentIsNotMistakenForTheOldOne) {
  const std::string css = "a:link { font-size: 20px } span { font-size: 2em }";
  auto set = SetOf(css);
  FakeTree tree("<body><a href=\"x\"><span id=\"one\"/></a><a href=\"x\"><span id=\"two\"/></a></body>");
  tree.StyleAll(*set);
  FakeNode& first = *tree.ById("one").m_parent;
  FakeNode& second = *tree.ById("two").m_parent;
  ASSERT_EQ(first.m_style->GetContentId(), second.m_style->GetContentId());
  // The second link shows its link state; its child computes against it.
  second.OwnStyle().AddState(StyleState::kLink);
  FakeNode& two = tree.ById("two");
  two.m_style = set->ComputeStyle(two, CssMedia::kHandheld);
  EXPECT_EQ(Values(*two.m_style), Alone(css, two));
  EXPECT_NE(Values(*two.m_style), Values(*tree.ById("one").m_style));

  // A value set by hand in the first link's style.
  static const CssValue navy = CssValue::Integer(CssKind::kColor, 0x000080);
  first.OwnStyle().SetLayerValue(kColor, &navy, 0);
  EXPECT_EQ(first.m_style->GetContentId(), 0u);
  FakeNode& one = tree.ById("one");
  one.m_style = set->ComputeStyle(one, CssMedia::kHandheld);
  EXPECT_EQ(Dump(one.m_style->GetValue(kColor)), "color:000080");
}

// Fonts are made for the styles a document shares (for its character set):
// once it forgets them, no element gets one of them again.
TEST(ComputedStyleCache, ForgottenStylesAreNotFoundAgain) {
  auto set = SetOf(".item { margin: 1em 0 } p { color: #036 }");
  FakeTree tree("<body><div class=\"item\"><p/><p/></div><div class=\"item\"><p/></div></body>");
  // Twice, so that every element is styled from what the set remembers.
  tree.StyleAll(*set);
  tree.StyleAll(*set);
  std::vector<StyleRef> before;
  for (FakeNode* element : tree.Elements()) before.push_back(element->m_style);
  set->ForgetComputedStyles();
  tree.StyleAll(*set);
  const std::vector<FakeNode*> elements = tree.Elements();
  ASSERT_EQ(elements.size(), before.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    EXPECT_NE(elements[i]->m_style, before[i]) << i;
    EXPECT_EQ(Values(*elements[i]->m_style), Values(*before[i])) << i;
  }
}

TEST(ComputedStyleCache, ANewResolutionComputesAgain) {
  const std::string css = ".a { font-size: 16px } p { font-size: larger }";
  auto set = SetOf(css);
  FakeTree tree("<body><div class=\"a\"><p id=\"one\"/></div></body>");
  tree.StyleAll(*set);
  FakeNode& one = tree.ById("one");
  const std::string at96 = Values(*one.m_style);
  SetCssDpi(120);
  one.m_style = set->ComputeStyle(one, CssMedia::kHandheld);
  const std::string at120 = Values(*one.m_style);
  EXPECT_EQ(at120, Alone(css, one));
  SetCssDpi(96);
  EXPECT_NE(at96, at120);
}

}  // namespace
