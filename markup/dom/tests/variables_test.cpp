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

// What a deck's variables may hold: a value as long as a value may be, and
// as much in all as the context may hold, names counted, are taken; one
// character more is refused and leaves every variable as it was.
TEST(Variables, ValuesAndTheWholeContextAreBounded) {
  constexpr std::size_t kLongest = VariableContext::kMaxValueLength;
  VariableContext variables;
  EXPECT_TRUE(variables.Set(u"a", WideString(kLongest, u'a')));
  EXPECT_FALSE(variables.Set(u"b", WideString(kLongest + 1, u'b')));
  EXPECT_FALSE(variables.Set(WideString(kLongest + 1, u'n'), u"v"));
  EXPECT_EQ(variables.Size(), 1u);
  // Four names of one character and four values one shorter than the longest fill it.
  for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
    EXPECT_TRUE(variables.Set(name, WideString(kLongest - 1, name[0]))) << Utf8(name);
  }
  static_assert(VariableContext::kMaxTotalLength == 4 * kLongest);
  EXPECT_FALSE(variables.Set(u"e", u""));
  EXPECT_FALSE(variables.Set(u"a", WideString(kLongest, u'a')));
  EXPECT_EQ(variables.Find(u"a")->Value().size(), kLongest - 1);
  EXPECT_EQ(variables.Find(u"e"), nullptr);
  // A value replaced by a shorter one makes room again.
  EXPECT_TRUE(variables.Set(u"a", u"short"));
  EXPECT_TRUE(variables.Set(u"e", WideString(1000, u'e')));
  variables.Clear();
  EXPECT_TRUE(variables.Set(u"a", WideString(kLongest, u'a')));
}

// A text takes from its room what the variables insert into it: a value
// that does not fit in what is left gives the empty value and marks the
// text cut. One room may serve several texts (a card's).
TEST(Variables, SubstitutionInsertsWhatFitsItsRoom) {
  VariableContext variables;
  ASSERT_TRUE(variables.Set(u"v", WideString(VariableContext::kMaxValueLength, u'v')));
  ASSERT_TRUE(variables.Set(u"a", u"xy"));
  SubstitutionRoom room;
  EXPECT_EQ(SubstituteVariables(u"[$v]", nullptr, variables, &room).size(), VariableContext::kMaxValueLength + 2);
  EXPECT_FALSE(room.cut);
  room = SubstitutionRoom{};
  EXPECT_EQ(SubstituteVariables(u"[$v$(v)$a]", nullptr, variables, &room).size(),
            VariableContext::kMaxValueLength + 2);
  EXPECT_TRUE(room.cut);
  // Without a room of its own a text takes as much as a value may hold.
  EXPECT_EQ(SubstituteVariables(u"$v$v", nullptr, variables).size(), VariableContext::kMaxValueLength);
  SubstitutionRoom card{3};
  EXPECT_EQ(Utf8(SubstituteVariables(u"<$a>", nullptr, variables, &card)), "<xy>");
  EXPECT_FALSE(card.cut);
  EXPECT_EQ(Utf8(SubstituteVariables(u"<$a>", nullptr, variables, &card)), "<>");
  EXPECT_TRUE(card.cut);
}

// A control's text that its variable cannot take leaves the variable empty
// rather than holding what it held before, and marked, so that a text into
// which it would be inserted is cut, as one is by a conversion without
// result. A text that fits again clears the mark.
TEST(Variables, AHeldTextTooLongLeavesTheVariableEmptyAndCutsItsReferences) {
  VariableContext variables;
  ASSERT_TRUE(variables.Set(u"v", u"older"));
  ASSERT_TRUE(variables.Set(u"big", WideString(400000, u'x')));
  EXPECT_FALSE(variables.Hold(u"v", WideString(VariableContext::kMaxValueLength + 1, u'v')));
  ASSERT_NE(variables.Find(u"v"), nullptr);
  EXPECT_TRUE(variables.Find(u"v")->Value().empty());
  EXPECT_TRUE(variables.Find(u"v")->IsOverlong());
  for (const char16_t* text : {u"[$v]", u"[$(big:e)]"}) {
    SubstitutionRoom room;
    EXPECT_EQ(Utf8(SubstituteVariables(text, nullptr, variables, &room)), "[]") << Utf8(text);
    EXPECT_TRUE(room.cut) << Utf8(text);
  }
  EXPECT_TRUE(variables.Hold(u"v", u"short"));
  EXPECT_FALSE(variables.Find(u"v")->IsOverlong());
  SubstitutionRoom room;
  EXPECT_EQ(Utf8(SubstituteVariables(u"[$v]", nullptr, variables, &room)), "[short]");
  EXPECT_FALSE(room.cut);
}

TEST(Variables, ValidNames) {
  EXPECT_TRUE(IsValidVariableName(u"_a1"));
  EXPECT_TRUE(IsValidVariableName(u"\u00e9t\u00e9"));
  EXPECT_FALSE(IsValidVariableName(u""));
  EXPECT_FALSE(IsValidVariableName(u"1a"));
  EXPECT_FALSE(IsValidVariableName(u"a-b"));
}

}  // namespace
