// Origins, importance, specificity, presentational and style attributes,
// state layers and computed values, on small trees.
#include <gtest/gtest.h>

#include "style/css_parser.h"
#include "style/tests/fake_tree.h"
#include "testing/case_names.h"

namespace {

class Cascade : public testing::Test {
 protected:
  // Styles the tree with the given author and user sheets over the default sheet.
  void Style(FakeTree& tree, const std::string& author, const std::string& user = "") {
    if (!author.empty()) set.Add(ParseSheet(author, kOriginAuthor));
    if (!user.empty()) set.SetUserSheet(ParseSheet(user, kOriginUser));
    tree.StyleAll(set);
  }
  static std::string Value(const FakeNode& node, CssPropertyId id) { return Dump(node.m_style->GetValue(id)); }
  StyleSheetSet set;
};

TEST_F(Cascade, SpecificityOfTheBestMatchingSelectorOfAGroup) {
  FakeTree tree("<body><p class=\"x\"/><p/></body>");
  auto sheet = ParseSheet("p, p.x { color: red }");
  StateSpecificities withClass, without;
  ASSERT_TRUE(sheet->Rules()[0]->Match(CssMedia::kHandheld, tree.Element(1), false, withClass));
  ASSERT_TRUE(sheet->Rules()[0]->Match(CssMedia::kHandheld, tree.Element(2), false, without));
  EXPECT_EQ(withClass, (StateSpecificities{{0, 0x101}}));
  EXPECT_EQ(without, (StateSpecificities{{0, 1}}));
  auto attribute = ParseSheet("a[href] { color: red }");
  FakeTree links("<body><a/><a href=\"x\"/></body>");
  StateSpecificities map;
  EXPECT_TRUE(attribute->Rules()[0]->Match(CssMedia::kHandheld, links.Element(1), false, map));
  EXPECT_EQ(map, (StateSpecificities{{0, 1}}));
}

TEST_F(Cascade, OnlyTheSubjectsPseudoClassesMakeALayer) {
  FakeTree tree("<body><a><span id=\"s\">t</span></a><p><span id=\"q\">t</span></p><p id=\"p\"/></body>");
  Style(tree, "a:focus span { color: red } p:first-child { color: green } p:first-child span { color: olive }");
  EXPECT_EQ(Value(tree.ById("s"), kColor), "color:ff0000");
  EXPECT_EQ(Value(tree.ById("q"), kColor), "color:808000");
  EXPECT_EQ(Value(tree.ById("p"), kColor), "color:000000");
  tree.ById("p").OwnStyle().AddState(StyleState::kFocus);
  EXPECT_EQ(Value(tree.ById("p"), kColor), "color:000000");
  StateSpecificities map;
  set.Sheets().front()->Rules()[2]->Match(CssMedia::kHandheld, tree.ById("q"), false, map);
  EXPECT_EQ(map, (StateSpecificities{{0, 0x102}}));
}

struct WinnerCase {
  const char* name;
  const char* markup;  // the element with id "t" is checked
  const char* author;
  const char* user;
  CssPropertyId property;
  const char* expected;
};

class CascadeWinner : public Cascade, public testing::WithParamInterface<WinnerCase> {};

TEST_P(CascadeWinner, Wins) {
  const WinnerCase& c = GetParam();
  FakeTree tree(c.markup);
  Style(tree, c.author, c.user);
  EXPECT_EQ(Value(tree.ById("t"), c.property), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CascadeWinner,
    testing::Values(
        WinnerCase{"style attribute ties with an id rule and comes later",
                   "<body><p id=\"t\" style=\"color: blue\"/></body>", "#t { color: red }", "", kColor, "color:0000ff"},
        WinnerCase{"more specific rule beats the style attribute",
                   "<body><p id=\"t\" style=\"color: blue\"/></body>", "p#t { color: red }", "", kColor, "color:ff0000"},
        WinnerCase{"author important beats the style attribute",
                   "<body><p id=\"t\" style=\"color: blue\"/></body>", "p { color: red !important }", "", kColor,
                   "color:ff0000"},
        WinnerCase{"presentational attribute loses to any author rule",
                   "<body><table><tr><td id=\"t\" align=\"center\"/></tr></table></body>", "* { text-align: left }", "",
                   kTextAlign, "kw:0"},
        WinnerCase{"presentational attribute beats the default sheet",
                   "<body><table><tr><th id=\"t\" align=\"right\"/></tr></table></body>", "", "", kTextAlign, "kw:1"},
        WinnerCase{"presentational attribute beats a normal user rule",
                   "<body><table><tr><td id=\"t\" align=\"center\"/></tr></table></body>", "",
                   "td { text-align: right }", kTextAlign, "kw:2"},
        WinnerCase{"user important beats author important", "<body><p id=\"t\"/></body>",
                   "p#t { color: red !important }", "p { color: green !important }", kColor, "color:008000"},
        WinnerCase{"author normal beats user normal", "<body><p id=\"t\"/></body>", "p { color: red }",
                   "#t { color: green }", kColor, "color:ff0000"},
        WinnerCase{"equal specificity: the later rule", "<body><p id=\"t\"/></body>",
                   "p { color: red } p { color: blue }", "", kColor, "color:0000ff"},
        WinnerCase{"attribute widths and heights", "<body><img id=\"t\" width=\"40\" height=\"x\"/></body>", "", "",
                   kWidth, "px:40"},
        WinnerCase{"media of the rule", "<body><p id=\"t\"/></body>",
                   "@media screen { p { color: red } } @media handheld { p { margin-top: 1px } }", "", kMarginTop,
                   "px:1"},
        WinnerCase{"inherited from the parent", "<body><div style=\"color: red; margin-top: 3px\"><p id=\"t\"/></div></body>",
                   "", "", kColor, "color:ff0000"},
        WinnerCase{"not inherited without inherit", "<body><div style=\"margin-top: 3px\"><p id=\"t\"/></div></body>",
                   "p { margin: 0 }", "", kMarginTop, "px:0"},
        WinnerCase{"declared inherit", "<body><div style=\"margin-top: 3px\"><span id=\"t\"/></div></body>",
                   "span { margin-top: inherit }", "", kMarginTop, "px:3"},
        WinnerCase{"border colour is the element colour", "<body><p id=\"t\"/></body>",
                   "p { color: lime; border-style: solid }", "", kBorderLeftColor, "color:00ff00"},
        WinnerCase{"em margins against the element's font size", "<body><p id=\"t\"/></body>",
                   "p { font-size: 10pt; margin-top: 2em }", "", kMarginTop, "pt:20"},
        WinnerCase{"ex widths", "<body><p id=\"t\"/></body>", "p { font-size: 10pt; width: 1ex }", "", kWidth,
                   "pt:7.168405365"},
        WinnerCase{"em paddings", "<body><p id=\"t\"/></body>", "p { font-size: 12pt; padding-left: 0.5em }", "",
                   kPaddingLeft, "pt:6"},
        WinnerCase{"em border widths", "<body><p id=\"t\"/></body>", "p { font-size: 8pt; border-top-width: 2em }", "",
                   kBorderTopWidth, "pt:16"},
        WinnerCase{"em heights", "<body><p id=\"t\"/></body>", "p { font-size: 8pt; height: 3em }", "", kHeight,
                   "pt:24"},
        WinnerCase{"percentages stay for layout", "<body><p id=\"t\"/></body>", "p { width: 40% }", "", kWidth,
                   "pct:40"},
        WinnerCase{"ex font size", "<body><span style=\"font-size: 10pt\"><i id=\"t\"/></span></body>",
                   "i { font-size: 1.395010395010395ex }", "", kFontSize, "pt:10"},
        WinnerCase{"em font size from a px parent", "<body><span style=\"font-size: 16px\"><i id=\"t\"/></span></body>",
                   "i { font-size: 2em }", "", kFontSize, "px:32"},
        WinnerCase{"text-indent keeps em", "<body><p id=\"t\"/></body>", "p { font-size: 10pt; text-indent: 2em }", "",
                   kTextIndent, "em:2"},
        WinnerCase{"bolder against the parent", "<body><span><b id=\"t\"/></span></body>", "b { font-weight: bolder }",
                   "", kFontWeight, "kw:700"},
        WinnerCase{"lighter against the parent", "<body><span style=\"font-weight: 200\"><b id=\"t\"/></span></body>",
                   "b { font-weight: lighter }", "", kFontWeight, "kw:200"},
        WinnerCase{"larger from 10pt", "<body><span style=\"font-size: 10pt\"><b id=\"t\"/></span></body>",
                   "b { font-size: larger }", "", kFontSize, "pt:12"},
        WinnerCase{"larger from 11pt", "<body><span style=\"font-size: 11pt\"><b id=\"t\"/></span></body>",
                   "b { font-size: larger }", "", kFontSize, "pt:14.4"},
        WinnerCase{"larger from 20pt", "<body><span style=\"font-size: 20pt\"><b id=\"t\"/></span></body>",
                   "b { font-size: larger }", "", kFontSize, "pt:17.28"},
        WinnerCase{"smaller from 6pt", "<body><span style=\"font-size: 6pt\"><b id=\"t\"/></span></body>",
                   "b { font-size: smaller }", "", kFontSize, "pt:6.887052342"},
        WinnerCase{"smaller from 20pt", "<body><span style=\"font-size: 20pt\"><b id=\"t\"/></span></body>",
                   "b { font-size: smaller }", "", kFontSize, "pt:17.28"},
        WinnerCase{"percent and ex font sizes", "<body><span style=\"font-size: 20pt\"><i id=\"t\"/></span></body>",
                   "i { font-size: 50% }", "", kFontSize, "pt:10"},
        WinnerCase{"h1 under the body from the default sheet", "<body><h1 id=\"t\"/></body>", "", "", kFontSize,
                   "pt:19.4"},
        WinnerCase{"h1 weight", "<body><h1 id=\"t\"/></body>", "", "", kFontWeight, "kw:700"},
        WinnerCase{"h1 margin from its own font size", "<body><h1 id=\"t\"/></body>", "", "", kMarginTop,
                   "pt:12.998"},
        WinnerCase{"nested lists lose their vertical margins", "<body><ul><li><ol id=\"t\"/></li></ul></body>", "", "",
                   kMarginTop, "px:0"},
        WinnerCase{"wml card from the default sheet", "<card id=\"t\"/>", "", "", kDisplay, "kw:2"},
        WinnerCase{"deep em nesting stays finite",
                   "<body><div style=\"font-size: 2147483647em\"><div style=\"font-size: 2147483647em\">"
                   "<p id=\"t\" style=\"font-size: 2147483647em\"/></div></div></body>",
                   "", "", kFontSize, "pt:2147483647"}),
    NameField());

TEST_F(Cascade, StateLayersFromDefaultAndAuthorSheets) {
  FakeTree tree("<body><a id=\"t\" href=\"x\">link</a><img id=\"i\" src=\"a.png\"/></body>");
  Style(tree, "a { color: red }");
  FakeNode& link = tree.ById("t");
  EXPECT_EQ(Value(link, kColor), "color:ff0000");
  link.OwnStyle().AddState(StyleState::kLink);
  EXPECT_EQ(Value(link, kColor), "color:0000ff");  // any state layer beats the base layer
  EXPECT_EQ(Value(link, kTextDecoration), "kw:1");
  link.OwnStyle().AddState(StyleState::kFocus);
  EXPECT_EQ(Value(link, kColor), "color:ffffff");
  EXPECT_EQ(Value(link, kBackgroundColor), "color:0000ff");
  EXPECT_EQ(Value(link, kTextDecoration), "kw:0");
  link.OwnStyle().AddState(StyleState::kVisited);
  link.OwnStyle().RemoveState(StyleState::kFocus);
  EXPECT_EQ(Value(link, kColor), "color:800080");

  FakeNode& image = tree.ById("i");
  image.OwnStyle().AddState(StyleState::kFocus);
  for (CssPropertyId id : {kBorderTopStyle, kBorderRightStyle, kBorderBottomStyle, kBorderLeftStyle}) {
    EXPECT_EQ(Value(image, id), "kw:4");
  }
  for (CssPropertyId id : {kBorderTopWidth, kBorderRightWidth, kBorderBottomWidth, kBorderLeftWidth}) {
    EXPECT_EQ(Value(image, id), "px:3");
  }
  EXPECT_EQ(Value(image, kBorderLeftColor), "color:0000ff");
}

TEST_F(Cascade, AuthorLinkRuleBeatsTheDefaultLinkLayer) {
  FakeTree tree("<body><a id=\"t\" href=\"x\"><span id=\"s\">x</span></a></body>");
  Style(tree, "a:link { color: red }");
  tree.ById("t").OwnStyle().AddState(StyleState::kLink);
  EXPECT_EQ(Value(tree.ById("t"), kColor), "color:ff0000");
  // A child of another element inherits the parent's base values into its layers.
  FakeNode& span = tree.ById("s");
  EXPECT_EQ(Value(span, kColor), "color:000000");
}

TEST_F(Cascade, TextNodesGetNoStyle) {
  FakeTree tree("<body><p>text</p></body>");
  Style(tree, "");
  FakeNode& p = tree.Element(1);
  ASSERT_EQ(p.m_children.size(), 1u);
  EXPECT_EQ(p.m_children[0]->m_style, nullptr);
  EXPECT_EQ(p.m_children[0]->GetComputedStyle(), p.m_style.get());
}

TEST_F(Cascade, EveryPropertyHasAValue) {
  FakeTree tree("<body><p/></body>");
  Style(tree, "");
  for (int id = 0; id < kCssLonghandCount; ++id) {
    EXPECT_NE(tree.Element(1).m_style->GetValue(static_cast<CssPropertyId>(id)), nullptr) << id;
  }
  EXPECT_EQ(tree.Element(1).m_style->GetBackgroundKind(), 1);
}

TEST_F(Cascade, CaseRuleIsPerDocument) {
  FakeTree tree("<body><div id=\"Main\"/></body>");
  set.Add(ParseSheet("DIV { margin-top: 1px } #main { margin-left: 2px }", kOriginAuthor, 0, true));
  set.SetCssCaseInsensitive(true);
  tree.StyleAll(set);
  EXPECT_EQ(Value(tree.Element(1), kMarginTop), "px:1");
  EXPECT_EQ(Value(tree.Element(1), kMarginLeft), "px:2");

  StyleSheetSet xml;  // another document, parsed and styled with the rule off
  xml.Add(ParseSheet("DIV { margin-top: 1px } #main { margin-left: 2px } #Main { margin-right: 3px }"));
  FakeTree other("<body><div id=\"Main\"/></body>");
  other.StyleAll(xml);
  EXPECT_EQ(Value(other.Element(1), kMarginTop), "kw:0");
  EXPECT_EQ(Value(other.Element(1), kMarginLeft), "kw:0");
  EXPECT_EQ(Value(other.Element(1), kMarginRight), "px:3");
}

// Elements alike in type and class take the same matches, found again for
// each; classes of one length and first letter stay apart, and a sheet that
// comes later is matched again for every element.
TEST_F(Cascade, ElementsAlikeInTypeAndClassShareTheirMatchesAndNoOthers) {
  FakeTree tree(
      "<body><p class=\"ab\"/><p class=\"ac\"/><p class=\"ab\"/><div class=\"ab\"/><p class=\"ac\"/>"
      "<p/><p class=\"ab\"/></body>");
  Style(tree, ".ab { margin-top: 1px } .ac { margin-top: 2px } div.ab { margin-left: 3px }");
  const char* const tops[] = {"px:1", "px:2", "px:1", "px:1", "px:2", "pt:6.7", "px:1"};
  const char* const lefts[] = {"px:0", "px:0", "px:0", "px:3", "px:0", "px:0", "px:0"};
  for (std::size_t i = 0; i < std::size(tops); ++i) {
    EXPECT_EQ(Value(tree.Element(i + 1), kMarginTop), tops[i]) << i;
    EXPECT_EQ(Value(tree.Element(i + 1), kMarginLeft), lefts[i]) << i;
  }
  Style(tree, "p.ab { margin-top: 4px }");
  EXPECT_EQ(Value(tree.Element(1), kMarginTop), "px:4");
  EXPECT_EQ(Value(tree.Element(2), kMarginTop), "px:2");
  EXPECT_EQ(Value(tree.Element(4), kMarginTop), "px:1");
  EXPECT_EQ(Value(tree.Element(7), kMarginTop), "px:4");
}

}  // namespace

namespace {

TEST(SelectorMatching, LongDescendantChainsOverDeepTreesStayPolynomial) {
  std::string markup = "<body>";
  for (int i = 0; i < 250; ++i) markup += "<div>";
  markup += "<span id=\"s\"/>";
  for (int i = 0; i < 250; ++i) markup += "</div>";
  markup += "</body>";
  FakeTree tree(markup);
  std::string many;
  for (int i = 0; i < 200; ++i) many += "div ";
  auto matching = ParseSheet(many + "span { color: red }");
  auto failing = ParseSheet("p " + many + "span { color: red }");
  auto tooDeep = ParseSheet(many + many.substr(0, 4 * 51) + "span { color: red }");  // 251 divs
  EXPECT_TRUE(MatchSelector(*matching->Rules()[0]->m_selectors->m_chain, tree.ById("s"), false));
  EXPECT_FALSE(MatchSelector(*failing->Rules()[0]->m_selectors->m_chain, tree.ById("s"), false));
  EXPECT_FALSE(MatchSelector(*tooDeep->Rules()[0]->m_selectors->m_chain, tree.ById("s"), false));
}

}  // namespace
