/*
 * Runs the CSS parser on short sheets, style attributes, media lists and single property values,
 * and checks which rules survive and which value a declaration ends up with. Text is widened and,
 * except for media lists and single values, wrapped in a stream before it reaches the parser; the
 * resulting values are mostly compared as the strings Dump makes of them. Refused input is judged
 * by what remains around it, so many cases place a good rule or declaration after the bad one.
 */
#include "style/css_parser.h"

#include <gtest/gtest.h>

#include "base/text/text_conversion.h"
#include "style/computed_style.h"
#include "style/tests/fake_tree.h"
#include "testing/case_names.h"

namespace {

struct Imported {
  std::unique_ptr<StyleSheet> sheet;
  std::vector<StyleImport> imports;
};

// Imports come back as a list beside the sheet and are not loaded here, so a test sees the URL as
// written, the media mask and the cascade position of each.
Imported ParseWithImports(const std::string& css, CascadeOrder order = CascadeOrder(0, 0)) {
  Imported result;
  WideString text = NarrowToWide(css);
  WideTextStream stream(text);
  Url base;
  base.Set("http://example.test/css/sheet.css", false);
  CssParser parser;
  result.sheet = parser.ParseStyleSheet(kOriginAuthor, stream, base, CssMedia::kAll, order, &result.imports);
  return result;
}

// The value a one-rule sheet gives the property, dumped; "-" when there is no rule or declaration.
std::string Declared(const std::string& css, CssPropertyId id) {
  auto sheet = ParseSheet(css);
  if (sheet->Rules().empty()) return "-";
  // Looks in the first rule only, so the property under test has to be declared there. A rule with
  // no usable declaration is not kept at all, which is why both checks end in the same "-".
  const auto* declaration = sheet->Rules().front()->m_declarations->Find(id);
  return declaration ? Dump(declaration->value.get()) : "-";
}

TEST(CssParserImports, RecordsEveryImportAndTheRulesAfterThem) {
  auto parsed = ParseWithImports(
      "@import url(a.css);\n@import url( 'a.css' ) handheld;\n@import 'b.css' screen;\n"
      "@import \"c.css\" all, handheld;\np { color: red }");
  // The import for screen alone is left out, so three of the four remain and c.css moves up to
  // index 2. The same URL named twice is listed twice.
  ASSERT_EQ(parsed.imports.size(), 3u);
  EXPECT_EQ(parsed.imports[0].m_url, u"a.css");
  EXPECT_EQ(parsed.imports[0].m_mediaMask, CssMedia::kAll);
  EXPECT_EQ(parsed.imports[1].m_url, u"a.css");
  EXPECT_EQ(parsed.imports[1].m_mediaMask, CssMedia::kHandheld);
  EXPECT_EQ(parsed.imports[2].m_url, u"c.css");
  EXPECT_EQ(parsed.sheet->Rules().size(), 1u);
}

TEST(CssParserImports, ImportedSheetsShareTheRangeAfterTheImportingSheet) {
  auto parsed = ParseWithImports("@import 'a.css';@import 'b.css';", CascadeOrder(10, 100));
  EXPECT_EQ(parsed.sheet->Order(), 10u);
  ASSERT_EQ(parsed.imports.size(), 2u);
  // The step of 100 is shared between two imports, 50 each: the first gets 10 + 50 = 60 and the
  // second 10 + 2 * 50 = 110. Both stay above the sheet's own 10, and the order of the imports is
  // kept.
  EXPECT_EQ(parsed.imports[0].m_order.m_order, 60u);
  EXPECT_EQ(parsed.imports[0].m_order.m_step, 50u);
  EXPECT_EQ(parsed.imports[1].m_order.m_order, 110u);
  // Numbering saturates at the top of the range instead of wrapping to the front.
  auto high = ParseWithImports("@import 'a.css';@import 'b.css';", CascadeOrder(0xFFFFFFF0, 0xFFFFFFFF));
  // Half of the step is 0x7FFFFFFF, and adding that to 0xFFFFFFF0 would already pass the 32-bit
  // limit.
  EXPECT_EQ(high.imports[1].m_order.m_order, 0xFFFFFFFFu);
}

TEST(CascadeOrderSplit, ReservesThenShares) {
  CascadeOrder order(0, 0xFFFFFFFF);
  // The second argument is taken off the step, then the rest is divided by the first: 0xFFFFFFFF -
  // 3 is 0xFFFFFFFC, and the next call leaves a quarter of that, 0x3FFFFFFF.
  order.Split(1, 3);
  EXPECT_EQ(order.m_step, 0xFFFFFFFCu);
  order.Split(4, 0);
  EXPECT_EQ(order.m_step, 0x3FFFFFFFu);
  CascadeOrder small(0, 2);
  small.Split(2, 5);  // never below zero
  EXPECT_EQ(small.m_step, 0u);
}

TEST(CssParserMedia, MediaRulesAndLists) {
  auto sheet = ParseSheet("@media handheld, all { p { color: red } } @media screen { p { color: blue } q { x: y } } "
                          "em { color: green }");
  // The screen block is dropped with both its rules, and parsing resumes at em. The two rules left
  // are the first p and em.
  ASSERT_EQ(sheet->Rules().size(), 2u);
  EXPECT_EQ(sheet->Rules()[0]->m_mediaMask, CssMedia::kAll);
  EXPECT_EQ(Dump(sheet->Rules()[1]->m_declarations->Find(kColor)->value.get()), "color:008000");
  // Media that do not apply add no bit, so 8 comes from handheld alone, wherever it stands in the
  // list. Names match in any case, but a leading space makes the list yield nothing.
  struct {
    const char* list;
    std::uint32_t mask;
  } cases[] = {{"handheld, screen", 8}, {"screen, handheld", 8}, {" handheld", 0}, {"ALL", 0x1ff},
               {"print", 0}, {"", 0}};
  for (const auto& c : cases) {
    CssParser parser;
    EXPECT_EQ(parser.ParseMediaList(NarrowToWide(c.list)), c.mask) << c.list;
  }
}

struct ValueCase {
  const char* css;
  CssPropertyId property;
  const char* expected;
};

class ParsedValues : public testing::TestWithParam<ValueCase> {};

TEST_P(ParsedValues, NormalisedOrRefused) {
  EXPECT_EQ(Declared(GetParam().css, GetParam().property), GetParam().expected) << GetParam().css;
}

// Lengths without a unit become pixels, and numbers too large stop at 2147483647 in size. In rgb()
// a percentage is cut down, 50% of 255 giving 127 or 7f, and integers are limited to 0 to 255, so
// 300 gives ff and -1 gives 00; fractions and a mix of integers and percentages are refused. URLs
// are resolved against the sheet's base and lose their fragment. Escapes that name no valid
// character give U+FFFD. In "1px 2px #12" the bad third term is dropped, and the left margin comes
// from the second.
INSTANTIATE_TEST_SUITE_P(
    Terms, ParsedValues,
    testing::Values(
        ValueCase{"p { margin: -5 }", kMarginLeft, "px:-5"},
        ValueCase{"p { color: #FC0 }", kColor, "color:ffcc00"},
        ValueCase{"p { color: #FFCC0 }", kColor, "-"},
        ValueCase{"p { color: -#fff }", kColor, "-"},
        ValueCase{"p { color: rgb(100%, 50%, 0%) }", kColor, "color:ff7f00"},
        ValueCase{"p { color: rgb(0%, 0%, 100%) }", kColor, "color:0000ff"},
        ValueCase{"p { color: RGB(300, -1, 128) }", kColor, "color:ff0080"},
        ValueCase{"p { color: rgb(1.5, 2, 3) }", kColor, "-"},
        ValueCase{"p { color: rgb(10, 20%, 30) }", kColor, "-"},
        ValueCase{"p { color: rgb(1, 2) }", kColor, "-"},
        ValueCase{"p { background-image: url( 'pic.png#frag' ) }", kBackgroundImage,
                  "uri:http://example.test/css/pic.png"},
        ValueCase{"p { background-image: url(/img/a\\)b.png) }", kBackgroundImage,
                  "uri:http://example.test/img/a)b.png"},
        ValueCase{"p { background-image: url(ftp://host/a.png) }", kBackgroundImage, "-"},
        ValueCase{"p { margin: 1px 2px #12 }", kMarginLeft, "px:2"},
        ValueCase{"p { width: 99999999999 }", kWidth, "px:2147483647"},
        ValueCase{"p { margin-left: -99999999999.5px }", kMarginLeft, "px:-2147483647"},
        ValueCase{"p { font-family: \"a\\\"b\" }", kFontFamily, "str:a\"b"},
        ValueCase{"p { font-family: '\\41 b\\\nc' }", kFontFamily, "str:Abc"},
        ValueCase{"p { font-family: '\\1F600', '\\D800', '\\110000', '\\0' }", kFontFamily,
                  "str:\xF0\x9F\x98\x80,str:\xEF\xBF\xBD,str:\xEF\xBF\xBD,str:\xEF\xBF\xBD"},
        ValueCase{"p { COLOR: Red ! important }", kColor, "color:ff0000"},
        ValueCase{"p { colour: red; color: blue }", kColor, "color:0000ff"},
        ValueCase{"p { color red; color: blue }", kColor, "color:0000ff"},
        ValueCase{"p { margin: -a }", kMarginTop, "-"}),
    [](const auto& info) { return CaseName(info.index, info.param.css); });

TEST(CssParserValues, ImportantFlagAndLastDeclarationWins) {
  auto sheet = ParseSheet("p { color: red !important; color: blue; margin-top: 1px ! important }");
  const DeclarationBlock& block = *sheet->Rules().front()->m_declarations;
  EXPECT_EQ(Dump(block.Find(kColor)->value.get()), "color:0000ff");
  // The later colour replaces the earlier one together with its flag, so nothing of the first
  // !important is left in the block.
  EXPECT_FALSE(block.Find(kColor)->important);
  EXPECT_TRUE(block.Find(kMarginTop)->important);
}

TEST(CssParserValues, DeepFunctionNestingIsRefusedWithoutExhaustingTheStack) {
  std::string css = "p { color: ";
  // A parser that called itself for each open parenthesis would run out of stack here, so the
  // nesting it follows has to be bounded.
  for (int i = 0; i < 200000; ++i) css += "rgb(";
  css += "1,2,3";
  auto sheet = ParseSheet(css);
  EXPECT_TRUE(sheet->Rules().empty());
  // One nested rgb() is already no colour: p loses its single declaration and with it the rule,
  // while q is read normally.
  auto shallow = ParseSheet("p { color: rgb(rgb(1,2,3), 2, 3) } q { color: rgb(1, 2, 3) }");
  ASSERT_EQ(shallow.get()->Rules().size(), 1u);
  EXPECT_EQ(Dump(shallow->Rules()[0]->m_declarations->Find(kColor)->value.get()), "color:010203");
}

struct RecoveryCase {
  const char* css;
  std::size_t rules;
};

class SheetRecovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(SheetRecovery, SkipsWhatItCannotUse) {
  EXPECT_EQ(ParseSheet(GetParam().css)->Rules().size(), GetParam().rules) << GetParam().css;
}

// An at-rule that cannot be used takes the next block with it: "@foo bar; p {color:red}" leaves 0
// rules, and a q rule after that makes it 1. An @import that follows a rule swallows q in the same
// way. One bad selector in a list, as in "p, , q", drops the whole rule. A rule missing its
// closing brace at the end of the sheet is kept, and so is "p >" with nothing after the
// combinator, whereas a leading ">" is refused. Rules without a usable declaration do not count.
INSTANTIATE_TEST_SUITE_P(
    Rules, SheetRecovery,
    testing::Values(RecoveryCase{"@font-face { font-family: x } p { color: red }", 1},
                    RecoveryCase{"@page :first { margin: 1in } p { color: red }", 1},
                    RecoveryCase{"@foo bar; p {color:red}", 0},
                    RecoveryCase{"@foo bar; p {color:red} q {color: red}", 1},
                    RecoveryCase{"p, , q { color: red } em { color: red }", 1},
                    RecoveryCase{"a* { color: red } q { color: red }", 1},
                    RecoveryCase{"p { foo: bar } q { }", 0},
                    RecoveryCase{"@charset \"utf-8\"; <!-- p { color: red } -->", 1},
                    RecoveryCase{"@import 'x.css'; p { color: red } @import 'y.css'; q { color: red }", 1},
                    RecoveryCase{"p:nth-child(odd) { color: red } a[href] {color:red} a[x=\"y\"] {color:red}", 1 + 2},
                    RecoveryCase{"p { color: red", 1}, RecoveryCase{"p > { color: red }", 1},
                    RecoveryCase{"> p { color: red } q { color: red }", 1}),
    [](const auto& info) { return CaseName(info.index, info.param.css); });

// A comment or token longer than the scanner's buffer costs only what holds it.
TEST(SheetRecovery, LongCommentsAndTokensDoNotEndTheSheet) {
  const std::string filler(20000, 'x');
  auto sheet = ParseSheet("p { color: red } /* " + filler + " */ q { color: blue }");
  EXPECT_EQ(sheet->Rules().size(), 2u);
  // The overlong URL costs its own declaration only; the colour after it in the same block is
  // still found.
  EXPECT_EQ(Declared("p { background-image: url(data:image/png;base64," + filler + "); color: red }", kColor),
            "color:ff0000");
  EXPECT_EQ(Declared("p { background-image: url(data:image/png;base64," + filler + "); color: red }",
                     kBackgroundImage),
            "-");
  sheet = ParseSheet(".a" + filler + " { color: red } q { color: blue }");
  // An overlong class name takes its whole rule along, so q becomes the first rule.
  ASSERT_EQ(sheet->Rules().size(), 1u);
  EXPECT_EQ(Dump(sheet->Rules()[0]->m_declarations->Find(kColor)->value.get()), "color:0000ff");
}

TEST(CssParserSelectors, TooManyCompoundsAreRefused) {
  std::string css;
  // One compound above the limit refuses the rule, while exactly kMaxCompounds below is accepted.
  // The space before the brace does not start a further compound.
  for (int i = 0; i < CssParser::kMaxCompounds + 1; ++i) css += "a ";
  EXPECT_TRUE(ParseSheet(css + "{ color: red }")->Rules().empty());
  std::string fits;
  for (int i = 0; i < CssParser::kMaxCompounds; ++i) fits += "a ";
  EXPECT_EQ(ParseSheet(fits + "{ color: red }")->Rules().size(), 1u);
}

TEST(CssParserAttributes, StyleAttributeAndPropertyValue) {
  Url base;
  base.Set("http://example.test/page.html", false);
  // The stray brace ends what is used: colour stays red, although a blue one follows. The
  // background shorthand fills the image property, and the bad margin leaves no entry behind.
  WideString text = u"color: red; background: url(i.png); margin: x; } color: blue";
  WideTextStream stream(text);
  CssParser parser;
  auto block = parser.ParseStyleAttribute(stream, base);
  ASSERT_TRUE(block);
  EXPECT_EQ(Dump(block->Find(kColor)->value.get()), "color:ff0000");
  EXPECT_EQ(Dump(block->Find(kBackgroundImage)->value.get()), "uri:http://example.test/i.png");
  EXPECT_FALSE(block->Find(kMarginTop));

  // With no usable declaration the result is null rather than an empty block, so callers have to
  // test it before calling Find.
  WideString empty = u"nothing: here";
  WideTextStream emptyStream(empty);
  CssParser second;
  EXPECT_FALSE(second.ParseStyleAttribute(emptyStream, base));

  // A value is read from the first character, so the leading space in " left" refuses it, while
  // text after a complete value, as in "middle x", is ignored. A negative height yields no block.
  struct {
    CssPropertyId property;
    const char* text;
    const char* expected;
  } values[] = {{kTextAlign, "center", "kw:2"}, {kWidth, "50%", "pct:50"}, {kWidth, "120", "px:120"},
                {kHeight, "-3", "-"},           {kVerticalAlign, "middle x", "kw:5"}, {kTextAlign, " left", "-"}};
  for (const auto& v : values) {
    CssParser valueParser;
    auto valueBlock = valueParser.ParsePropertyValue(v.property, NarrowToWide(v.text));
    EXPECT_EQ(valueBlock ? Dump(valueBlock->Find(v.property)->value.get()) : "-", v.expected) << v.text;
  }
}

TEST(CssParserAttributes, CollectUrlsFindsFirstUriValues) {
  auto sheet = ParseSheet("p { background-image: url(a.png) } q { list-style-image: url(b.png); color: red }");
  std::vector<WideString> urls;
  sheet->CollectUrls(urls);
  ASSERT_EQ(urls.size(), 2u);
  // URLs come in rule order and already resolved against the sheet's base; the colour adds
  // nothing.
  EXPECT_EQ(urls[0], u"http://example.test/css/a.png");
  EXPECT_EQ(urls[1], u"http://example.test/css/b.png");
}

}  // namespace
