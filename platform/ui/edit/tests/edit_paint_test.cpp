// What an edit draws: the password mask, the parent's colours and the
// selection bar, read back as pixels with the test font.
#include <gtest/gtest.h>

#include "platform/ui/edit/tests/edit_test.h"

using namespace edit_test;

namespace {

std::vector<COLORREF> Pixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(window);
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

TEST(EditPaint, PasswordDrawsItsMaskCharacterForEveryCharacter) {
  Parent parent;
  // The test face draws every printing character as a box: the space shows
  // whether the real text got through.
  HWND secret = parent.Create(WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 100, 20, u"a b");
  HWND shown = parent.Create(WS_BORDER | ES_AUTOHSCROLL, 100, 20, u"***");
  HWND plain = parent.Create(WS_BORDER | ES_AUTOHSCROLL, 100, 20, u"a b");
  MoveWindow(shown, 10, 40, 100, 20, TRUE);
  MoveWindow(plain, 10, 70, 100, 20, TRUE);
  ui_test::Drain();
  const auto masked = Pixels(secret);
  EXPECT_EQ(masked, Pixels(shown));
  EXPECT_NE(masked, Pixels(plain));
}

TEST(EditPaint, ParentColoursTheFieldAndReadOnlyAsksAsAStatic) {
  Parent parent;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  parent.Colour(WM_CTLCOLOREDIT, red);
  parent.Colour(WM_CTLCOLORSTATIC, blue);
  HWND field = parent.Create(WS_BORDER, 100, 20);
  HWND display = parent.Create(WS_BORDER | ES_READONLY, 100, 20);
  MoveWindow(display, 10, 40, 100, 20, TRUE);
  ui_test::Drain();
  EXPECT_EQ(PixelOf(field, 50, 10), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(display, 50, 10), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(field, 0, 0), GetSysColor(COLOR_WINDOWFRAME));  // the 1-pixel frame
  DestroyWindow(field);
  DestroyWindow(display);
  DeleteObject(red);
  DeleteObject(blue);
}

struct HighlightCase {
  const char* name;
  DWORD style;
  bool focused;
  bool highlighted;
};

class EditSelectionBar : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(EditSelectionBar, ShownWhileFocusedOrKeptByStyle) {
  const HighlightCase& c = GetParam();
  Parent parent;
  HWND edit = parent.Create(WS_BORDER | ES_AUTOHSCROLL | c.style, 100, 20, u"select me");
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  if (c.focused) SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, 6);
  ui_test::Drain();
  // Row 2, inside the first character cell and above any glyph.
  const COLORREF at = PixelOf(edit, 1 + kCharWidth / 2, 2);
  EXPECT_EQ(at == GetSysColor(COLOR_HIGHLIGHT), c.highlighted);
  // Past the selection the field keeps its own background.
  EXPECT_EQ(PixelOf(edit, 1 + 8 * kCharWidth + kCharWidth / 2, 2), GetSysColor(COLOR_WINDOW));
}

INSTANTIATE_TEST_SUITE_P(Cases, EditSelectionBar,
                         ::testing::Values(HighlightCase{"Focused", 0, true, true},
                                           HighlightCase{"Unfocused", 0, false, false},
                                           HighlightCase{"UnfocusedNoHideSel", ES_NOHIDESEL, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
