// Accepted and refused values, expansion, initial values and inheritance
// of every longhand and shorthand.
#include "style/css_property_table.h"

#include <gtest/gtest.h>

#include "style/declaration_block.h"
#include "style/tests/fake_tree.h"
#include "testing/case_names.h"

namespace {

struct DeclCase {
  const char* declaration;  // inside "p { ... }"
  CssPropertyId property;
  const char* expected;  // dumped value, "-" when nothing is stored
};

std::string Stored(const DeclCase& c) {
  auto sheet = ParseSheet(std::string("p { ") + c.declaration + " }");
  if (sheet->Rules().empty()) return "-";
  const auto* declaration = sheet->Rules().front()->m_declarations->Find(c.property);
  return declaration ? Dump(declaration->value.get()) : "-";
}

class PropertyValues : public testing::TestWithParam<DeclCase> {};

TEST_P(PropertyValues, AcceptedNormalisedOrRefused) {
  EXPECT_EQ(Stored(GetParam()), GetParam().expected) << GetParam().declaration;
}

INSTANTIATE_TEST_SUITE_P(
    Background, PropertyValues,
    testing::Values(
        DeclCase{"background-attachment: FIXED", kBackgroundAttachment, "kw:1"},
        DeclCase{"background-attachment: fixed scroll", kBackgroundAttachment, "-"},
        DeclCase{"background-color: TRANSPARENT", kBackgroundColor, "transparent"},
        DeclCase{"background-color: Navy", kBackgroundColor, "color:000080"},
        DeclCase{"background-color: orange", kBackgroundColor, "-"},
        DeclCase{"background-image: none", kBackgroundImage, "none"},
        DeclCase{"background-image: 'a.png'", kBackgroundImage, "-"},
        DeclCase{"background-image: foo(x)", kBackgroundImage, "-"},
        DeclCase{"background-repeat: no-repeat", kBackgroundRepeat, "kw:3"},
        DeclCase{"background-repeat: repeat-y", kBackgroundRepeat, "kw:2"},
        DeclCase{"background-position: left", kBackgroundPosition, "pct:0 pct:50"},
        DeclCase{"background-position: top", kBackgroundPosition, "pct:50 pct:0"},
        DeclCase{"background-position: top left", kBackgroundPosition, "pct:0 pct:0"},
        DeclCase{"background-position: bottom right", kBackgroundPosition, "pct:100 pct:100"},
        DeclCase{"background-position: top bottom", kBackgroundPosition, "pct:50 pct:100"},
        DeclCase{"background-position: left right", kBackgroundPosition, "pct:0 pct:50"},
        DeclCase{"background-position: center top", kBackgroundPosition, "pct:50 pct:0"},
        DeclCase{"background-position: center left", kBackgroundPosition, "pct:0 pct:50"},
        DeclCase{"background-position: 10px top", kBackgroundPosition, "-"},
        DeclCase{"background-position: left 10px", kBackgroundPosition, "-"},
        DeclCase{"background-position: -10px 20%", kBackgroundPosition, "px:-10 pct:20"},
        DeclCase{"background-position: 5", kBackgroundPosition, "px:5 pct:50"},
        DeclCase{"background-position: 1px, 2px", kBackgroundPosition, "-"},
        DeclCase{"background-position: 1px 2px 3px", kBackgroundPosition, "-"},
        DeclCase{"background: red url(a.png) no-repeat", kBackgroundImage, "uri:http://example.test/css/a.png"},
        DeclCase{"background: red url(a.png) no-repeat", kBackgroundAttachment, "kw:0"},
        DeclCase{"background: red url(a.png) no-repeat", kBackgroundPosition, "pct:0 pct:0"},
        DeclCase{"background: red url(a.png) no-repeat", kBackgroundRepeat, "kw:3"},
        DeclCase{"background: red, blue", kBackgroundColor, "-"},
        DeclCase{"background: red, blue", kBackgroundImage, "-"},
        DeclCase{"background: red blue", kBackgroundColor, "color:0000ff"},
        DeclCase{"background: red 1 2 3 4 5", kBackgroundColor, "-"},
        DeclCase{"background: inherit", kBackgroundPosition, "inherit"}),
    [](const auto& info) { return CaseName(info.index, info.param.declaration); });

INSTANTIATE_TEST_SUITE_P(
    Borders, PropertyValues,
    testing::Values(
        DeclCase{"border-top-color: #123456", kBorderTopColor, "color:123456"},
        DeclCase{"border-top-color: transparent", kBorderTopColor, "-"},
        DeclCase{"border-left-style: dashed", kBorderLeftStyle, "kw:3"},
        DeclCase{"border-left-style: wavy", kBorderLeftStyle, "-"},
        DeclCase{"border-right-width: thick", kBorderRightWidth, "kw:5"},
        DeclCase{"border-right-width: 2", kBorderRightWidth, "px:2"},
        DeclCase{"border-right-width: -1px", kBorderRightWidth, "-"},
        DeclCase{"border-right-width: 10%", kBorderRightWidth, "-"},
        DeclCase{"border-bottom-width: 0.5em", kBorderBottomWidth, "em:0.5"},
        DeclCase{"border: 1px inset", kBorderLeftWidth, "px:1"},
        DeclCase{"border: 1px inset", kBorderBottomStyle, "kw:8"},
        DeclCase{"border: 1px inset", kBorderTopColor, "elemcolor"},
        DeclCase{"border: thin red solid dotted", kBorderTopColor, "-"},
        DeclCase{"border: thin red dotted", kBorderRightColor, "color:ff0000"},
        DeclCase{"border-top: thick", kBorderTopStyle, "kw:0"},
        DeclCase{"border-top: thick", kBorderBottomWidth, "-"},
        DeclCase{"border-color: transparent", kBorderLeftColor, "transparent"},
        DeclCase{"border-color: red blue", kBorderLeftColor, "color:0000ff"},
        DeclCase{"border-color: red blue", kBorderBottomColor, "color:ff0000"},
        DeclCase{"border-color: red transparent", kBorderTopColor, "-"},
        DeclCase{"border-style: solid dashed dotted", kBorderLeftStyle, "kw:3"},
        DeclCase{"border-style: solid dashed dotted", kBorderBottomStyle, "kw:2"},
        DeclCase{"border-width: 1px 2px 3px 4px", kBorderLeftWidth, "px:4"},
        DeclCase{"border-width: 1px 2px 3px 4px 5px", kBorderLeftWidth, "-"},
        DeclCase{"border-width: inherit", kBorderTopWidth, "inherit"}),
    [](const auto& info) { return CaseName(info.index, info.param.declaration); });

INSTANTIATE_TEST_SUITE_P(
    BoxAndLayout, PropertyValues,
    testing::Values(
        DeclCase{"clear: both", kClear, "kw:2"}, DeclCase{"clear: all", kClear, "-"},
        DeclCase{"display: list-item", kDisplay, "kw:3"}, DeclCase{"display: table", kDisplay, "-"},
        DeclCase{"float: right", kFloat, "kw:1"}, DeclCase{"float: center", kFloat, "-"},
        DeclCase{"height: auto", kHeight, "auto"}, DeclCase{"height: 10pt", kHeight, "pt:10"},
        DeclCase{"height: -1px", kHeight, "-"}, DeclCase{"height: 1.5", kHeight, "-"},
        DeclCase{"width: 50%", kWidth, "pct:50"}, DeclCase{"width: 3deg", kWidth, "-"},
        DeclCase{"margin: 5", kMarginRight, "px:5"}, DeclCase{"margin: 1.5", kMarginTop, "-"},
        DeclCase{"margin: inherit", kMarginBottom, "inherit"}, DeclCase{"margin: auto 1px", kMarginLeft, "px:1"},
        DeclCase{"margin: 1px 2px 3px", kMarginLeft, "px:2"}, DeclCase{"margin: 1px 2px 3px", kMarginBottom, "px:3"},
        DeclCase{"margin-left: -2px", kMarginLeft, "px:-2"}, DeclCase{"margin: 1px, 2px", kMarginTop, "-"},
        DeclCase{"padding: -2px", kPaddingTop, "-"}, DeclCase{"padding: 1cm 2mm", kPaddingLeft, "mm:2"},
        DeclCase{"padding-top: 2in", kPaddingTop, "in:2"}, DeclCase{"padding-top: auto", kPaddingTop, "-"},
        DeclCase{"vertical-align: text-bottom", kVerticalAlign, "kw:7"},
        DeclCase{"visibility: collapse", kVisibility, "kw:2"}),
    [](const auto& info) { return CaseName(info.index, info.param.declaration); });

INSTANTIATE_TEST_SUITE_P(
    Fonts, PropertyValues,
    testing::Values(
        DeclCase{"font-family: Times New Roman, serif", kFontFamily, "str:Times New Roman,str:serif"},
        DeclCase{"font-family: a b c d", kFontFamily, "str:a b c d"},
        DeclCase{"font-family: 'x' y", kFontFamily, "-"}, DeclCase{"font-family: '', x", kFontFamily, "-"},
        DeclCase{"font-family: x, 3", kFontFamily, "-"}, DeclCase{"font-family: x,", kFontFamily, "-"},
        DeclCase{"font-size: x-large", kFontSize, "pt:14.4"}, DeclCase{"font-size: xx-small", kFontSize, "pt:6.887052342"},
        DeclCase{"font-size: larger", kFontSize, "rel:0"}, DeclCase{"font-size: smaller", kFontSize, "rel:1"},
        DeclCase{"font-size: 150%", kFontSize, "pct:150"}, DeclCase{"font-size: -1pt", kFontSize, "-"},
        DeclCase{"font-style: oblique", kFontStyle, "kw:1"}, DeclCase{"font-variant: small-caps", kFontVariant, "kw:1"},
        DeclCase{"font-weight: 450", kFontWeight, "-"}, DeclCase{"font-weight: 1000", kFontWeight, "-"},
        DeclCase{"font-weight: 600", kFontWeight, "kw:600"}, DeclCase{"font-weight: bold", kFontWeight, "kw:700"},
        DeclCase{"font-weight: lighter", kFontWeight, "rel:300"}, DeclCase{"font-weight: bolder", kFontWeight, "rel:700"},
        DeclCase{"font: bold 14pt serif", kFontWeight, "kw:700"}, DeclCase{"font: bold 14pt serif", kFontSize, "pt:12"},
        DeclCase{"font: bold 14pt serif", kFontFamily, "str:arial"}, DeclCase{"font: italic", kFontStyle, "kw:0"},
        DeclCase{"font: normal", kFontStyle, "kw:2"}, DeclCase{"font: 9pt", kFontSize, "pt:9"},
        DeclCase{"font: 9pt/11pt x", kFontSize, "pt:12"}, DeclCase{"font: inherit", kFontFamily, "inherit"}),
    [](const auto& info) { return CaseName(info.index, info.param.declaration); });

INSTANTIATE_TEST_SUITE_P(
    TextAndLists, PropertyValues,
    testing::Values(
        DeclCase{"color: inherit", kColor, "inherit"}, DeclCase{"color: transparent", kColor, "-"},
        DeclCase{"color: rgb(10%, 20%, 30%)", kColor, "color:19334c"}, DeclCase{"color: red blue", kColor, "-"},
        DeclCase{"list-style-image: url(b.png)", kListStyleImage, "uri:http://example.test/css/b.png"},
        DeclCase{"list-style-position: inside", kListStylePosition, "kw:0"},
        DeclCase{"list-style-type: lower-latin", kListStyleType, "kw:6"},
        DeclCase{"list-style-type: upper-latin", kListStyleType, "kw:7"},
        DeclCase{"list-style: square inside", kListStyleType, "kw:2"},
        DeclCase{"list-style: square inside", kListStyleImage, "none"},
        DeclCase{"list-style: none", kListStyleType, "kw:8"},
        DeclCase{"list-style: none", kListStyleImage, "none"},
        DeclCase{"text-align: justify", kTextAlign, "kw:3"},
        DeclCase{"text-decoration: line-through", kTextDecoration, "kw:4"},
        DeclCase{"text-decoration: underline overline", kTextDecoration, "-"},
        DeclCase{"text-indent: -2em", kTextIndent, "em:-2"}, DeclCase{"text-indent: 10%", kTextIndent, "pct:10"},
        DeclCase{"text-transform: uppercase", kTextTransform, "kw:1"},
        DeclCase{"white-space: nowrap", kWhiteSpace, "kw:2"}, DeclCase{"white-space: pre-wrap", kWhiteSpace, "-"}),
    [](const auto& info) { return CaseName(info.index, info.param.declaration); });

TEST(PropertyTable, NamesAndLookup) {
  const auto& table = GetCssProperties();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kCssPropertyCount));
  for (int i = 1; i < kCssLonghandCount; ++i) EXPECT_LT(table[i - 1].name, table[i].name);
  for (int i = kCssLonghandCount + 1; i < kCssPropertyCount; ++i) EXPECT_LT(table[i - 1].name, table[i].name);
  EXPECT_EQ(LookupCssProperty(u"COLOR"), kColor);
  EXPECT_EQ(LookupCssProperty(u"width"), kWidth);
  EXPECT_EQ(LookupCssProperty(u"background"), kCssLonghandCount);
  EXPECT_EQ(LookupCssProperty(u"padding"), kCssPropertyCount - 1);
  EXPECT_EQ(LookupCssProperty(u"colour"), -1);
  EXPECT_EQ(LookupCssProperty(u""), -1);
}

struct InitialCase {
  CssPropertyId property;
  const char* initial;
  bool inherited;
};

class InitialValues : public testing::TestWithParam<InitialCase> {};

TEST_P(InitialValues, InitialAndInheritance) {
  const CssProperty& property = GetCssProperties()[GetParam().property];
  EXPECT_EQ(Dump(property.initial.get()), GetParam().initial);
  EXPECT_EQ(property.inherit != nullptr, GetParam().inherited);
}

INSTANTIATE_TEST_SUITE_P(
    Longhands, InitialValues,
    testing::Values(
        InitialCase{kBackgroundAttachment, "kw:0", false}, InitialCase{kBackgroundColor, "transparent", false},
        InitialCase{kBackgroundImage, "none", false}, InitialCase{kBackgroundPosition, "pct:0 pct:0", false},
        InitialCase{kBackgroundRepeat, "kw:0", false}, InitialCase{kBorderBottomColor, "elemcolor", false},
        InitialCase{kBorderBottomStyle, "kw:0", false}, InitialCase{kBorderBottomWidth, "kw:3", false},
        InitialCase{kBorderLeftColor, "elemcolor", false}, InitialCase{kBorderLeftStyle, "kw:0", false},
        InitialCase{kBorderLeftWidth, "kw:3", false}, InitialCase{kBorderRightColor, "elemcolor", false},
        InitialCase{kBorderRightStyle, "kw:0", false}, InitialCase{kBorderRightWidth, "kw:3", false},
        InitialCase{kBorderTopColor, "elemcolor", false}, InitialCase{kBorderTopStyle, "kw:0", false},
        InitialCase{kBorderTopWidth, "kw:3", false}, InitialCase{kClear, "kw:3", false},
        InitialCase{kColor, "color:000000", true}, InitialCase{kDisplay, "kw:1", false},
        InitialCase{kFloat, "kw:2", false}, InitialCase{kFontFamily, "str:arial", true},
        InitialCase{kFontSize, "pt:12", true}, InitialCase{kFontStyle, "kw:2", true},
        InitialCase{kFontVariant, "kw:0", true}, InitialCase{kFontWeight, "kw:500", true},
        InitialCase{kHeight, "auto", false}, InitialCase{kListStyleImage, "none", true},
        InitialCase{kListStylePosition, "kw:1", true}, InitialCase{kListStyleType, "kw:0", true},
        InitialCase{kMarginBottom, "kw:0", false}, InitialCase{kMarginLeft, "kw:0", false},
        InitialCase{kMarginRight, "kw:0", false}, InitialCase{kMarginTop, "kw:0", false},
        InitialCase{kPaddingBottom, "kw:0", false}, InitialCase{kPaddingLeft, "kw:0", false},
        InitialCase{kPaddingRight, "kw:0", false}, InitialCase{kPaddingTop, "kw:0", false},
        InitialCase{kTextAlign, "kw:0", true}, InitialCase{kTextDecoration, "kw:0", true},
        InitialCase{kTextIndent, "kw:0", true}, InitialCase{kTextTransform, "kw:3", true},
        InitialCase{kVerticalAlign, "kw:0", false}, InitialCase{kVisibility, "kw:0", false},
        InitialCase{kWhiteSpace, "kw:0", true}, InitialCase{kWidth, "auto", false}),
    [](const auto& info) { return CaseName(GetCssProperties()[info.param.property].name); });

TEST(DeclarationBlock, LaterDeclarationReplacesEvenImportant) {
  DeclarationBlock block;
  EXPECT_TRUE(block.Add(kColor, std::make_unique<CssValue>(CssValue::Text(CssKind::kIdent, u"red")), true));
  EXPECT_TRUE(block.Add(kColor, std::make_unique<CssValue>(CssValue::Text(CssKind::kIdent, u"blue")), false));
  EXPECT_EQ(Dump(block.Find(kColor)->value.get()), "color:0000ff");
  EXPECT_FALSE(block.Find(kColor)->important);
  EXPECT_FALSE(block.Add(kColor, std::make_unique<CssValue>(CssValue::Text(CssKind::kIdent, u"nocolor")), false));
  EXPECT_FALSE(block.Add(99, std::make_unique<CssValue>(CssValue::Text(CssKind::kIdent, u"red")), false));
  EXPECT_EQ(Dump(block.Find(kColor)->value.get()), "color:0000ff");
}

}  // namespace
