// The thin frame of pop-ups with WS_BORDER: the client area inside it,
// coordinates, hit testing, drawing, and AdjustWindowRectEx.
#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/tests/test_window.h"

using namespace ui_test;

namespace {

constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

Handler Painter(COLORREF color) {
  return [=](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{-100, -100, 1000, 1000};  // more than the client area: the DC clips
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(h, &ps);
    return 0;
  };
}

// What the screen shows, composed by the window manager.
class ComposedScreen {
 public:
  ComposedScreen() { platform::AttachScreen(platform::CreateHeadlessScreen(platform::ScreenOptions{}, nullptr)); }
  ~ComposedScreen() { platform::DetachScreen(); }
  COLORREF At(int x, int y) {
    platform::PresentIfDirty();
    std::vector<std::uint32_t> pixels;
    SIZE size;
    platform::CurrentScreen()->Capture(pixels, size);
    const std::uint32_t p = pixels[std::size_t(y * size.cx + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

TEST(WindowFrame, AdjustWindowRectGrowsByTheFrameOnly) {
  struct Case {
    const char* name;
    DWORD style;
    int frame;
  };
  const Case cases[] = {
      {"pop-up with a border", WS_POPUP | WS_BORDER, 1},
      {"overlapped with a border", WS_OVERLAPPED | WS_BORDER | WS_VSCROLL, 1},
      {"plain pop-up", WS_POPUP, 0},
      {"caption (the title bar shows it)", WS_POPUP | WS_CAPTION, 0},
      {"dialog frame", WS_POPUP | WS_DLGFRAME, 0},
      {"child with a border (the control draws it)", WS_CHILD | WS_BORDER, 0},
  };
  for (const Case& c : cases) {
    for (BOOL menu : {FALSE, TRUE}) {
      RECT r{10, 20, 30, 40};
      ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, menu, WS_EX_CLIENTEDGE)) << c.name;
      EXPECT_EQ(r.left, 10 - c.frame) << c.name;
      EXPECT_EQ(r.top, 20 - c.frame) << c.name;
      EXPECT_EQ(r.right, 30 + c.frame) << c.name;
      EXPECT_EQ(r.bottom, 40 + c.frame) << c.name;
    }
  }
  EXPECT_FALSE(AdjustWindowRect(nullptr, WS_POPUP, FALSE));
}

// A 20 x 10 client area at (50, 60) on the screen, framed, with a child in
// its top-left corner.
TEST(WindowFrame, APopUpsFrameLiesAroundItsClientArea) {
  ComposedScreen screen;
  TestWindow behind(Painter(kRed));  // the whole work area
  RECT r{50, 60, 70, 70};
  ASSERT_TRUE(AdjustWindowRect(&r, WS_POPUP | WS_BORDER, FALSE));
  TestWindow popup(Painter(kGreen), WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, r);
  TestWindow child(Painter(kBlue), WS_CHILD | WS_VISIBLE, popup.hwnd, {0, 0, 5, 5});
  Drain();

  RECT client, window;
  GetClientRect(popup.hwnd, &client);
  GetWindowRect(popup.hwnd, &window);
  EXPECT_EQ(client.right, 20);
  EXPECT_EQ(client.bottom, 10);
  EXPECT_EQ(window.left, 49);
  EXPECT_EQ(window.top, 59);
  EXPECT_EQ(window.right, 71);
  EXPECT_EQ(window.bottom, 71);
  POINT origin{0, 0};
  ClientToScreen(popup.hwnd, &origin);
  EXPECT_EQ(origin.x, 50);
  EXPECT_EQ(origin.y, 60);
  GetWindowRect(child.hwnd, &window);
  EXPECT_EQ(window.left, 50);
  EXPECT_EQ(window.top, 60);
  POINT inside{55, 65};
  ScreenToClient(popup.hwnd, &inside);
  EXPECT_EQ(inside.x, 5);
  EXPECT_EQ(inside.y, 5);
  EXPECT_EQ(WindowFromPoint(POINT{50, 60}), child.hwnd);
  EXPECT_EQ(WindowFromPoint(POINT{49, 59}), popup.hwnd);  // on the frame
  EXPECT_EQ(WindowFromPoint(POINT{71, 71}), behind.hwnd);

  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  for (POINT p : {POINT{49, 59}, POINT{70, 59}, POINT{49, 70}, POINT{70, 70}, POINT{60, 59}, POINT{49, 65}})
    EXPECT_EQ(screen.At(p.x, p.y), frame) << p.x << "," << p.y;
  EXPECT_EQ(screen.At(48, 58), kRed);
  EXPECT_EQ(screen.At(71, 71), kRed);
  EXPECT_EQ(screen.At(50, 60), kBlue);
  EXPECT_EQ(screen.At(54, 64), kBlue);
  EXPECT_EQ(screen.At(55, 60), kGreen);
  EXPECT_EQ(screen.At(69, 69), kGreen);

  // Repainted after a resize, the frame follows the new edge.
  SetWindowPos(popup.hwnd, nullptr, 0, 0, 32, 12, SWP_NOMOVE | SWP_NOZORDER);
  Drain();
  GetClientRect(popup.hwnd, &client);
  EXPECT_EQ(client.right, 30);
  EXPECT_EQ(screen.At(80, 65), frame);
  EXPECT_EQ(screen.At(79, 65), kGreen);
}

}  // namespace
