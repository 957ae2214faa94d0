// Which rules the cascade matches for an element: only those filed under
// its type, id or classes (or under none), in the sheets' own order, which
// gives what matching every rule of every sheet in order gives; and the
// bound on the matching of a page's sheets, past which the page is styled
// without them.
#include <gtest/gtest.h>

#include "style/cascade_table.h"
#include "style/tests/fake_tree.h"

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The state layers a style may hold, the base layer first.
constexpr std::uint32_t kMasks[] = {0,
                                    StyleState::kLink,
                                    StyleState::kVisited,
                                    StyleState::kFocus,
                                    StyleState::kFocus | StyleState::kLink,
                                    StyleState::kUnknown};

// Every layer value of the style, property by property.
std::vector<std::string> Layers(const ComputedStyle& style) {
  std::vector<std::string> values;
  for (std::uint32_t mask : kMasks) {
    for (int id = 0; id < kCssLonghandCount; ++id) {
      values.push_back(Dump(style.GetLayerValue(static_cast<CssPropertyId>(id), mask)));
    }
  }
  return values;
}

// The style of `node` from every rule of the default, user and author sheets
// tried in order, as the cascade is defined.
std::vector<std::string> EveryRuleInOrder(const StyleSheetSet& set, const FakeNode& node) {
  std::vector<const StyleSheet*> sheets{StyleSheetSet::DefaultSheet(), set.UserSheet()};
  for (const auto& sheet : set.Sheets()) sheets.push_back(sheet.get());
  CascadeTable table;
  for (const StyleSheet* sheet : sheets) {
    if (!sheet) continue;
    for (const auto& rule : sheet->Rules()) {
      StateSpecificities map;
      const DeclarationBlock* block = rule->Match(CssMedia::kHandheld, node, set.IsCssCaseInsensitive(), map);
      if (!block) continue;
      for (const auto& [mask, specificity] : map) table.AddDeclarations(*block, sheet->Origin(), specificity, mask);
    }
  }
  return Layers(*table.ComputeStyle(node));
}

struct IndexCase {
  const char* name;
  std::string author;
  std::string user;
  std::string markup;
  bool caseInsensitive;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }

class FiledRules : public testing::TestWithParam<IndexCase> {};

TEST_P(FiledRules, GiveWhatEveryRuleInOrderGives) {
  const IndexCase& c = GetParam();
  StyleSheetSet set;
  set.SetCssCaseInsensitive(c.caseInsensitive);
  set.Add(ParseSheet(c.author, kOriginAuthor, 0, c.caseInsensitive));
  if (!c.user.empty()) set.SetUserSheet(ParseSheet(c.user, kOriginUser));
  FakeTree tree(c.markup);
  tree.StyleAll(set);
  std::size_t n = 0;
  for (FakeNode* element : tree.Elements()) {
    EXPECT_EQ(Layers(*element->m_style), EveryRuleInOrder(set, *element)) << "element " << n;
    ++n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, FiledRules,
    testing::Values(
        IndexCase{"KeysOfOneElement",
                  "p { color: red } .x { color: blue } p.x { color: green } #a { color: navy } p { color: olive }"
                  " * { margin-left: 1px } .y { margin-left: 2px } p.y { margin-left: 3px }",
                  "",
                  "<body><p/><p class=\"x\"/><p class=\"y x\" id=\"a\"/><p class=\"x y\"/><span class=\"y\"/></body>",
                  false},
        IndexCase{"GroupsOverSeveralKeys",
                  "p, .x, #a, * { margin-left: 1px } .x, p { margin-left: 2px } span, #a { margin-left: 3px }"
                  " .x, .y { color: red } .y, .x { color: blue }",
                  "", "<body><p class=\"x y\"/><p id=\"a\"/><span class=\"y x\"/><div class=\"z\"/></body>", false},
        IndexCase{
            "TiesGoToTheLaterRuleWhateverItsKey",
            ".x { color: red } .y { color: blue } .x { color: green } .y { margin-top: 1px } .x { margin-top: 2px }",
            "", "<body><p class=\"y x\"/><p class=\"x y\"/><p class=\"y\"/></body>", false},
        IndexCase{"RepeatedClassWords",
                  ".x { color: red } .y { color: blue } .x .y { margin-top: 1px } .x.y { margin-left: 2px }", "",
                  "<body><div class=\"x y x y x\"><p class=\"y y y\"/><p class=\"x x\"/></div></body>", false},
        IndexCase{"Combinators",
                  "div p { color: red } div > p + p { color: blue } .x span { margin-top: 1px } p + span { "
                  "margin-left: 2px }",
                  "", "<body><div class=\"x\"><p/><p><span/></p><span/></div><p/></body>", false},
        IndexCase{"IdsAndTypesWithoutRegardToCase",
                  "#Main { color: red } DIV#main { margin-top: 1px } #MAIN p { margin-left: 2px }", "",
                  "<body><div id=\"main\"><p/></div><div id=\"MAIN\"/></body>", true},
        IndexCase{"StateLayersAndUserRules",
                  "a:link { color: red } a:focus { color: green } .x:visited { color: olive } a { margin-top: 1px }",
                  "a { color: navy } :focus { margin-left: 3px !important } a:hover { color: gray }",
                  "<body><p><a href=\"/a\"/><a class=\"x\" href=\"/b\"/><a/></p></body>", false}),
    [](const testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// Pages whose sheets would take minutes to match: the first span meets the
// page's rules, the last is past the bound. Every span has an id, so none
// takes another's matches.
struct CostlyCase {
  const char* name;
  std::string sheet;
  std::string markup;
};

void PrintTo(const CostlyCase& c, std::ostream* out) { *out << c.name; }

constexpr int kSpans = 2000;
constexpr int kDeepSpans = 100;

std::string Spans(int count, const std::string& before = "", const std::string& after = "") {
  std::string spans;
  for (int i = 0; i < count; ++i) {
    const std::string id = i == 0 ? "first" : i + 1 == count ? "last" : "s" + std::to_string(i);
    spans += before + "<span id=\"" + id + "\" style=\"margin-top: 2px\">x</span>" + after;
  }
  return spans;
}

std::string DistinctClasses() {
  std::string sheet = "span { color: red }\n";
  for (int i = 0; i < 5000; ++i) sheet += ".r" + std::to_string(i) + " span { color: blue }\n";
  return sheet;
}

std::string DeepChains() {
  std::string sheet = "span { color: red }\n";
  for (int i = 0; i < 20; ++i) sheet += ".n" + std::to_string(i) + " " + Repeat("div ", 250) + "span { color: blue }\n";
  return sheet;
}

class CostlySheet : public testing::TestWithParam<CostlyCase> {
 protected:
  static std::string Value(FakeTree& tree, const char* id, CssPropertyId property) {
    return Dump(tree.ById(id).m_style->GetValue(property));
  }
};

TEST_P(CostlySheet, StylesTheRestWithoutThePagesSheetsAndDoesNotTryThemAgain) {
  const CostlyCase& c = GetParam();
  StyleSheetSet set;
  set.SetUserSheet(ParseSheet("span { text-indent: 5px }", kOriginUser));
  set.Add(ParseSheet(c.sheet));
  FakeTree tree("<body>" + c.markup + "</body>");
  tree.StyleAll(set);
  EXPECT_EQ(Value(tree, "first", kColor), "color:ff0000");
  EXPECT_EQ(Value(tree, "last", kColor), "color:000000");
  // The user sheet and the element's own style still apply.
  EXPECT_EQ(Value(tree, "last", kTextIndent), "px:5");
  EXPECT_EQ(Value(tree, "last", kMarginTop), "px:2");

  // Styled again (a card shown again, a sheet that came later), the page
  // is styled without them from the start.
  tree.StyleAll(set);
  EXPECT_EQ(Value(tree, "first", kColor), "color:000000");
  EXPECT_EQ(Value(tree, "first", kTextIndent), "px:5");

  // New content brings its sheets a bound of their own.
  set.Clear();
  set.Add(ParseSheet("span { color: red }"));
  tree.StyleAll(set);
  EXPECT_EQ(Value(tree, "last", kColor), "color:ff0000");
}

INSTANTIATE_TEST_SUITE_P(Pages, CostlySheet,
                         testing::Values(CostlyCase{"SameKeyRules", Repeat("p span { color: red }\n", 5000),
                                                    "<p>" + Spans(kSpans) + "</p>"},
                                         CostlyCase{"DistinctClasses", DistinctClasses(), Spans(kSpans, "<p>", "</p>")},
                                         CostlyCase{"DeepChains", DeepChains(),
                                                    Repeat("<div>", 500) + Spans(kDeepSpans) + Repeat("</div>", 500)}),
                         [](const testing::TestParamInfo<CostlyCase>& info) { return std::string(info.param.name); });

}  // namespace
