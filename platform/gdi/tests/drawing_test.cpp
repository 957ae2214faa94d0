// Drawing primitives compared pixel for pixel with pictures built here.
#include <gtest/gtest.h>

#include "platform/screen/screen.h"

#include "platform/gdi/tests/canvas.h"

using namespace gdi_test;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(Drawing, FillRectCoversLeftTopAndExcludesRightBottom) {
  Canvas canvas(12, 10);
  HBRUSH brush = CreateSolidBrush(kRed);
  RECT r{2, 3, 9, 7};
  ASSERT_TRUE(FillRect(canvas.dc(), &r, brush));
  Picture expected(12, 10, kWhite);
  expected.Fill(2, 3, 9, 7, kRed);
  EXPECT_PICTURE(expected, canvas);
  DeleteObject(brush);
}

TEST(Drawing, FillRectTakesSystemColourIndexPlusOne) {
  Canvas canvas(4, 4, kBlack);
  RECT r{0, 0, 4, 4};
  // FillRect takes a system colour index in place of a brush handle; the added one keeps index 0
  // apart from a null handle.
  FillRect(canvas.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  EXPECT_EQ(canvas.at(1, 1), Px(GetSysColor(COLOR_WINDOW)));
}

TEST(Drawing, RectangleOutlinesWithPenAndFillsWithBrush) {
  Canvas canvas(10, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
  Rectangle(canvas.dc(), 1, 1, 8, 6);
  Picture expected(10, 8, kWhite);
  // Rectangle leaves out its right and bottom, so the pen runs along columns 1 and 7 and rows 1
  // and 5. Painting the whole box blue and then columns 2 to 6 of rows 2 to 4 red leaves that
  // one-pixel frame.
  expected.Fill(1, 1, 8, 6, kBlue);
  expected.Fill(2, 2, 7, 5, kRed);
  EXPECT_PICTURE(expected, canvas);
  // The pen and brush must leave the DC before they are deleted.
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Drawing, LineClippedByIntersectClipRect) {
  Canvas canvas(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  SelectObject(canvas.dc(), pen);
  // SIMPLEREGION says that the clip left over is a single rectangle, here columns 2 to 5 over the
  // full height.
  EXPECT_EQ(IntersectClipRect(canvas.dc(), 2, 0, 6, 10), SIMPLEREGION);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 9, 9);  // the diagonal, end point excluded
  Picture expected(10, 10, kWhite);
  // Of the diagonal (0,0) to (8,8) only the points in columns 2 to 5 pass the clip.
  for (int i = 2; i < 6; ++i) expected.Set(i, i, kBlack);
  EXPECT_PICTURE(expected, canvas);
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 6);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Drawing, ViewportOriginMovesDrawingAndClipBox) {
  Canvas canvas(10, 10);
  HBRUSH brush = CreateSolidBrush(kRed);
  // Device position is logical position plus origin, so the rectangle's columns 5 and 6 land on 2
  // and 3, and its rows 5 and 6 on 3 and 4.
  SetViewportOrgEx(canvas.dc(), -3, -2, nullptr);
  RECT r{5, 5, 7, 7};
  FillRect(canvas.dc(), &r, brush);
  Picture expected(10, 10, kWhite);
  expected.Fill(2, 3, 4, 5, kRed);
  EXPECT_PICTURE(expected, canvas);
  RECT box;
  GetClipBox(canvas.dc(), &box);
  // The clip box comes back in logical units, with the origin taken off again: device columns 0 to
  // 10 become 3 to 13, and device row 0 becomes 2.
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 13);
  DeleteObject(brush);
}

TEST(Drawing, RestoreDCUndoesClipOriginAndColours) {
  Canvas canvas(8, 8);
  // The level returned here names the state to go back to; everything changed below must be undone
  // by one RestoreDC.
  int level = SaveDC(canvas.dc());
  IntersectClipRect(canvas.dc(), 0, 0, 2, 2);
  SetViewportOrgEx(canvas.dc(), 1, 1, nullptr);
  SetTextColor(canvas.dc(), kRed);
  ASSERT_TRUE(RestoreDC(canvas.dc(), level));
  RECT box;
  GetClipBox(canvas.dc(), &box);
  EXPECT_EQ(box.right, 8);
  POINT origin;
  GetViewportOrgEx(canvas.dc(), &origin);
  EXPECT_EQ(origin.x, 0);
  // Black is the text colour a new DC starts with.
  EXPECT_EQ(GetTextColor(canvas.dc()), kBlack);
  // No state with this level was saved, so the call must fail.
  EXPECT_FALSE(RestoreDC(canvas.dc(), 5));
}

TEST(Drawing, PatternBlitWithMonochromeCheckerboard) {
  // The selection mark: destination AND pattern, 0 bits in the text colour.
  Canvas canvas(8, 4, RGB(200, 100, 50));
  // CreateBitmap expects rows padded to 16 bits, hence one WORD per row. The eight pixels sit in
  // its low byte, which comes first in memory.
  const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP checker = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(checker);
  SelectObject(canvas.dc(), brush);
  SetTextColor(canvas.dc(), RGB(0, 0, 128));
  // 1 bits take the background colour, and AND with white leaves the destination as it was.
  SetBkColor(canvas.dc(), kWhite);
  ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 8, 4, 0xA000C9));
  Picture expected(8, 4, RGB(200, 100, 50));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // The leftmost pixel is the highest bit. In row 0, 0x55 gives bit 0 at x = 0 and bit 1 at x
      // = 1; row 1 uses 0xAA and starts the other way round.
      bool bit = ((y % 2 ? 0xAA : 0x55) >> (7 - x)) & 1;
      // A 0 bit ANDs the destination with the text colour (0, 0, 128). As 50 has no bit of value
      // 128, the result is black.
      if (!bit) expected.Set(x, y, RGB(200 & 0, 100 & 0, 50 & 128));
    }
  EXPECT_PICTURE(expected, canvas);
  // Selecting a stock brush releases the pattern brush, so that it can be deleted.
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteObject(checker);
}

// One raster operation together with the formula its result must match; the name becomes part of
// the test's name.
struct RopCase {
  const char* name;
  DWORD rop;
  // A plain function pointer, so only lambdas without captures fit. It can work on whole pixels
  // because a raster operation treats every bit on its own.
  std::uint32_t (*expect)(std::uint32_t p, std::uint32_t s, std::uint32_t d);
};

class RasterOps : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOps, CombinePatternSourceAndDestination) {
  // The same colours as in the RGB calls below. In the red byte d is 0 and p and s go through all
  // four bit pairs; in the green byte d is 1 and they do so again. Each operation is thus checked
  // for all eight combinations of bits.
  const std::uint32_t p = 0x0F33CC, s = 0x5A5A5A, d = 0x00FF0F;
  Canvas source(2, 2, RGB(0x5A, 0x5A, 0x5A));
  Canvas target(2, 2, RGB(0x00, 0xFF, 0x0F));
  HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0x33, 0xCC));
  SelectObject(target.dc(), brush);
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 2, 2, source.dc(), 0, 0, GetParam().rop));
  // Formulas with ~ also set the top byte, which at() has already cleared, so the expected value
  // is masked too.
  EXPECT_EQ(target.at(1, 1), GetParam().expect(p, s, d) & 0xFFFFFF);
  SelectObject(target.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RasterOps,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, [](auto, auto s, auto) { return s; }},
                      RopCase{"SRCPAINT", SRCPAINT, [](auto, auto s, auto d) { return s | d; }},
                      RopCase{"SRCAND", SRCAND, [](auto, auto s, auto d) { return s & d; }},
                      RopCase{"SRCINVERT", SRCINVERT, [](auto, auto s, auto d) { return s ^ d; }},
                      RopCase{"SRCERASE", SRCERASE, [](auto, auto s, auto d) { return s & ~d; }},
                      RopCase{"NOTSRCCOPY", NOTSRCCOPY, [](auto, auto s, auto) { return ~s; }},
                      RopCase{"MERGECOPY", MERGECOPY, [](auto p, auto s, auto) { return p & s; }},
                      RopCase{"PATCOPY", PATCOPY, [](auto p, auto, auto) { return p; }},
                      RopCase{"PATINVERT", PATINVERT, [](auto p, auto, auto d) { return p ^ d; }},
                      RopCase{"DSTINVERT", DSTINVERT, [](auto, auto, auto d) { return ~d; }},
                      RopCase{"BLACKNESS", BLACKNESS, [](auto, auto, auto) { return 0u; }},
                      RopCase{"WHITENESS", WHITENESS, [](auto, auto, auto) { return 0xFFFFFFu; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Drawing, StretchBltDoublesEachPixel) {
  Canvas source(2, 2);
  SetPixel(source.dc(), 0, 0, kRed);
  SetPixel(source.dc(), 1, 1, kBlue);
  Canvas target(4, 4);
  ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
  Picture expected(4, 4, kWhite);
  // Source pixel (0,0) grows to columns and rows 0 to 1, and (1,1) to columns and rows 2 to 3; the
  // two pixels never set stay white.
  expected.Fill(0, 0, 2, 2, kRed);
  expected.Fill(2, 2, 4, 4, kBlue);
  EXPECT_PICTURE(expected, target);
}

TEST(Drawing, OverlappingBlitWithinOneSurfaceReadsTheOriginal) {
  Canvas canvas(6, 1);
  for (int x = 0; x < 3; ++x) SetPixel(canvas.dc(), x, 0, RGB(x * 10, 0, 0));
  // Source columns 0 to 2 go to columns 1 to 3. A plain copy from left to right would overwrite
  // column 1 before reading it and spread the first pixel over all three; the expected 0, 10, 20
  // needs the old values.
  BitBlt(canvas.dc(), 1, 0, 3, 1, canvas.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.at(1, 0), Px(RGB(0, 0, 0)));
  EXPECT_EQ(canvas.at(2, 0), Px(RGB(10, 0, 0)));
  EXPECT_EQ(canvas.at(3, 0), Px(RGB(20, 0, 0)));
}

TEST(Drawing, ABlitLeavesAloneThePixelsWhoseSourceLiesOutsideTheSource) {
  Canvas source(3, 2, kRed);
  Canvas target(7, 4, kBlack);
  // The source rectangle starts two columns and a row before the bitmap and
  // ends two columns and a row after it.
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 7, 4, source.dc(), -2, -1, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Target pixel (x, y) reads source pixel (x - 2, y - 1). The 3x2 source thus covers columns
      // 2 to 4 and rows 1 to 2, and the black fill must survive everywhere else.
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(target.at(x, y), Px(inside ? kRed : kBlack)) << x << "," << y;
    }
  }
}

// One pixel format: its depth, the raw bytes of a row, and the colour table, which is empty for
// the depths that store colours directly.
struct DibCase {
  int bits;
  std::vector<BYTE> row;  // one row of the 4-pixel picture
  std::vector<RGBQUAD> table;
};

class DibSections : public ::testing::TestWithParam<DibCase> {};

TEST_P(DibSections, DrawIntoTrueColourThroughTheColourTable) {
  // Four pixels: red, green, blue, white in every format.
  const DibCase& c = GetParam();
  // BITMAPINFO declares room for one colour only, so the buffer is sized for the 256 entries an
  // 8-bit section can have. Entries the case doesn't supply stay zero.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
  // The height of 1 makes the row order irrelevant, and a zero colour count stands for the full
  // table of the depth.
  header->bmiHeader = BITMAPINFOHEADER{40, 4, 1, 1, WORD(c.bits), BI_RGB, 0, 0, 0, 0, 0};
  std::copy(c.table.begin(), c.table.end(), header->bmiColors);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // Cases shorter than a 4-byte-aligned row fill only its start, which is enough for the four
  // pixels.
  std::copy(c.row.begin(), c.row.end(), static_cast<BYTE*>(bits));
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, dib);
  Canvas target(4, 1, kBlack);
  BitBlt(target.dc(), 0, 0, 4, 1, source, 0, 0, SRCCOPY);
  // A new DC has black text on a white background, the same two colours as the table of the 1-bit
  // case.
  if (c.bits == 1) {
    EXPECT_EQ(target.at(0, 0), Px(GetTextColor(target.dc())));  // 0 bits: text colour
    EXPECT_EQ(target.at(1, 0), Px(GetBkColor(target.dc())));
  } else {
    EXPECT_EQ(target.at(0, 0), Px(kRed));
    EXPECT_EQ(target.at(1, 0), Px(RGB(0, 255, 0)));
    EXPECT_EQ(target.at(2, 0), Px(kBlue));
    EXPECT_EQ(target.at(3, 0), Px(kWhite));
  }
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(dib);
}

// RGBQUAD stores blue first, so {0, 0, 255, 0} is red; the entries are red, green, blue and white.
const std::vector<RGBQUAD> kTable = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};

// Packed pixels start at the high bits: 0x50 begins with 0, 1, 0, 1, and 0x01, 0x23 hold the
// indices 0, 1, 2, 3. The 24-bit and 32-bit rows give each pixel as blue, green, red, the latter
// with a spare fourth byte.
INSTANTIATE_TEST_SUITE_P(Formats, DibSections,
                         ::testing::Values(DibCase{1, {0x50}, {{0, 0, 0, 0}, {255, 255, 255, 0}}},
                                           DibCase{4, {0x01, 0x23}, kTable},
                                           DibCase{8, {0, 1, 2, 3}, kTable},
                                           DibCase{24, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}, {}},
                                           DibCase{32, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}, {}}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "bit"; });

TEST(Drawing, EllipseIsSymmetricAndInsideItsBox) {
  Canvas canvas(13, 9);
  // The default pen is black as well, so outline and inside both count as ink against the white
  // canvas.
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(canvas.dc(), 1, 1, 12, 8);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      bool ink = canvas.at(x, y) != Px(kWhite);
      if (x < 1 || x >= 12 || y < 1 || y >= 8) {
        EXPECT_FALSE(ink) << x << "," << y;
      }
      // The box covers columns 1 to 11 and rows 1 to 7, centred on (6,4). Mirroring is therefore
      // 12 - x and 8 - y, which pairs column 1 with 11 and row 1 with 7.
      EXPECT_EQ(ink, canvas.at(12 - x, y) != Px(kWhite)) << x << "," << y;
      EXPECT_EQ(ink, canvas.at(x, 8 - y) != Px(kWhite)) << x << "," << y;
    }
  // An inked centre and a blank corner rule out an empty picture and a filled box, both of which
  // would pass the symmetry checks.
  EXPECT_NE(canvas.at(6, 4), Px(kWhite));
  EXPECT_EQ(canvas.at(1, 1), Px(kWhite));
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(Drawing, PolygonOfARectangleFillsLikeRectangle) {
  Canvas a(10, 10), b(10, 10);
  for (Canvas* c : {&a, &b}) SelectObject(c->dc(), GetStockObject(GRAY_BRUSH));
  POINT corners[] = {{2, 2}, {8, 2}, {8, 7}, {2, 7}};
  Polygon(a.dc(), corners, 4);
  // Polygon draws its outline through the corners themselves, up to column 8 and row 7. Rectangle
  // excludes its right and bottom, so it needs 9 and 8 for the same shape.
  Rectangle(b.dc(), 2, 2, 9, 8);
  EXPECT_EQ(a.pixels(), b.pixels());
}

TEST(Drawing, DashedPenLeavesGaps) {
  Canvas canvas(20, 1);
  HPEN pen = CreatePen(PS_DOT, 1, kBlack);
  SelectObject(canvas.dc(), pen);
  // In transparent mode the gaps of the pen are left unpainted instead of getting the background
  // colour.
  SetBkMode(canvas.dc(), TRANSPARENT);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  // The end point is excluded, so x = 20 covers columns 0 to 19. The dots are one pixel long with
  // gaps of one pixel, starting with ink at column 0.
  LineTo(canvas.dc(), 20, 0);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(canvas.at(x, 0), x % 2 ? Px(kWhite) : Px(kBlack)) << x;
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Drawing, FocusRectDrawnTwiceLeavesNoTrace) {
  Canvas canvas(8, 8, RGB(10, 20, 30));
  auto before = canvas.pixels();
  RECT r{1, 1, 7, 7};
  DrawFocusRect(canvas.dc(), &r);
  // Without this check a call that draws nothing would pass too. The rectangle is drawn by XOR, so
  // the second call restores the pixels.
  EXPECT_NE(canvas.pixels(), before);
  DrawFocusRect(canvas.dc(), &r);
  EXPECT_EQ(canvas.pixels(), before);
}

TEST(Drawing, RaisedEdgeUsesLightTopLeftAndDarkBottomRight) {
  Canvas canvas(6, 6);
  RECT r{0, 0, 6, 6};
  // The raised edge is two rings, each one pixel wide: the outer one is checked at (0,0) and
  // (5,5), the inner one at (1,1) and (4,4). BF_ADJUST then shrinks r by both rings, from 0..6 to
  // 2..4.
  DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(canvas.at(0, 0), Px(GetSysColor(COLOR_3DLIGHT)));
  EXPECT_EQ(canvas.at(5, 5), Px(GetSysColor(COLOR_3DDKSHADOW)));
  EXPECT_EQ(canvas.at(1, 1), Px(GetSysColor(COLOR_3DHIGHLIGHT)));
  EXPECT_EQ(canvas.at(4, 4), Px(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 4);
}

TEST(Drawing, CheckedFrameControlDiffersFromUnchecked) {
  Canvas on(12, 12), off(12, 12);
  RECT r{0, 0, 12, 12};
  DrawFrameControl(on.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(off.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK);
  EXPECT_NE(on.pixels(), off.pixels());
  EXPECT_EQ(on.at(0, 0), off.at(0, 0));  // same frame
}

TEST(Handles, DeletedObjectsAreRefused) {
  HBRUSH brush = CreateSolidBrush(kRed);
  ASSERT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  // The canvas creates a bitmap and a DC after the deletion, so the old brush handle must stay
  // refused even once new handles have been given out.
  Canvas canvas(2, 2);
  EXPECT_EQ(SelectObject(canvas.dc(), brush), nullptr);
  RECT r{0, 0, 2, 2};
  EXPECT_EQ(FillRect(canvas.dc(), &r, brush), 0);
  // Deleting a stock object reports success but does nothing, as the selection below shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_NE(SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH)), nullptr);
}

TEST(Handles, SelectedBrushOutlivesItsHandle) {
  Canvas canvas(2, 2);
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(canvas.dc(), brush);
  // Deleted while still selected: the DC must keep the brush usable, and PATCOPY below still
  // paints with it.
  DeleteObject(brush);
  PatBlt(canvas.dc(), 0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(canvas.at(1, 1), Px(kRed));
}

TEST(Bitmaps, HugeAndBadSizesFailCleanly) {
  // At 4 bytes a pixel this would take 40,000,000,000 bytes, more than a 32-bit size can hold.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(10, 10, 1, 7, nullptr), nullptr);
  BITMAPINFO info{};
  // Only the height may be negative, for top-down rows; a negative width must be refused.
  info.bmiHeader = BITMAPINFOHEADER{40, -5, 5, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // Starts as a non-null marker, so the check below proves that a failed call resets the pointer.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST(Bitmaps, CompatibleWithAFreshMemoryDcIsMonochrome) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC holds a monochrome bitmap, and a compatible bitmap follows it. Without a DC
  // the result is expected to have 32 bits.
  HBITMAP mono = CreateCompatibleBitmap(dc, 4, 4);
  HBITMAP color = CreateCompatibleBitmap(nullptr, 4, 4);
  BITMAP a{}, b{};
  GetObjectW(mono, sizeof a, &a);
  GetObjectW(color, sizeof b, &b);
  EXPECT_EQ(a.bmBitsPixel, 1);
  EXPECT_EQ(b.bmBitsPixel, 32);
  DeleteObject(mono);
  DeleteObject(color);
  DeleteDC(dc);
}

TEST(Device, ReportsNinetySixDotsPerInch) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  DeleteDC(dc);
}

TEST(Device, ReportsTheResolutionTheScreenIsSetTo) {
  platform::SetScreenDpi(192);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 192);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
  // The setting outlives this test, so it must be reset for the others. The DC made at 192 then
  // reports 96, which shows that the value is looked up at each query and not fixed when the DC is
  // created.
  platform::SetScreenDpi(0);  // back to the default
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST(Icons, MaskKeepsTheBackgroundAndColourFillsTheRest) {
  const WORD maskRows[2] = {0x40, 0x80};  // rows "01" and "10": 1 keeps the destination
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, maskRows);
  // Black where the mask is 1, so that the colour part adds nothing to the destination kept there.
  Canvas colors(2, 2, RGB(0, 0, 0));
  SetPixel(colors.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(colors.dc(), 1, 1, RGB(0, 0, 255));
  // The bitmap still belongs to the colors canvas, which deletes it; only the mask is deleted by
  // this test.
  HBITMAP color = static_cast<HBITMAP>(GetCurrentObject(colors.dc(), OBJ_BITMAP));
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  Canvas canvas(4, 4, RGB(0, 255, 0));
  ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
  Picture expected(4, 4, RGB(0, 255, 0));
  // The 2x2 icon is drawn at 4x4, so each icon pixel covers a 2x2 block. The two blocks whose mask
  // bit is 1 stay green.
  expected.Fill(0, 0, 2, 2, RGB(255, 0, 0));
  expected.Fill(2, 2, 4, 4, RGB(0, 0, 255));
  EXPECT_PICTURE(expected, canvas);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  DeleteObject(mask);
}

}  // namespace
