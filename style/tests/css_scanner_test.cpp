/*
 * Feeds text to the CSS scanner through a wide text stream and compares the token codes, token
 * texts and line counts that come out. Short inputs are turned into one readable string of names
 * and texts, so a wrong split shows up directly in the failure message. The longer inputs pass the
 * scanner's buffer size or repeat a pattern thousands of times, to reach the refill and recovery
 * paths that short ones do not touch. A scanner has to be attached to its stream before the first
 * token is asked for.
 */
#include "style/css_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/text/text_conversion.h"
#include "testing/case_names.h"

namespace {

std::string Name(int code) {
  switch (code) {
    case CssToken::kSpace: return "S";
    case CssToken::kCdo: return "CDO";
    case CssToken::kCdc: return "CDC";
    case CssToken::kIncludes: return "INCLUDES";
    case CssToken::kDashMatch: return "DASHMATCH";
    case CssToken::kString: return "STRING";
    case CssToken::kIdent: return "IDENT";
    case CssToken::kHash: return "HASH";
    case CssToken::kImportSym: return "IMPORT";
    case CssToken::kPageSym: return "PAGE";
    case CssToken::kMediaSym: return "MEDIA";
    case CssToken::kFontFaceSym: return "FONTFACE";
    case CssToken::kCharsetSym: return "CHARSET";
    case CssToken::kAtKeyword: return "ATKEYWORD";
    case CssToken::kImportant: return "IMPORTANT";
    case CssToken::kPercentage: return "PERCENTAGE";
    case CssToken::kNumber: return "NUMBER";
    case CssToken::kFunction: return "FUNCTION";
    case CssToken::kUnicodeRange: return "UNICODERANGE";
    case CssToken::kDimension: return "DIMENSION";
    case CssToken::kUri: return "URI";
    default: break;
  }
  // Indexed by the distance from kEms, so the names must keep the order of the token constants up
  // to kKhz. Single characters are their own codes and fall through to CHAR.
  static const char* kUnits[] = {"EMS", "EXS", "PX", "CM", "MM", "IN", "PT", "PC",
                                 "DEG", "RAD", "GRAD", "MS", "SEC", "HZ", "KHZ"};
  if (code >= CssToken::kEms && code <= CssToken::kKhz) return kUnits[code - CssToken::kEms];
  return "CHAR";
}

// Every token as NAME(text), joined by spaces.
std::string Scan(const WideString& text) {
  WideTextStream stream(text);
  CssScanner scanner;
  scanner.Attach(&stream);
  std::string out;
  // Code 0 marks the end of the input, so no real token may use it.
  for (int code = scanner.NextToken(); code != 0; code = scanner.NextToken()) {
    if (!out.empty()) out += ' ';
    out += Name(code) + "(" + WideToNarrow(scanner.Token()) + ")";
  }
  return out;
}

struct ScanCase {
  const char* input;
  const char* tokens;
};

class ScannerTokens : public testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTokens, MatchesLongestRuleFirst) {
  EXPECT_EQ(Scan(NarrowToWide(GetParam().input)), GetParam().tokens) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Css2Lexer, ScannerTokens,
    testing::Values(
        ScanCase{"12abc", "DIMENSION(12abc)"}, ScanCase{"12px", "PX(12px)"}, ScanCase{"10PX", "PX(10PX)"},
        ScanCase{"1e3", "DIMENSION(1e3)"}, ScanCase{".5em", "EMS(.5em)"}, ScanCase{"5.", "NUMBER(5) CHAR(.)"},
        ScanCase{"0.5.5", "NUMBER(0.5) NUMBER(.5)"}, ScanCase{"1em2", "DIMENSION(1em2)"},
        ScanCase{"2ms 3s 4kHz 5grad 6deg", "MS(2ms) S( ) SEC(3s) S( ) KHZ(4kHz) S( ) GRAD(5grad) S( ) DEG(6deg)"},
        ScanCase{"50%", "PERCENTAGE(50%)"},
        ScanCase{"! important", "IMPORTANT(! important)"}, ScanCase{"!IMPORTANT", "IMPORTANT(!IMPORTANT)"},
        ScanCase{"!/**/important", "CHAR(!) IDENT(important)"},
        ScanCase{"URL( a )", "URI(URL( a ))"}, ScanCase{"url('a b')", "URI(url('a b'))"},
        ScanCase{"url(a b)", "FUNCTION(url() IDENT(a) S( ) IDENT(b) CHAR())"},
        ScanCase{"url(a\\)b)", "URI(url(a\\)b))"},
        ScanCase{"#-a #fff", "HASH(#-a) S( ) HASH(#fff)"}, ScanCase{"@-x", "CHAR(@) CHAR(-) IDENT(x)"},
        ScanCase{"@media_x", "ATKEYWORD(@media_x)"}, ScanCase{"@MEDIA", "MEDIA(@MEDIA)"},
        ScanCase{"@import@page@font-face@charset", "IMPORT(@import) PAGE(@page) FONTFACE(@font-face) CHARSET(@charset)"},
        ScanCase{"a_b _a", "IDENT(a_b) S( ) IDENT(_a)"}, ScanCase{"\xe4\xb8\xad\xe6\x96\x87", "IDENT(\xe4\xb8\xad\xe6\x96\x87)"},
        ScanCase{"-moz-x", "CHAR(-) IDENT(moz-x)"},
        ScanCase{"u+00-ff U+0?\?", "UNICODERANGE(u+00-ff) S( ) UNICODERANGE(U+0?\?)"}, ScanCase{"u+", "IDENT(u) CHAR(+)"},
        ScanCase{"/* x", "CHAR(/) CHAR(*) S( ) IDENT(x)"}, ScanCase{"a/* c */b", "IDENT(a) IDENT(b)"},
        ScanCase{"<!-- -->", "CDO(<!--) S( ) CDC(-->)"}, ScanCase{"~=|=", "INCLUDES(~=) DASHMATCH(|=)"},
        ScanCase{"\"a\\\"b\"", "STRING(\"a\\\"b\")"}, ScanCase{"'it''s'", "STRING('it') STRING('s')"},
        ScanCase{"\"a\nb\"", "CHAR(\") IDENT(a) S(\n) IDENT(b) CHAR(\")"},
        ScanCase{"\"a\\\nb\"", "STRING(\"a\\\nb\")"},
        // A backslash is also a plain string character: the longest reading wins.
        ScanCase{"\"a\\\"", "STRING(\"a\\\")"}, ScanCase{"\"a\\\\\"b\"", "STRING(\"a\\\\\"b\")"},
        ScanCase{"\\31 a", "IDENT(\\31 a)"}, ScanCase{"foo(", "FUNCTION(foo()"},
        ScanCase{"\\\n", "CHAR(\\) S(\n)"}),
    [](const auto& info) { return CaseName(info.index, info.param.input); });

TEST(CssScanner, CountsLinesAndReadsAcrossBufferRefills) {
  // Many tokens, far more than one read: nothing is lost at the seams.
  WideString text;
  for (int i = 0; i < 5000; ++i) text += u"abc\n";
  WideTextStream stream(text);
  CssScanner scanner;
  scanner.Attach(&stream);
  int idents = 0;
  for (int code = scanner.NextToken(); code != 0; code = scanner.NextToken()) {
    if (code == CssToken::kIdent) {
      // Comparing the text each time also catches a word cut in two at a refill, which a count
      // alone could miss.
      ASSERT_EQ(scanner.Token(), u"abc");
      ++idents;
    }
  }
  EXPECT_EQ(idents, 5000);
  EXPECT_EQ(scanner.m_line, 5001);
}

// Constructs longer than the buffer: a comment is skipped, any other token
// comes back as kDropped, and scanning goes on after it.
struct OverlongCase {
  const char* name;
  const char16_t* before;
  const char16_t* filler;  // repeated past the buffer size
  const char16_t* after;
  std::vector<int> tokens;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// OverlongCase. It prints the name instead of the case's contents.
void PrintTo(const OverlongCase& c, std::ostream* os) { *os << c.name; }

class OverlongTokens : public testing::TestWithParam<OverlongCase> {};

TEST_P(OverlongTokens, AreDroppedAndScanningGoesOn) {
  const OverlongCase& c = GetParam();
  WideString text = c.before;
  while (text.size() < CssScanner::kBufferSize + 10) text += c.filler;
  text += c.after;
  WideTextStream stream(text);
  CssScanner scanner;
  scanner.Attach(&stream);
  std::vector<int> tokens;
  // Goes on until kEnd, so the tokens after the overlong one are checked too, not just the drop
  // itself.
  for (int token; (token = scanner.NextToken()) != CssToken::kEnd;) tokens.push_back(token);
  EXPECT_EQ(tokens, c.tokens);
  // Asking again after the end must keep answering kEnd.
  EXPECT_EQ(scanner.NextToken(), CssToken::kEnd);
}

// The fillers hold characters that could end a token too early: a lone star in the comment, a
// parenthesis inside the quoted URL, an escaped quote in the string. A long run of spaces is the
// exception to dropping and comes back as a single kSpace. A comment this long that never closes
// is skipped to the end of the input, unlike a short one, which is split into characters.
INSTANTIATE_TEST_SUITE_P(
    Scanner, OverlongTokens,
    testing::Values(
        OverlongCase{"Ident", u"a b ", u"x", u" c",
                     {CssToken::kIdent, CssToken::kSpace, CssToken::kIdent, CssToken::kSpace, CssToken::kDropped,
                      CssToken::kSpace, CssToken::kIdent}},
        OverlongCase{"Comment", u"a/*", u"x*y\n", u"*/b", {CssToken::kIdent, CssToken::kIdent}},
        OverlongCase{"CommentToTheEnd", u"a/*", u"x", u"", {CssToken::kIdent}},
        OverlongCase{"Uri", u"x:url(data:", u"AbC+/", u")y",
                     {CssToken::kIdent, ':', CssToken::kDropped, CssToken::kIdent}},
        OverlongCase{"QuotedUri", u"url(\"", u"a)b", u"\") y", {CssToken::kDropped, CssToken::kSpace, CssToken::kIdent}},
        OverlongCase{"String", u"'", u"a\\'", u"' z", {CssToken::kDropped, CssToken::kSpace, CssToken::kIdent}},
        OverlongCase{"Number", u"1", u"2", u"px;", {CssToken::kDropped, ';'}},
        OverlongCase{"Spaces", u"a", u" \n", u"b", {CssToken::kIdent, CssToken::kSpace, CssToken::kIdent}}),
    [](const testing::TestParamInfo<OverlongCase>& info) { return std::string(info.param.name); });

TEST(CssScanner, LinesCountedThroughASkippedComment) {
  WideString text = u"/*";
  while (text.size() < CssScanner::kBufferSize * 2) text += u"x\n";
  text += u"*/a";
  // Counted from the text itself, because the number of lines depends on the buffer size.
  const std::size_t lines = std::count(text.begin(), text.end(), u'\n');
  WideTextStream stream(text);
  CssScanner scanner;
  scanner.Attach(&stream);
  EXPECT_EQ(scanner.NextToken(), CssToken::kIdent);
  EXPECT_EQ(scanner.m_line, static_cast<int>(lines) + 1);
}

TEST(CssScanner, ManyUnterminatedCommentsStayLinear) {
  WideString text;
  for (int i = 0; i < 4000; ++i) text += u"/*a";  // never "*/"
  WideTextStream stream(text);
  CssScanner scanner;
  scanner.Attach(&stream);
  int tokens = 0;
  while (scanner.NextToken() != 0) ++tokens;
  EXPECT_EQ(tokens, 12000);
}

}  // namespace
