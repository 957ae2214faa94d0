// SetParent: a pop-up moved into a window's client area, as a palette is
// shown over the dialog that asked for it, moved on and given back.
#include <gtest/gtest.h>

#include "testing/test_window.h"

using namespace ui_test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The dialog (a top-level window over the work area, client origin at
// (0, 24) on the screen) with a control, and a hidden pop-up owned by it.
class Reparent : public ::testing::Test {
 protected:
  TestWindow dialog{Painter(kRed)};
  TestWindow control{Painter(RGB(0, 255, 0)), WS_CHILD | WS_VISIBLE, dialog.hwnd, {0, 0, 8, 8}, 7};
  TestWindow popup{Painter(kBlue), WS_POPUP, dialog.hwnd, {10, 10, 30, 30}};
};

TEST_F(Reparent, APopUpBecomesAChildOfTheNewParent) {
  EXPECT_EQ(GetParent(popup.hwnd), dialog.hwnd);  // its owner, so far
  SetLastError(5);
  EXPECT_EQ(SetParent(popup.hwnd, dialog.hwnd), nullptr);  // it was top-level
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GetParent(popup.hwnd), dialog.hwnd);
  EXPECT_EQ(GetWindow(popup.hwnd, GW_OWNER), nullptr);
  EXPECT_TRUE(IsChild(dialog.hwnd, popup.hwnd));
  EXPECT_EQ(GetWindow(dialog.hwnd, GW_CHILD), popup.hwnd);  // on top of the control
  EXPECT_EQ(GetWindow(popup.hwnd, GW_HWNDNEXT), control.hwnd);
  EXPECT_EQ(GetWindowLongW(popup.hwnd, GWL_STYLE) & (WS_POPUP | WS_CHILD), LONG(WS_POPUP));
  // Its rectangle now counts in the dialog's client area.
  RECT r;
  GetWindowRect(popup.hwnd, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 24 + 10);
  // Shown without activation, it draws into the dialog above the control.
  ShowWindow(popup.hwnd, SW_SHOWNOACTIVATE);
  Drain();
  EXPECT_EQ(GetActiveWindow(), dialog.hwnd);
  EXPECT_EQ(PixelOf(dialog.hwnd, 15, 15), kBlue);
  EXPECT_EQ(PixelOf(dialog.hwnd, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(WindowFromPoint(POINT{15, 24 + 15}), popup.hwnd);
  // Clipped to the dialog's client area.
  MoveWindow(popup.hwnd, 230, 10, 20, 20, TRUE);
  Drain();
  EXPECT_EQ(PixelOf(dialog.hwnd, 235, 15), kBlue);
  EXPECT_EQ(PixelOf(popup.hwnd, 5, 5), kBlue);
  EXPECT_EQ(PixelOf(popup.hwnd, 15, 5), CLR_INVALID);  // beyond the dialog's edge
  EXPECT_EQ(PixelOf(dialog.hwnd, 15, 15), kRed);     // the place it left is drawn again
  // It goes with its new parent.
  DestroyWindow(dialog.hwnd);
  EXPECT_FALSE(IsWindow(popup.hwnd));
}

TEST_F(Reparent, MovedOnAndGivenBackToTheScreen) {
  TestWindow other(Painter(kRed), WS_VISIBLE, nullptr, {0, 24, 100, 100});
  ShowWindow(popup.hwnd, SW_SHOWNOACTIVATE);
  ASSERT_EQ(SetParent(popup.hwnd, dialog.hwnd), nullptr);
  EXPECT_EQ(SetParent(popup.hwnd, other.hwnd), dialog.hwnd);
  EXPECT_EQ(GetWindow(dialog.hwnd, GW_CHILD), control.hwnd);
  EXPECT_EQ(GetWindow(other.hwnd, GW_CHILD), popup.hwnd);
  Drain();
  EXPECT_EQ(PixelOf(other.hwnd, 15, 15), kBlue);
  // Back on the screen: a top-level window again, where its numbers say.
  EXPECT_EQ(SetParent(popup.hwnd, nullptr), other.hwnd);
  EXPECT_EQ(GetParent(popup.hwnd), nullptr);
  EXPECT_FALSE(IsChild(other.hwnd, popup.hwnd));
  EXPECT_EQ(GetWindow(other.hwnd, GW_CHILD), nullptr);
  RECT r;
  GetWindowRect(popup.hwnd, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  Drain();
  EXPECT_EQ(PixelOf(popup.hwnd, 0, 0), kBlue);
  EXPECT_EQ(PixelOf(other.hwnd, 15, 15), kRed);
  EXPECT_EQ(WindowFromPoint(POINT{15, 15}), popup.hwnd);
  DestroyWindow(other.hwnd);
  EXPECT_TRUE(IsWindow(popup.hwnd));
}

TEST_F(Reparent, AnActivePopUpHandsActivationToItsNewParent) {
  ShowWindow(popup.hwnd, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), popup.hwnd);
  SetParent(popup.hwnd, dialog.hwnd);
  EXPECT_EQ(GetActiveWindow(), dialog.hwnd);
}

TEST_F(Reparent, RefusedParents) {
  struct Case {
    const char* what;
    HWND window;
    HWND parent;
    DWORD error;
  };
  HWND gone;
  {
    TestWindow closed(nullptr);
    gone = closed.hwnd;
  }
  const Case cases[] = {
      {"itself", dialog.hwnd, dialog.hwnd, ERROR_INVALID_PARAMETER},
      {"its own child", dialog.hwnd, control.hwnd, ERROR_INVALID_PARAMETER},
      {"a closed parent", popup.hwnd, gone, ERROR_INVALID_WINDOW_HANDLE},
      {"a closed window", gone, dialog.hwnd, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetParent(c.window, c.parent), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(GetParent(control.hwnd), dialog.hwnd);
  EXPECT_EQ(GetParent(dialog.hwnd), nullptr);
}

}  // namespace
