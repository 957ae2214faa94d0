// The STATIC class: placement of its text, bitmaps, taps and dialog code.
#include <gtest/gtest.h>

#include "platform/ui/controls/static_control.h"
#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

// One placement case: `picture` holds the expected pixels, one string per row, ten columns by
// eight rows to match the 10x8 window the test creates. A '.' is background, '#' is text in its
// normal colour and 'g' is greyed text.
struct AlignCase {
  const char* name;
  DWORD style;
  const char16_t* text;
  std::vector<std::string> picture;
};

class StaticText : public ::testing::TestWithParam<AlignCase> {};

// The letter cells are 2 pixels wide, so "ab" takes 4 of the 10 columns: centred it starts at (10
// - 4) / 2 = 3, right-aligned at 6. "abc de" needs 12 pixels, so SS_LEFT breaks it at the space
// and puts "de" 4 pixels lower, while SS_SIMPLE keeps one line and loses the 'e', which would
// start at column 10.
TEST_P(StaticText, IsPlacedAsItsStyleSays) {
  const AlignCase& c = GetParam();
  Parent parent;
  TestFont font(4);  // letters 1x2 blocks in 2-pixel cells, lines 4 pixels high
  HWND s = parent.Create(u"STATIC", c.text, c.style, {0, 0, 10, 8}, 5);
  SendMessageW(s, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), TRUE);
  EXPECT_EQ(Joined(Picture(s)), Joined(c.picture));
}

// The last argument turns each case's `name` into the test's suffix, so names must be unique and
// hold only characters that googletest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticText,
    ::testing::Values(
        AlignCase{"Left", SS_LEFT, u"ab", {"..........", "#.#.......", "#.#.......", "..........",
                                          "..........", "..........", "..........", ".........."}},
        AlignCase{"Centred", SS_CENTER, u"ab", {"..........", "...#.#....", "...#.#....", "..........",
                                               "..........", "..........", "..........", ".........."}},
        AlignCase{"Right", SS_RIGHT, u"ab", {"..........", "......#.#.", "......#.#.", "..........",
                                            "..........", "..........", "..........", ".........."}},
        AlignCase{"LeftWrapsWords", SS_LEFT, u"abc de", {"..........", "#.#.#.....", "#.#.#.....", "..........",
                                                        "..........", "#.#.......", "#.#.......", ".........."}},
        AlignCase{"SimpleStaysOnOneLine", SS_SIMPLE, u"abc de", {"..........", "#.#.#...#.", "#.#.#...#.",
                                                                 "..........", "..........", "..........",
                                                                 "..........", ".........."}},
        AlignCase{"DisabledIsGrey", SS_LEFT | WS_DISABLED, u"a", {"..........", "g.........", "g.........",
                                                                  "..........", "..........", "..........",
                                                                  "..........", ".........."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers bitmaps the caller makes and hands over with STM_SETIMAGE: each call answers with the
// picture shown before, and the window shrinks from 40x40 to the bitmap's own size.
TEST(Static, BitmapIsShownAndTheStaticTakesItsSize) {
  Parent parent;
  HWND s = parent.Create(u"STATIC", u"", SS_BITMAP, {0, 0, 40, 40}, 5);
  HDC screen = GetDC(nullptr);
  HBITMAP first = CreateCompatibleBitmap(screen, 3, 2);
  HBITMAP second = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, first);
  RECT all{0, 0, 3, 2};
  FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
  // The old bitmap goes back in before the DC is deleted, so that `first` is selected nowhere when
  // the static gets it.
  SelectObject(dc, old);
  DeleteDC(dc);
  // There was no picture before this one, hence the 0.
  EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  RECT r;
  GetClientRect(s, &r);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 2);
  EXPECT_EQ(Joined(Picture(s)), "HHH\nHHH\n");
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(s, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(second)), 0);  // wrong kind
  // The refused icon call must not have displaced `second`.
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  DestroyWindow(s);
  EXPECT_TRUE(DeleteObject(first));  // the static never owned them
  EXPECT_TRUE(DeleteObject(second));
}

// The test pictures among the program's resources: bitmap 64001 is 3x2,
// icon 64003 is 4x4.
TEST(Static, APictureStaticShowsTheResourceItsTextNames) {
  Parent parent;
  // A text of '#' and a number names a resource by its number. The window sizes passed here are
  // only starting values: without SS_CENTERIMAGE the static is expected to resize itself to its
  // picture.
  HWND bitmap = parent.Create(u"STATIC", u"#64001", SS_BITMAP, {0, 0, 40, 40}, 1);
  HWND icon = parent.Create(u"STATIC", u"#64003", SS_ICON, {50, 0, 90, 40}, 2);
  HWND small = parent.Create(u"STATIC", u"#64003", SS_ICON | SS_REALSIZEIMAGE, {100, 0, 140, 40}, 3);
  // SS_CENTERIMAGE keeps the window at its created 7x6 and places the picture inside it.
  HWND centred = parent.Create(u"STATIC", u"#64001", SS_BITMAP | SS_CENTERIMAGE, {150, 0, 157, 6}, 4);
  struct Expected {
    HWND window;
    LONG width, height;
  };
  // Without SS_REALSIZEIMAGE an icon is stretched to the system icon size, so the 4x4 resource is
  // expected to fill this square; with the style it stays 4x4.
  const LONG iconSide = GetSystemMetrics(SM_CXICON);
  for (const Expected& e : {Expected{bitmap, 3, 2}, Expected{icon, iconSide, iconSide}, Expected{small, 4, 4},
                            Expected{centred, 7, 6}}) {
    RECT r;
    GetClientRect(e.window, &r);
    // The control id is printed because one loop checks all four windows, and the sizes alone
    // would not tell which one failed.
    EXPECT_EQ(r.right, e.width) << GetDlgCtrlID(e.window);
    EXPECT_EQ(r.bottom, e.height) << GetDlgCtrlID(e.window);
  }
  // Red, green, blue over white, black and a transparent pixel (all '.'
  // but the black '#').
  EXPECT_EQ(Joined(Picture(bitmap)), "ooo\n.#.\n");
  // The 3x2 bitmap in the 7x6 window starts at column (7 - 3) / 2 = 2 and row (6 - 2) / 2 = 2,
  // which puts its black pixel at column 3 of row 3.
  EXPECT_EQ(Joined(Picture(centred)), ".......\n.......\n..ooo..\n...#...\n.......\n.......\n");
  EXPECT_EQ(Joined(Picture(small)), "....\n.oo.\n.oo.\n....\n");
  // Only the middle of the stretched icon is sampled. With a side of 32, pixel 16 comes from
  // source pixel 16 * 4 / 32 = 2, one of the coloured ones in the 4x4 picture above.
  EXPECT_EQ(Picture(icon)[iconSide / 2][iconSide / 2], 'o');
  // The statics own what they loaded: it goes with them.
  auto loaded = reinterpret_cast<HGDIOBJ>(SendMessageW(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0));
  // A null handle would make the GetObjectW check below pass without proving anything. The handle
  // is fetched before DestroyWindow, since a destroyed window can no longer be asked for it.
  ASSERT_NE(loaded, nullptr);
  DestroyWindow(bitmap);
  // GetObjectW answers 0 for a handle that no longer names an object, which shows that the static
  // deleted the bitmap.
  EXPECT_EQ(GetObjectW(loaded, 0, nullptr), 0);
  auto icon16 = reinterpret_cast<HICON>(SendMessageW(small, STM_GETICON, 0, 0));
  DestroyWindow(small);
  // Destroying the icon a second time must fail, because the static has already done it.
  EXPECT_FALSE(DestroyIcon(icon16));
}

// Ownership passes with the replacement: once STM_SETIMAGE returns the loaded bitmap, the static
// must not delete it on destruction, and the caller has to. The static deletes only a picture that
// it loaded and still holds.
TEST(Static, ALoadedPictureReplacedGoesToTheCaller) {
  Parent parent;
  HWND s = parent.Create(u"STATIC", u"#64001", SS_BITMAP, {0, 0, 40, 40}, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP mine = CreateCompatibleBitmap(screen, 5, 5);
  ReleaseDC(nullptr, screen);
  auto loaded = reinterpret_cast<HGDIOBJ>(SendMessageW(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(mine)));
  ASSERT_NE(loaded, nullptr);
  DestroyWindow(s);
  EXPECT_NE(GetObjectW(loaded, 0, nullptr), 0);  // handed over, not deleted
  EXPECT_NE(GetObjectW(mine, 0, nullptr), 0);    // never the static's
  // Both deletions must succeed, which proves the handles still live and also frees them.
  EXPECT_TRUE(DeleteObject(loaded));
  EXPECT_TRUE(DeleteObject(mine));
}

// A resource that cannot be found must not make creation fail. With no picture to take a size
// from, the window keeps its 6x3 rectangle and paints plain background.
TEST(Static, AMissingPictureLeavesTheStaticEmpty) {
  Parent parent;
  HWND s = parent.Create(u"STATIC", u"#65000", SS_BITMAP, {0, 0, 6, 3}, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SendMessageW(s, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_EQ(Joined(Picture(s)), "......\n......\n......\n");
}

// Both statics get the same tap, but only the one with SS_NOTIFY may show up in the parent's
// notices, so id 1 must be absent from the list.
TEST(Static, TapsAreReportedOnlyWithNotifyStyle) {
  Parent parent;
  HWND quiet = parent.Create(u"STATIC", u"a", SS_LEFT, {0, 0, 20, 10}, 1);
  HWND told = parent.Create(u"STATIC", u"b", SS_LEFT | SS_NOTIFY, {0, 10, 20, 20}, 2);
  Tap(quiet, 2, 2);
  Tap(told, 2, 2);
  // The double click is sent as its own message rather than made of two more taps, so it adds
  // exactly one STN_DBLCLK after the STN_CLICKED.
  SendMessageW(told, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(parent.Take(), (std::vector<Notice>{{2, STN_CLICKED}, {2, STN_DBLCLK}}));
  // The exact match also rules out the DLGC_WANT bits, with which a control would keep keys from
  // the dialog manager.
  EXPECT_EQ(SendMessageW(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST(Static, NewTextIsReadBackAndKeepsTheFont) {
  Parent parent;
  TestFont font(8);
  HWND s = parent.Create(u"STATIC", u"old", SS_CENTER, {0, 0, 40, 10}, 1);
  SendMessageW(s, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
  SetWindowTextW(s, u"new text");
  char16_t buffer[16] = {};
  // The count leaves out the terminator: "new text" has 8 characters, and the buffer has room for
  // all of them.
  EXPECT_EQ(GetWindowTextW(s, buffer, 16), 8);
  EXPECT_EQ(std::u16string(buffer), u"new text");
  // The font set before the text change must still be the one reported after it.
  EXPECT_EQ(SendMessageW(s, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.font));
}

}  // namespace
