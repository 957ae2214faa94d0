// Bitmaps and icons from the program's resources: the test pictures 64001
// (3x2 PNG with one transparent pixel), 64002 (2x2 BMP) and 64003 (4x4 PNG
// icon with a transparent ring and pixels of alpha 200 and 60).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/resources.h"
#include "platform/ui/windows.h"

namespace {

constexpr UINT kPngBitmap = 64001;
constexpr UINT kBmpBitmap = 64002;
constexpr UINT kIcon = 64003;
constexpr DWORD kNoSuchResource = 1814;

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
               kBlack = RGB(0, 0, 0), kYellow = RGB(255, 255, 0);

SIZE SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return SIZE{-1, -1};
  EXPECT_EQ(info.bmBitsPixel, 32);
  return SIZE{info.bmWidth, info.bmHeight};
}

// The bitmap's pixels, rows top-down.
std::vector<std::vector<COLORREF>> Pixels(HBITMAP bitmap) {
  const SIZE size = SizeOf(bitmap);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<std::vector<COLORREF>> rows;
  for (int y = 0; y < size.cy; ++y) {
    rows.emplace_back();
    for (int x = 0; x < size.cx; ++x) rows.back().push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return rows;
}

// An icon drawn at its own size over a background colour, as pixels.
std::vector<std::vector<COLORREF>> Drawn(HICON icon, int width, int height, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  SelectObject(dc, old);
  DeleteDC(dc);
  auto pixels = Pixels(canvas);
  DeleteObject(canvas);
  return pixels;
}

TEST(ResourceImages, PngAndBmpBitmapsKeepTheirPixels) {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  HBITMAP png = LoadBitmapW(nullptr, MAKEINTRESOURCEW(kPngBitmap));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(Pixels(png), (std::vector<std::vector<COLORREF>>{{kRed, kGreen, kBlue}, {kWhite, kBlack, window}}));
  HBITMAP bmp = LoadBitmapW(nullptr, u"#64002");  // the id written as a name
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(Pixels(bmp), (std::vector<std::vector<COLORREF>>{{kYellow, RGB(0, 255, 255)},
                                                              {RGB(255, 0, 255), RGB(128, 128, 128)}}));
  // Not shared: each load is the caller's own.
  HBITMAP again = LoadBitmapW(nullptr, MAKEINTRESOURCEW(kPngBitmap));
  EXPECT_NE(again, png);
  EXPECT_TRUE(DeleteObject(png));
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_EQ(GetObjectW(png, 0, nullptr), 0);
  EXPECT_EQ(SizeOf(again).cx, 3);
  EXPECT_TRUE(DeleteObject(again));
}

TEST(ResourceImages, ABitmapIsStretchedToTheSizeAskedFor) {
  HANDLE image = LoadImageW(nullptr, MAKEINTRESOURCEW(kPngBitmap), IMAGE_BITMAP, 6, 4, LR_CREATEDIBSECTION);
  ASSERT_NE(image, nullptr);
  auto bitmap = reinterpret_cast<HBITMAP>(image);
  const auto pixels = Pixels(bitmap);
  ASSERT_EQ(pixels.size(), 4u);
  ASSERT_EQ(pixels[0].size(), 6u);
  EXPECT_EQ(pixels[1][1], kRed);
  EXPECT_EQ(pixels[0][2], kGreen);
  EXPECT_EQ(pixels[3][3], kBlack);
  EXPECT_EQ(pixels[3][5], GetSysColor(COLOR_WINDOW));
  // Only one side given: the other is the picture's own.
  HANDLE wide = LoadImageW(nullptr, MAKEINTRESOURCEW(kPngBitmap), IMAGE_BITMAP, 9, 0, 0);
  EXPECT_EQ(SizeOf(reinterpret_cast<HBITMAP>(wide)).cy, 2);
  DeleteObject(bitmap);
  DeleteObject(reinterpret_cast<HBITMAP>(wide));
}

TEST(ResourceImages, AnIconsMaskComesFromItsAlpha) {
  HANDLE image = LoadImageW(nullptr, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 0, 0, 0);
  ASSERT_NE(image, nullptr);
  auto icon = reinterpret_cast<HICON>(image);
  const COLORREF o = RGB(1, 2, 3);  // the background shows through
  EXPECT_EQ(Drawn(icon, 4, 4, o), (std::vector<std::vector<COLORREF>>{{o, o, o, o},
                                                                      {o, kRed, kGreen, o},
                                                                      {o, kBlue, kYellow, o},
                                                                      {o, o, o, o}}));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST(ResourceImages, IconSizes) {
  // 16 x 16, as a button asks for it: each picture pixel becomes 4 x 4.
  auto small = reinterpret_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(small, nullptr);
  const auto pixels = Drawn(small, 20, 20, kBlack);
  EXPECT_EQ(pixels[4][4], kRed);
  EXPECT_EQ(pixels[7][7], kRed);
  EXPECT_EQ(pixels[11][11], kYellow);
  EXPECT_EQ(pixels[3][4], kBlack);
  EXPECT_EQ(pixels[16][8], kBlack);  // nothing drawn past 16
  DestroyIcon(small);
  // LoadIconW: the system icon size.
  HICON big = LoadIconW(nullptr, MAKEINTRESOURCEW(kIcon));
  ASSERT_NE(big, nullptr);
  const auto drawn = Drawn(big, 40, 40, kBlack);
  EXPECT_EQ(drawn[GetSystemMetrics(SM_CYICON) - 1 - 8][8], kBlue);
  EXPECT_EQ(drawn[GetSystemMetrics(SM_CYICON)][8], kBlack);
}

TEST(ResourceImages, SharedImagesAreLoadedOnceAndNeverDeleted) {
  HICON first = LoadIconW(nullptr, MAKEINTRESOURCEW(kIcon));
  HICON second = LoadIconW(nullptr, u"#64003");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(DestroyIcon(first));
  EXPECT_EQ(Drawn(first, 32, 32, kBlack)[8][8], kRed);  // still there
  // Another size is another picture.
  HANDLE other = LoadImageW(nullptr, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 16, 16, LR_SHARED);
  EXPECT_NE(reinterpret_cast<HICON>(other), first);
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 16, 16, LR_SHARED), other);

  HANDLE bitmap = LoadImageW(nullptr, MAKEINTRESOURCEW(kBmpBitmap), IMAGE_BITMAP, 0, 0, LR_SHARED);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(kBmpBitmap), IMAGE_BITMAP, 0, 0, LR_SHARED), bitmap);
  EXPECT_TRUE(DeleteObject(reinterpret_cast<HBITMAP>(bitmap)));
  EXPECT_EQ(SizeOf(reinterpret_cast<HBITMAP>(bitmap)).cx, 2);
}

TEST(ResourceImages, FailuresSayWhy) {
  struct Case {
    const char* what;
    LPCWSTR name;
    UINT type;
    int width;
    UINT flags;
    DWORD error;
  };
  const Case cases[] = {
      {"no such id", MAKEINTRESOURCEW(65000), IMAGE_BITMAP, 0, 0, kNoSuchResource},
      {"an icon is not a bitmap", MAKEINTRESOURCEW(kIcon), IMAGE_BITMAP, 0, 0, kNoSuchResource},
      {"a bitmap is not an icon", MAKEINTRESOURCEW(kPngBitmap), IMAGE_ICON, 0, 0, kNoSuchResource},
      {"no such name", u"logo", IMAGE_BITMAP, 0, 0, kNoSuchResource},
      {"cursors", MAKEINTRESOURCEW(kIcon), 2, 0, 0, ERROR_INVALID_PARAMETER},
      {"from a file", MAKEINTRESOURCEW(kPngBitmap), IMAGE_BITMAP, 0, 0x0010, ERROR_INVALID_PARAMETER},
      {"negative size", MAKEINTRESOURCEW(kPngBitmap), IMAGE_BITMAP, -3, 0, ERROR_INVALID_PARAMETER},
      {"too large", MAKEINTRESOURCEW(kPngBitmap), IMAGE_BITMAP, 100000, 0, ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, c.name, c.type, c.width, 0, c.flags), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(kIcon)), nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kPngBitmap)), nullptr);
}

}  // namespace
