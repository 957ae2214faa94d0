// The thin frame of pop-ups with WS_BORDER: the client area inside it,
// coordinates, hit testing, drawing, and AdjustWindowRectEx.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/screen.h"
#include "platform/ui/message_queue.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

std::string Text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string Text(RECT r) { return Text(POINT{r.left, r.top}) + "-" + Text(POINT{r.right, r.bottom}); }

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
      EXPECT_EQ(Text(r), Text(RECT{10 - c.frame, 20 - c.frame, 30 + c.frame, 40 + c.frame})) << c.name;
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
  EXPECT_EQ(Text(client), "0,0-20,10");
  GetWindowRect(popup.hwnd, &window);
  EXPECT_EQ(Text(window), "49,59-71,71");
  GetWindowRect(child.hwnd, &window);
  EXPECT_EQ(Text(window), "50,60-55,65");
  POINT origin{0, 0};
  ClientToScreen(popup.hwnd, &origin);
  EXPECT_EQ(Text(origin), "50,60");
  POINT inside{55, 65};
  ScreenToClient(popup.hwnd, &inside);
  EXPECT_EQ(Text(inside), "5,5");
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
