#include <gtest/gtest.h>

#include "markup/document/variables.h"
#include "testing/case_names.h"

namespace {

using platform::ToUtf8;
using platform::ToWide;

std::string Utf8(const WideString& text) { return ToUtf8(text); }

struct SubstitutionCase {
  const char* text;
  const char* expected;
};

class Substitution : public ::testing::TestWithParam<SubstitutionCase> {};

TEST_P(Substitution, ReplacesReferences) {
  VariableContext variables;
  variables.Set(u"a", u"x y");
  variables.Set(u"b", u"%41%2f");
  variables.Set(u"self", u"$a");
  EXPECT_EQ(Utf8(SubstituteVariables(ToWide(GetParam().text), nullptr, variables)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Substitution,
    ::testing::Values(SubstitutionCase{"$a", "x y"}, SubstitutionCase{"$(a)", "x y"},
                      SubstitutionCase{"$(a:escape)", "x%20y"}, SubstitutionCase{"$(a:e)", "x%20y"},
                      SubstitutionCase{"$(a:noesc)", "x y"}, SubstitutionCase{"$(b:unesc)", "A/"},
                      SubstitutionCase{"$(b:U)", "A/"}, SubstitutionCase{"$$a", "$a"},
                      SubstitutionCase{"$$$a", "$x y"}, SubstitutionCase{"end$", "end$"},
                      SubstitutionCase{"a $ b", "a  b"}, SubstitutionCase{"$(a", "$(a"},
                      SubstitutionCase{"$()", "$()"}, SubstitutionCase{"$(a junk)", "x y"},
                      SubstitutionCase{"[$u]", "[]"}, SubstitutionCase{"[$(u:e)]", "[]"},
                      SubstitutionCase{"$self!", "$a!"}, SubstitutionCase{"$a$a", "x yx y"}),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

TEST(Variables, LocalMapIsSearchedFirst) {
  VariableContext document, local;
  document.Set(u"v", u"doc");
  local.Set(u"v", u"form");
  EXPECT_EQ(Utf8(SubstituteVariables(u"$v", &local, document)), "form");
  EXPECT_EQ(Utf8(SubstituteVariables(u"$v", nullptr, document)), "doc");
}

TEST(Variables, GetWithResetEmptiesAndNamesAreCaseSensitive) {
  VariableContext variables;
  variables.Set(u"Name", u"1");
  EXPECT_EQ(variables.Find(u"name"), nullptr);
  EXPECT_EQ(Utf8(variables.Get(u"Name", false).Value()), "1");
  EXPECT_TRUE(variables.Get(u"Name", true).Value().empty());
  variables.Clear();
  EXPECT_EQ(variables.Find(u"Name"), nullptr);
}

TEST(Variables, EscapeAndUnescape) {
  EXPECT_EQ(Utf8(*EscapeUrl(u"a/b c")), "a%2fb%20c");
  EXPECT_EQ(Utf8(*EscapeUrl(u"~*'()")), "~*'()");
  EXPECT_EQ(Utf8(*EscapeUrl(u"\n")), "%0a");
  EXPECT_EQ(Utf8(*EscapeUrl(u"\u00e9\u20ac")), "%e9%e2%82%ac");
  EXPECT_EQ(Utf8(*UnescapeUrl(u"100%")), "100%");
  EXPECT_EQ(Utf8(*UnescapeUrl(u"%4")), "%4");
  EXPECT_EQ(Utf8(*UnescapeUrl(u"%4a%4A")), "JJ");
}

TEST(Variables, OversizedConversionGivesNoValue) {
  const WideString big(400000, u'x');
  EXPECT_FALSE(EscapeUrl(big).has_value());
  EXPECT_TRUE(UnescapeUrl(big).has_value());
  VariableContext variables;
  variables.Set(u"big", big);
  EXPECT_EQ(Utf8(SubstituteVariables(u"[$(big:e)]", nullptr, variables)), "[]");
}

TEST(Variables, ValidNames) {
  EXPECT_TRUE(IsValidVariableName(u"_a1"));
  EXPECT_TRUE(IsValidVariableName(u"\u00e9t\u00e9"));
  EXPECT_FALSE(IsValidVariableName(u""));
  EXPECT_FALSE(IsValidVariableName(u"1a"));
  EXPECT_FALSE(IsValidVariableName(u"a-b"));
}

}  // namespace
