// What the bar shows: its two labels in the test font, compared with a
// stored picture (one character a pixel), and a label change redrawn.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/shellbar/tests/bar_words.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

HFONT TestFont() {
  LOGFONTW lf{};
  // A negative height asks for a character height of 13 pixels, not a cell height, so the glyph
  // size does not depend on the font's internal leading.
  lf.lfHeight = -13;
  lf.lfWeight = FW_NORMAL;
  // The terminating null is not copied. It comes from the zeroed struct, so the name must be
  // shorter than LF_FACESIZE.
  for (int i = 0; kTestFontFace[i]; ++i) lf.lfFaceName[i] = kTestFontFace[i];
  return CreateFontIndirectW(&lf);
}

// '.' background, '#' black, '+' any other colour; one line a pixel row.
std::vector<std::string> Picture(HWND window) {
  // Forces any pending paint through now; otherwise the pixels read below could predate the last
  // label or state change.
  UpdateWindow(window);
  RECT rect;
  GetClientRect(window, &rect);
  HDC dc = GetDC(window);
  const COLORREF background = GetSysColor(COLOR_MENU);
  std::vector<std::string> rows;
  for (int y = 0; y < rect.bottom; ++y) {
    std::string row;
    for (int x = 0; x < rect.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      // A pixel that GetPixel cannot read comes back as CLR_INVALID and so also counts as '+'.
      row.push_back(c == background ? '.' : c == RGB(0, 0, 0) ? '#' : '+');
    }
    rows.push_back(row);
  }
  ReleaseDC(window, dc);
  return rows;
}

// A file that cannot be opened yields no rows, so the comparison fails and the drawn picture is
// still written out.
std::vector<std::string> ReadPicture(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// Addresses the button by position, not by command. A failed assertion here leaves only this
// helper, and the calling test runs on.
void SetLabel(HWND bar, int index, const char16_t* text) {
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
  info.pszText = const_cast<LPWSTR>(text);
  ASSERT_TRUE(SendMessageW(bar, TB_SETBUTTONINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&info)));
}

// Joins the halves of all rows into one string. With an odd width the middle column falls in the
// right half.
std::string Half(const std::vector<std::string>& rows, bool left) {
  std::string all;
  for (const std::string& row : rows) all += left ? row.substr(0, row.size() / 2) : row.substr(row.size() / 2);
  return all;
}

TEST(BarDrawing, TwoLabelsMatchTheStoredPictureAndAChangedLabelIsRedrawn) {
  TestWindow owner([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); });
  // Two header words (no menu, two buttons), then seven per button: no image, command 1 or 2,
  // enabled, plain style, no string, reserved 0, no pop-up. 2 + 2 * 7 = 16 words.
  const WORD words[] = {0, 2, 65534, 1, 4, 16, 0, 0, 65535, 65534, 2, 4, 16, 0, 0, 65535};
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner.hwnd;
  const std::vector<BYTE> bytes = BarBytes({std::begin(words), std::end(words)});
  ASSERT_TRUE(platform::CreateMenuBarFromData(&info, bytes.data(), bytes.size(), nullptr));
  HWND bar = info.hwndMB;
  HFONT font = TestFont();
  SendMessageW(bar, WM_SETFONT, WPARAM(font), TRUE);
  SetLabel(bar, 0, u"Favorites");
  SetLabel(bar, 1, u"Menu");

  const auto shown = Picture(bar);
  const std::string stored = std::string(MARLIX_SOURCE_DIR) + "/platform/ui/shellbar/tests/bar_two_labels.txt";
  const auto expected = ReadPicture(stored);
  if (shown != expected) {
    const std::string actual = ::testing::TempDir() + "bar_two_labels.actual.txt";
    std::ofstream out(actual);
    for (const std::string& row : shown) out << row << '\n';
    // Not fatal, so the redraw checks below still run against the picture just taken.
    ADD_FAILURE() << "the bar differs from " << stored << "; it was drawn as " << actual;
  }

  SetLabel(bar, 0, u"Stop");
  const auto changed = Picture(bar);
  EXPECT_NE(Half(changed, true), Half(shown, true));
  // The right key was not touched, so a difference here means the new label spilled over or
  // disturbed its neighbour.
  EXPECT_EQ(Half(changed, false), Half(shown, false));
  // A disabled key is drawn in another colour, not hidden.
  SendMessageW(bar, TB_ENABLEBUTTON, 2, MAKELPARAM(FALSE, 0));
  // The message above names the button by its command, 2, which is the one SetLabel reaches as
  // index 1.
  const auto disabled = Picture(bar);
  EXPECT_NE(Half(disabled, false), Half(changed, false));
  EXPECT_NE(Half(disabled, false).find('+'), std::string::npos);
  DestroyWindow(owner.hwnd);
  // Deleted only after the owner is destroyed, since the bar goes with it and until then may still
  // draw with this font.
  DeleteObject(font);
}

}  // namespace
