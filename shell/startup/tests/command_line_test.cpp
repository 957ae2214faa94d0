// Command lines as tokens, options and flags, including the texts a second
// start may hand over: quotes that never close and a lone quote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup/command_line.h"
#include "testing/case_names.h"

namespace {

// Results are compared as UTF-8, so that the tables can hold narrow literals and a failure prints
// readable text.
std::string Utf8(WideStringView text) { return platform::ToUtf8(text); }

struct TokenCase {
  const char* name;
  std::u16string text;
  std::vector<std::string> tokens;
};

// A quote groups blanks only where it opens a token and its partner stands before a blank or the
// end. In "ab"cd ef the second quote is followed by c, so it stays as text and the blank splits:
// ab"cd and ef. In -name="a b" the first quote comes too late to group, and the last one is
// dropped from b.
const TokenCase kTokenCases[] = {
    {"empty", u"", {}},
    {"blanks_only", u" \t  ", {}},
    {"words", u"a  b\tc", {"a", "b", "c"}},
    {"quoted_blank", u"\"a b\" c", {"a b", "c"}},
    {"lone_quote", u"\"", {}},
    {"lone_quote_after_token", u"x \"", {"x"}},
    {"two_quotes", u"\"\"", {}},
    {"quote_and_letter", u"\"a", {"a"}},
    {"unclosed_quote", u"\"a b", {"a", "b"}},
    {"quote_closes_late", u"\"ab\"cd ef", {"ab\"cd", "ef"}},
    {"option_with_quoted_value", u"-name=\"a b\"", {"-name=\"a", "b"}},
    {"quoted_option", u"\"-x=1\"", {"-x=1"}},
    {"trailing_blank", u"url ", {"url"}},
};

class TokenTest : public testing::TestWithParam<TokenCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, TokenTest, testing::ValuesIn(kTokenCases), NameField());

TEST_P(TokenTest, SplitsAsTheDeviceDoes) {
  std::vector<std::string> tokens;
  for (const WideString& token : SplitCommandLine(GetParam().text)) tokens.push_back(Utf8(token));
  EXPECT_EQ(tokens, GetParam().tokens);
}

TEST(CommandLineTest, OptionsFlagsAndTheLastBareTokenAsBrowse) {
  CommandLine line;
  ASSERT_TRUE(line.Parse(u"-mode=fast -quiet \"a page\" wap.example/start"));
  // A null result has to abort the test here, since the next line dereferences the pointer.
  ASSERT_NE(line.GetOption(u"mode"), nullptr);
  EXPECT_EQ(Utf8(*line.GetOption(u"mode")), "fast");
  EXPECT_TRUE(line.HasFlag(u"quiet"));
  ASSERT_NE(line.GetOption(CommandLine::kBrowse), nullptr);
  EXPECT_EQ(Utf8(*line.GetOption(CommandLine::kBrowse)), "wap.example/start");
  // Both bare tokens go to the same entry, where wap.example/start took the place of "a page", so
  // mode and browse make two.
  EXPECT_EQ(line.Options().size(), 2u);
  EXPECT_EQ(line.Flags().size(), 1u);
}

TEST(CommandLineTest, FirstEqualsSplitsAndLaterOptionsReplace) {
  CommandLine line;
  line.Parse(u"-a=1 -a=x=y -b=");
  EXPECT_EQ(Utf8(*line.GetOption(u"a")), "x=y");
  EXPECT_EQ(Utf8(*line.GetOption(u"b")), "");
  // A second parse drops what the first one left, so a is no longer found.
  line.Parse(u"page");
  EXPECT_EQ(line.GetOption(u"a"), nullptr);
}

// The program takes the option "browse" and the push router's flag; any
// other option or flag is named as written.
TEST(CommandLineTest, FirstUnknownOptionIsNamedAsWritten) {
  // Without an equals sign -browse is a flag, and -wappush=1 is an option; neither is known in
  // that form. Upper and lower case count as different.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"", ""},
      {u"wap.example/a", ""},
      {u"-browse=wap.example/a", ""},
      {u"-wappush -browse= page", ""},
      {u"-x=1 --bogus", "-x=1"},
      {u"page --bogus -y", "--bogus"},
      {u"\"-x=a b\"", "-x=a b"},
      {u"-browse", "-browse"},
      {u"-wappush=1", "-wappush=1"},
      {u"-Browse=page", "-Browse=page"},
  };
  for (const auto& [text, unknown] : cases) EXPECT_EQ(Utf8(FirstUnknownOption(text)), unknown) << Utf8(text);
}

TEST(CommandLineTest, SchemeIsAddedOnlyWhereThereIsNone) {
  // The position of the colon decides: at index 6 in mailto:a@b it still ends a scheme, at index 7
  // in abcdefg:x it belongs to a host.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"wap.example/a", "http://wap.example/a"},
      {u"localhost:8080/a", "http://localhost:8080/a"},
      {u"host:8080/a", "host:8080/a"},  // a colon this early reads as a scheme
      {u"https://x/", "https://x/"},
      {u"file:///a.wml", "file:///a.wml"},
      {u"mailto:a@b", "mailto:a@b"},
      {u"abcdefg:x", "http://abcdefg:x"},
  };
  for (const auto& [given, expected] : cases) {
    WideString url(given);
    EnsureUrlScheme(url);
    EXPECT_EQ(Utf8(url), expected);
  }
}

}  // namespace
