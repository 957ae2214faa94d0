// Text: exact measuring and drawing with the test face, and real faces
// through fontconfig and FreeType.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/tests/canvas.h"

using namespace gdi_test;

namespace {

HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE charSet = DEFAULT_CHARSET) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charSet;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

class TestFace : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = MakeFont(kTestFontFace, -16);
    old_ = SelectObject(canvas_.dc(), font_);
  }
  void TearDown() override {
    SelectObject(canvas_.dc(), old_);
    DeleteObject(font_);
  }
  Canvas canvas_{64, 40};
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(TestFace, MetricsAreFixed) {
  TEXTMETRICW m{};
  ASSERT_TRUE(GetTextMetricsW(canvas_.dc(), &m));
  EXPECT_EQ(m.tmHeight, 16);
  EXPECT_EQ(m.tmAscent, 12);
  EXPECT_EQ(m.tmDescent, 4);
  EXPECT_EQ(m.tmAveCharWidth, 8);
  WCHAR face[LF_FACESIZE];
  GetTextFaceW(canvas_.dc(), LF_FACESIZE, face);
  EXPECT_EQ(std::u16string(face), std::u16string(kTestFontFace));
}

TEST_F(TestFace, ExtentsAreCumulativeAndFitCountsWhole) {
  const char16_t text[] = u"ab c";
  int fit = -1;
  int dx[4] = {};
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(canvas_.dc(), text, 4, 20, &fit, dx, &size));
  EXPECT_EQ(size.cx, 32);
  EXPECT_EQ(size.cy, 16);
  EXPECT_EQ(dx[0], 8);
  EXPECT_EQ(dx[1], 16);
  EXPECT_EQ(dx[3], 32);
  EXPECT_EQ(fit, 2);
  GetTextExtentPoint32W(canvas_.dc(), text, 0, &size);
  EXPECT_EQ(size.cx, 0);
}

TEST_F(TestFace, ExtTextOutDrawsBoxesAtTheirCells) {
  SetBkMode(canvas_.dc(), TRANSPARENT);
  SetTextColor(canvas_.dc(), RGB(0, 0, 0));
  ExtTextOutW(canvas_.dc(), 2, 3, 0, nullptr, u"a b", 3, nullptr);
  Picture expected(64, 40, RGB(255, 255, 255));
  // Each glyph: columns 0..6 of its 8-wide cell, rows 1..11 of its 16-high cell.
  expected.Fill(2, 4, 9, 15, RGB(0, 0, 0));
  expected.Fill(18, 4, 25, 15, RGB(0, 0, 0));
  EXPECT_PICTURE(expected, canvas_);
}

TEST_F(TestFace, OpaqueBackgroundFillsTheCellsAndClippingCuts) {
  SetBkColor(canvas_.dc(), RGB(0, 255, 0));
  SetTextColor(canvas_.dc(), RGB(0, 0, 0));
  RECT clip{0, 0, 12, 40};
  ExtTextOutW(canvas_.dc(), 0, 0, ETO_CLIPPED, &clip, u"ab", 2, nullptr);
  Picture expected(64, 40, RGB(255, 255, 255));
  expected.Fill(0, 0, 12, 16, RGB(0, 255, 0));
  expected.Fill(0, 1, 7, 12, RGB(0, 0, 0));
  expected.Fill(8, 1, 12, 12, RGB(0, 0, 0));
  EXPECT_PICTURE(expected, canvas_);
}

struct DrawTextCase {
  const char* name;
  const char16_t* text;
  UINT format;
  RECT rect;
  int width;   // expected after DT_CALCRECT
  int height;
};

class DrawTextLayout : public TestFace, public ::testing::WithParamInterface<DrawTextCase> {};

TEST_P(DrawTextLayout, CalcRect) {
  const DrawTextCase& c = GetParam();
  RECT r = c.rect;
  int height = DrawTextW(canvas_.dc(), c.text, -1, &r, c.format | DT_CALCRECT);
  EXPECT_EQ(height, c.height);
  EXPECT_EQ(r.right - r.left, c.width);
  EXPECT_EQ(r.bottom - r.top, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawTextLayout,
    ::testing::Values(DrawTextCase{"single", u"hello", DT_SINGLELINE, {0, 0, 100, 100}, 40, 16},
                      DrawTextCase{"lines", u"ab\r\ncdef", 0, {0, 0, 100, 100}, 32, 32},
                      DrawTextCase{"wrap", u"aa bb cc", DT_WORDBREAK, {0, 0, 36, 100}, 36, 48},
                      DrawTextCase{"wrapTwo", u"aa bb cc", DT_WORDBREAK, {0, 0, 48, 100}, 48, 32},
                      DrawTextCase{"longWord", u"abcdefgh", DT_WORDBREAK, {0, 0, 20, 100}, 64, 16},
                      DrawTextCase{"prefix", u"&File", DT_SINGLELINE, {0, 0, 100, 100}, 32, 16},
                      DrawTextCase{"noPrefix", u"&File", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 100, 100}, 40, 16},
                      DrawTextCase{"ellipsis", u"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 100}, 40, 16},
                      DrawTextCase{"ellipsisFits", u"abcde", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 100}, 40, 16},
                      DrawTextCase{"ellipsisAlone", u"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 20, 100}, 24, 16},
                      DrawTextCase{"ellipsisKeepsPairs", u"a\U0001F600bcdefg", DT_SINGLELINE | DT_END_ELLIPSIS,
                                   {0, 0, 40, 100}, 40, 16},
                      DrawTextCase{"ellipsisEachLine", u"abcdefgh\nab", DT_END_ELLIPSIS, {0, 0, 40, 100}, 40, 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestFace, DrawTextPlacesSingleLines) {
  SetBkMode(canvas_.dc(), TRANSPARENT);
  RECT r{0, 0, 64, 40};
  DrawTextW(canvas_.dc(), u"a", 1, &r, DT_SINGLELINE | DT_CENTER | DT_BOTTOM | DT_NOPREFIX);
  Picture expected(64, 40, RGB(255, 255, 255));
  expected.Fill(28, 25, 35, 36, RGB(0, 0, 0));  // cell at x 28, y 24
  EXPECT_PICTURE(expected, canvas_);
}

TEST_F(TestFace, EllipsisTakesAPrefixedCharacterAwayWithTheText) {
  Canvas plain(64, 40);
  HGDIOBJ old = SelectObject(plain.dc(), font_);
  RECT a{0, 0, 40, 40}, b{0, 0, 40, 40};
  DrawTextW(canvas_.dc(), u"abc&defgh", -1, &a, DT_SINGLELINE | DT_END_ELLIPSIS);
  DrawTextW(plain.dc(), u"ab...", -1, &b, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(canvas_.pixels(), plain.pixels());
  SelectObject(plain.dc(), old);
}

TEST_F(TestFace, VerticalPlacementIgnoredForMultiLineText) {
  RECT a{0, 0, 64, 40}, b{0, 0, 64, 40};
  Canvas other(64, 40);
  HGDIOBJ old = SelectObject(other.dc(), font_);
  DrawTextW(canvas_.dc(), u"a b", 3, &a, DT_WORDBREAK | DT_BOTTOM);
  DrawTextW(other.dc(), u"a b", 3, &b, DT_WORDBREAK);
  EXPECT_EQ(canvas_.pixels(), other.pixels());
  SelectObject(other.dc(), old);
}

TEST(RealFonts, RenderInkAndBoldIsWider) {
  Canvas canvas(120, 40);
  HFONT normal = MakeFont(u"DejaVu Sans", -20);
  HFONT bold = MakeFont(u"DejaVu Sans", -20, FW_BOLD);
  HGDIOBJ old = SelectObject(canvas.dc(), normal);
  SetBkMode(canvas.dc(), TRANSPARENT);
  ExtTextOutW(canvas.dc(), 2, 2, 0, nullptr, u"Wap", 3, nullptr);
  int ink = 0;
  for (auto p : canvas.pixels()) ink += p != 0xFFFFFF;
  EXPECT_GT(ink, 40);
  SIZE a{}, b{};
  GetTextExtentPoint32W(canvas.dc(), u"Marlix", 6, &a);
  SelectObject(canvas.dc(), bold);
  GetTextExtentPoint32W(canvas.dc(), u"Marlix", 6, &b);
  EXPECT_GT(b.cx, a.cx);
  TEXTMETRICW m{};
  GetTextMetricsW(canvas.dc(), &m);
  EXPECT_GE(m.tmHeight, 20);
  EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
  SelectObject(canvas.dc(), old);
  DeleteObject(normal);
  DeleteObject(bold);
}

// Sizes made from one font file share its FreeType face: each still draws
// at its own size whichever was used last, and outlives the others.
TEST(RealFonts, SizesOfOneFileKeepTheirOwnScale) {
  Canvas canvas(4, 4);
  HFONT small = MakeFont(u"DejaVu Sans", -12);
  HFONT large = MakeFont(u"DejaVu Sans", -36);
  auto width = [&canvas](HFONT font, const char16_t* text) {
    SelectObject(canvas.dc(), font);
    SIZE size{};
    GetTextExtentPoint32W(canvas.dc(), text, 1, &size);
    return size.cx;
  };
  const LONG smallW = width(small, u"W");
  const LONG largeW = width(large, u"W");
  EXPECT_GT(largeW, 2 * smallW);
  // Glyphs first drawn after the other size was used.
  EXPECT_GT(width(large, u"Q"), 2 * width(small, u"Q"));
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(large);
  EXPECT_LT(width(small, u"M"), largeW / 2);
  EXPECT_EQ(width(small, u"W"), smallW);
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(small);
}

TEST(RealFonts, PositiveHeightIsTheCellHeight) {
  Canvas canvas(4, 4);
  HFONT font = MakeFont(u"DejaVu Sans", 20);
  SelectObject(canvas.dc(), font);
  TEXTMETRICW m{};
  GetTextMetricsW(canvas.dc(), &m);
  EXPECT_NEAR(m.tmHeight, 20, 1);
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

int CountFaces(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  auto* names = reinterpret_cast<std::vector<std::u16string>*>(lParam);
  names->push_back(font->lfFaceName);
  return 1;
}

struct EnumCase {
  const char* name;
  const char16_t* face;
  BYTE charSet;
  bool present;
};

class FontEnumeration : public ::testing::TestWithParam<EnumCase> {};

TEST_P(FontEnumeration, FindsInstalledAndAliasedFaces) {
  LOGFONTW lf{};
  lf.lfCharSet = GetParam().charSet;
  std::u16string face = GetParam().face;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  std::vector<std::u16string> names;
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, CountFaces, reinterpret_cast<LPARAM>(&names), 0);
  DeleteDC(dc);
  EXPECT_EQ(!names.empty(), GetParam().present);
  if (GetParam().present) {
    EXPECT_EQ(names.front().size(), face.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FontEnumeration,
                         ::testing::Values(EnumCase{"installed", u"DejaVu Sans", DEFAULT_CHARSET, true},
                                           EnumCase{"caseless", u"dejavu serif", DEFAULT_CHARSET, true},
                                           EnumCase{"windowsFace", u"Arial", DEFAULT_CHARSET, true},
                                           EnumCase{"serifFace", u"Times New Roman", DEFAULT_CHARSET, true},
                                           EnumCase{"unknown", u"No Such Face", DEFAULT_CHARSET, false},
                                           EnumCase{"cyrillic", u"DejaVu Sans", 204, true},
                                           EnumCase{"noKorean", u"DejaVu Sans", 129, false},
                                           EnumCase{"testFace", kTestFontFace, DEFAULT_CHARSET, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(Fonts, UnterminatedFaceNameIsCutNotOverread) {
  LOGFONTW lf{};
  lf.lfHeight = -12;
  for (WCHAR& c : lf.lfFaceName) c = u'x';  // no terminating zero
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  LOGFONTW stored{};
  ASSERT_EQ(GetObjectW(font, sizeof stored, &stored), int(sizeof stored));
  EXPECT_EQ(stored.lfFaceName[LF_FACESIZE - 1], 0);
  Canvas canvas(4, 4);
  SelectObject(canvas.dc(), font);
  TEXTMETRICW m{};
  EXPECT_TRUE(GetTextMetricsW(canvas.dc(), &m));  // falls back to a real face
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

}  // namespace
