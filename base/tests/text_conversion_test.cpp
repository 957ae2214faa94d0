/*
 * Tests conversion between narrow text in a given code page and UTF-16, the lookups from MIB
 * numbers to code pages and from code pages to character sets, and two in-place operations on wide
 * strings. Most checks are tables of rows run through parameterised tests, with the row's inputs
 * forming the test name. Results are copied into std::u16string where they have to be compared
 * with literals. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/text/text_conversion.h"
#include "testing/case_names.h"

namespace {

struct ToWideCase {
  const char* narrow;
  UINT codePage;
  // Whether character references such as "&amp;" are turned into the characters they name.
  bool decode;
  std::u16string wide;
};

class NarrowToWideTest : public testing::TestWithParam<ToWideCase> {};

TEST_P(NarrowToWideTest, Converts) {
  const ToWideCase& c = GetParam();
  WideString got = NarrowToWide(c.narrow, c.codePage, c.decode);
  EXPECT_EQ(std::u16string(got.begin(), got.end()), c.wide) << c.narrow << " cp " << c.codePage;
}

// Code page 0 reads as UTF-8, so the bytes C3 A9 give one character, U+00E9, under 0 and 65001
// alike, whereas 1252 needs the single byte E9 for it. References may be named, decimal or
// hexadecimal: "&#65;&#x42;" gives "AB". With decoding off, "&amp;" passes through as five
// characters.
INSTANTIATE_TEST_SUITE_P(
    Table, NarrowToWideTest,
    testing::Values(
        ToWideCase{"&amp;", 0, true, u"&"}, ToWideCase{"&amp;", 0, false, u"&amp;"},
        ToWideCase{"a &lt;b&gt; &#65;&#x42;", 65001, true, u"a <b> AB"},
        // References beyond U+FFFF become surrogate pairs.
        ToWideCase{"&#x1F600;!", 0, true, u"\U0001F600!"},
        ToWideCase{"caf\xC3\xA9", 0, false, u"caf\u00E9"},
        ToWideCase{"caf\xC3\xA9", 65001, false, u"caf\u00E9"},
        ToWideCase{"caf\xE9", 1252, false, u"caf\u00E9"},
        ToWideCase{"\x80", 1252, false, u"\u20AC"},
        ToWideCase{"\xC0\xFF", 1251, false, u"\u0410\u044F"},
        ToWideCase{"\xE9", 28591, false, u"\u00E9"},
        ToWideCase{"\x82\xA0", 932, false, u"\u3042"},
        // A code page the system does not know converts as the default (UTF-8).
        ToWideCase{"caf\xC3\xA9", 12345, false, u"caf\u00E9"},
        ToWideCase{"", 0, true, u""}),
    [](const auto& info) {
      return CaseName(info.param.narrow, "cp", info.param.codePage, info.param.decode ? "decoded" : "raw");
    });

TEST(NarrowToWide, StopsAtTerminatorAndAcceptsNull) {
  // The view is five characters long, yet conversion ends at the NUL inside it, so "cd" is
  // dropped.
  WideString got = NarrowToWide(std::string_view("ab\0cd", 5), 0, false);
  EXPECT_EQ(std::u16string(got.begin(), got.end()), u"ab");
  // A null pointer counts as empty text; the cast is needed to pick the pointer overload.
  EXPECT_TRUE(NarrowToWide(static_cast<const char*>(nullptr)).empty());
}

TEST(NarrowToWide, LongTextIsNotCut) {
  // The reference comes last, so the final '&' shows that decoding reaches the end of a long text.
  // The size is 100000 letters plus one for the five characters of "&amp;".
  std::string narrow(100000, 'x');
  narrow += "&amp;";
  WideString got = NarrowToWide(narrow, 0, true);
  ASSERT_EQ(got.size(), 100001u);
  EXPECT_EQ(got.back(), u'&');
}

struct ToNarrowCase {
  std::u16string wide;
  UINT codePage;
  std::string narrow;
};

class WideToNarrowTest : public testing::TestWithParam<ToNarrowCase> {};

TEST_P(WideToNarrowTest, Converts) {
  const ToNarrowCase& c = GetParam();
  EXPECT_EQ(WideToNarrow(c.wide, c.codePage), c.narrow);
}

// Code page 0 and the unknown 54321 both write UTF-8. U+1F600 is two UTF-16 units but must come
// out as one four-byte sequence, not as two separately encoded halves. The last row has an
// explicit length of 4 so that the NUL is really inside the string; output stops before it.
INSTANTIATE_TEST_SUITE_P(Table, WideToNarrowTest,
                         testing::Values(ToNarrowCase{u"", 0, ""},
                                         ToNarrowCase{u"caf\u00E9", 0, "caf\xC3\xA9"},
                                         ToNarrowCase{u"caf\u00E9", 1252, "caf\xE9"},
                                         ToNarrowCase{u"\u0410", 1251, "\xC0"},
                                         ToNarrowCase{u"\u3042", 932, "\x82\xA0"},
                                         ToNarrowCase{u"\U0001F600", 65001, "\xF0\x9F\x98\x80"},
                                         ToNarrowCase{u"caf\u00E9", 54321, "caf\xC3\xA9"},
                                         ToNarrowCase{std::u16string(u"ab\0c", 4), 0, "ab"}),
                         [](const auto& info) { return CaseName(info.param.wide, "cp", info.param.codePage); });

TEST(WideToNarrow, UnmappableCharacterBecomesDefaultCharacter) {
  // U+3042 has no place in code page 1252. It must still yield exactly one byte, so that the text
  // around it is kept; which byte is left open, except that a NUL would end the text early for
  // readers of C strings.
  std::string got = WideToNarrow(u"a\u3042b", 1252);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], 'a');
  EXPECT_NE(got[1], '\0');
  EXPECT_EQ(got[2], 'b');
}

// ---------------------------------------------------------------- code page tables

TEST(MibEnumToCodePage, WholeTable) {
  // Pairs of MIB number and code page.
  const std::pair<int, UINT> table[] = {
      {3, 20127},    {4, 28591},    {5, 28592},    {6, 28593},    {7, 28594},   {8, 28595},
      {9, 28596},    {10, 28597},   {11, 28598},   {12, 28599},   {17, 932},    {106, 65001},
      {111, 28605},  {2026, 950},   {2084, 20866}, {2088, 21866}, {2250, 1250}, {2251, 1251},
      {2252, 1252},  {2253, 1253},  {2254, 1254},  {2255, 1255},  {2256, 1256}, {2257, 1257}};
  int known = 0;
  // The sweep runs below, through and beyond the table, whose largest number is 2257, so the gaps
  // are tested as well: a number without a row must give 0.
  for (int mib = -1; mib < 3000; ++mib) {
    UINT expected = 0;
    for (const auto& [m, cp] : table) {
      if (m == mib) expected = cp;
    }
    known += expected != 0;
    EXPECT_EQ(MibEnumToCodePage(mib), expected) << mib;
  }
  // Equals the number of rows, which shows that each row's number lies inside the sweep and
  // appears once.
  EXPECT_EQ(known, 24);
}

TEST(CodePageToCharset, Table) {
  // The 10000 rows test a range by its edges: 10000 and 10099 give 77, while 9999 and 10100 fall
  // outside and give 1, the answer for code pages without a character set of their own. Code page
  // 0 also gives 1, not the 0 that belongs to 1252.
  const std::pair<UINT, int> cases[] = {
      {1252, 0},    {932, 128},   {949, 129},   {1361, 130},  {936, 134},   {52936, 134},
      {950, 136},   {1253, 161},  {1254, 162},  {1255, 177},  {1256, 178},  {1257, 186},
      {866, 204},   {1251, 204},  {20866, 204}, {21866, 204}, {874, 222},   {1250, 238},
      {10000, 77},  {10007, 77},  {10099, 77},  {9999, 1},    {10100, 1},   {65001, 1},
      {0, 1},       {1258, 1},    {28591, 1}};
  for (const auto& [codePage, charset] : cases) {
    EXPECT_EQ(CodePageToCharset(codePage), charset) << codePage;
  }
}

// ---------------------------------------------------------------- wide string operations

struct ReplaceCase {
  std::u16string text;
  std::u16string what;
  std::u16string by;
  std::u16string expected;
  // What ReplaceAll returns: true if at least one match was replaced.
  bool replaced;
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, Replaces) {
  const ReplaceCase& c = GetParam();
  WideString text(c.text.begin(), c.text.end());
  EXPECT_EQ(ReplaceAll(text, c.what, c.by), c.replaced);
  EXPECT_EQ(std::u16string(text.begin(), text.end()), c.expected);
}

// Turning "a" into "aa" in "aaa" gives six letters, because inserted text is not searched again;
// searching it would not come to an end. An empty search text matches nothing and returns false,
// and an empty replacement deletes the match.
INSTANTIATE_TEST_SUITE_P(Table, ReplaceAllTest,
                         testing::Values(ReplaceCase{u"aaa", u"a", u"aa", u"aaaaaa", true},
                                         ReplaceCase{u"a&amp;b&amp;", u"&amp;", u"&", u"a&b&", true},
                                         ReplaceCase{u"abc", u"x", u"y", u"abc", false},
                                         ReplaceCase{u"abab", u"ab", u"", u"", true},
                                         ReplaceCase{u"abc", u"", u"y", u"abc", false},
                                         ReplaceCase{u"abc", u"", u"", u"abc", false},
                                         ReplaceCase{u"", u"a", u"b", u"", false}),
                         [](const auto& info) {
                           return CaseName("replace", info.param.what, "in", info.param.text, "by", info.param.by);
                         });

struct CollapseCase {
  std::u16string text;
  // Removes a leading run of whitespace altogether; without it the run shrinks to one space like
  // any other.
  bool stripLeading;
  std::u16string expected;
};

class CollapseWhitespaceTest : public testing::TestWithParam<CollapseCase> {};

TEST_P(CollapseWhitespaceTest, Collapses) {
  const CollapseCase& c = GetParam();
  WideString text(c.text.begin(), c.text.end());
  CollapseWhitespace(text, c.stripLeading);
  EXPECT_EQ(std::u16string(text.begin(), text.end()), c.expected);
}

// A run of mixed whitespace becomes one space: in "  a\t\nb" the tab and line feed between the
// letters count as one run. A trailing run also leaves one space, even when the leading one is
// stripped. U+00A0 is not whitespace here, so it stays and the plain space after it is kept.
INSTANTIATE_TEST_SUITE_P(Table, CollapseWhitespaceTest,
                         testing::Values(CollapseCase{u"  a\t\nb", false, u" a b"},
                                         CollapseCase{u"  a\t\nb", true, u"a b"},
                                         CollapseCase{u"a \v\f\r b  ", true, u"a b "},
                                         CollapseCase{u"   ", false, u" "},
                                         CollapseCase{u"   ", true, u""},
                                         CollapseCase{u"", false, u""},
                                         CollapseCase{u"a\u00A0 b", true, u"a\u00A0 b"}),
                         [](const auto& info) {
                           // GoogleTest needs a distinct name for each row, and the index provides
                           // it even where the texts differ in whitespace alone.
                           return CaseName(info.index, info.param.text, info.param.stripLeading ? "strip" : "keep");
                         });

}  // namespace
