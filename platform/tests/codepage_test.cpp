#include <gtest/gtest.h>

#include <string>

#include "platform/sys/codepage.h"
#include "platform/sys/wide_string.h"

namespace {

std::u16string ToWideIn(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n == 0) return u"<fail>";
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

std::string ToNarrowIn(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr) {
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, usedDefault);
  if (n == 0) return "<fail>";
  std::string out(static_cast<std::size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                                usedDefault), n);
  return out;
}

struct RoundTrip {
  UINT codePage;
  std::string bytes;
  std::u16string text;
};

TEST(CodePageTest, RoundTrips) {
  const RoundTrip cases[] = {
      {CP_UTF8, "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD \xF0\x9F\x98\x80", u"gr\u00fc\u00df \u4e2d \U0001F600"},
      {0, "caf\xC3\xA9", u"caf\u00e9"},  // the system default is UTF-8
      {28591, "caf\xE9 \xFF", u"caf\u00e9 \u00ff"},
      {1252, "\x80 \x93quoted\x94 \x9C", u"\u20ac \u201cquoted\u201d \u0153"},
      {932, "\x93\xfa\x96\x7b\x8c\xea \xb1", u"\u65e5\u672c\u8a9e \uff71"},
      {1251, "\xcf\xf0\xe8\xe2\xe5\xf2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
  };
  for (const RoundTrip& c : cases) {
    EXPECT_EQ(ToWideIn(c.codePage, c.bytes), c.text) << "code page " << c.codePage;
    EXPECT_EQ(ToNarrowIn(c.codePage, c.text), c.bytes) << "code page " << c.codePage;
  }
}

TEST(CodePageTest, UnknownCodePageFailsClearly) {
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_TRUE(IsValidCodePage(932));
  EXPECT_TRUE(IsValidCodePage(0));
  char16_t out[8];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, out, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  char narrow[8];
  EXPECT_EQ(WideCharToMultiByte(12345, 0, u"abc", 3, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePageTest, InvalidInputIsReplacedOrRefused) {
  EXPECT_EQ(ToWideIn(CP_UTF8, "a\xFF" "b\xC3"), u"a\ufffdb\ufffd");
  EXPECT_EQ(ToWideIn(CP_UTF8, "a\xFF", MB_ERR_INVALID_CHARS), u"<fail>");
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(ToWideIn(932, "ok\x81"), u"ok\ufffd");  // a lead byte cut off at the end
  BOOL usedDefault = FALSE;
  EXPECT_EQ(ToNarrowIn(28591, u"a\u4e2db", &usedDefault), "a?b");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(ToNarrowIn(CP_UTF8, std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(CodePageTest, SizesTerminatorsAndShortBuffers) {
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);  // the NUL counts
  char16_t small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char narrow[4];
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u20ac", -1, narrow, 4, nullptr, nullptr), 2);
  EXPECT_EQ(std::string(narrow), "\x80");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WideStringTest, CaseAndClassesIgnoreTheProcessLocale) {
  setlocale(LC_ALL, "C");
  EXPECT_EQ(platform::ToLower16(u'\u00c9'), u'\u00e9');
  EXPECT_EQ(platform::ToUpper16(u'\u044f'), u'\u042f');
  EXPECT_EQ(platform::ToLower16(u'I'), u'i');  // no Turkish dotless i, whatever the locale
  EXPECT_TRUE(platform::EqualsNoCase16(u"Stra\u00dfe CAF\u00c9", u"stra\u00dfe caf\u00e9"));
  EXPECT_LT(platform::CompareNoCase16(u"apple", u"BANANA"), 0);
  EXPECT_TRUE(platform::IsSpace16(u'\u00a0') || platform::IsSpace16(u'\u3000'));
  EXPECT_TRUE(platform::IsAlpha16(u'\u00e9'));
  EXPECT_FALSE(platform::IsAlpha16(u'\xD800'));
  WideString grown;
  for (int i = 0; i < 1000; ++i) grown += u'x';  // past the small-object limit
  EXPECT_EQ(grown.size(), 1000u);
  EXPECT_EQ(platform::ToUtf8(platform::ToWide("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

// UTF-16 to UTF-8 wherever the first unit beyond ASCII stands; a surrogate
// without its other half becomes U+FFFD.
TEST(WideStringTest, ToUtf8EncodesEveryUnitWhereverTheAsciiEnds) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"", ""},
      {u"plain ascii", "plain ascii"},
      {u"caf\u00e9", "caf\xC3\xA9"},
      {u"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
      {u"a\u20acb", "a\xE2\x82\xAC" "b"},
      {u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xEF\xBF\xBD" "b"},
      {std::u16string(u"ab") + char16_t(0xDC00), "ab\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ToUtf8(WideStringView(c.text.data(), c.text.size())), c.bytes);
  }
}

TEST(WideStringTest, CaseAndPunctuationClasses) {
  struct Case {
    char16_t c;
    bool upper, lower, punct;
  };
  const Case cases[] = {
      {u'A', true, false, false},       {u'z', false, true, false},       {u'5', false, false, false},
      {u' ', false, false, false},      {u'-', false, false, true},       {u'~', false, false, true},
      {u'\x7F', false, false, false},   {u'\u00c9', true, false, false},  {u'\u00df', false, true, false},
      {u'\u042f', true, false, false},  {u'\u00bf', false, false, true},
      {u'\xD800', false, false, false},
  };
  setlocale(LC_ALL, "C");
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsUpper16(c.c), c.upper) << std::hex << int(c.c);
    EXPECT_EQ(platform::IsLower16(c.c), c.lower) << std::hex << int(c.c);
    EXPECT_EQ(platform::IsPunct16(c.c), c.punct) << std::hex << int(c.c);
  }
}

TEST(WideStringTest, ControlCharactersAreC0DeleteAndC1) {
  struct Case {
    char16_t c;
    bool control;
  };
  const Case cases[] = {
      {u'\0', true},      {u'\t', true},      {u'\n', true},      {u'\r', true},      {u'\x1F', true},
      {u' ', false},      {u'a', false},      {u'~', false},      {u'\x7F', true},    {u'\x80', true},
      {u'\x9F', true},    {u'\xA0', false},   {u'\u2028', false}, {u'\u3000', false}, {u'\xD800', false},
      {u'\xFEFF', false}, {u'\xFFFF', false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsCntrl16(c.c), c.control) << std::hex << unsigned(c.c);
}

}  // namespace
