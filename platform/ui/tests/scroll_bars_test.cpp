// Window scroll bars: the client area they take, their state, their
// drawing and the requests taps on them make.
#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

TEST(ScrollBars, AppearWhenTheRangeNeedsThemAndTakeClientSpace) {
  std::vector<int> widths;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_SIZE) widths.push_back(LOWORD(lp));
    return DefWindowProcW(h, m, wp, lp);
  }, WS_VISIBLE, nullptr, {0, 24, 100, 224});
  widths.clear();
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 200, 50, 0};
  EXPECT_EQ(SetScrollInfo(w.hwnd, SB_VERT, &info, TRUE), 50);
  RECT client;
  GetClientRect(w.hwnd, &client);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(client.right, 100 - bar);
  EXPECT_EQ(widths, std::vector<int>{100 - bar});
  EXPECT_EQ(SetScrollPos(w.hwnd, SB_VERT, 500, TRUE), 50);
  EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), 100);  // the last page starts at 100
  SCROLLINFO back{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w.hwnd, SB_VERT, &back));
  EXPECT_EQ(back.nMax, 299);
  EXPECT_EQ(back.nPage, 200u);
  info.nPage = 400;  // the page now covers the range: the bar goes
  SetScrollInfo(w.hwnd, SB_VERT, &info, TRUE);
  GetClientRect(w.hwnd, &client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(GetScrollPos(w.hwnd, SB_VERT), 0);
}

TEST(ScrollBars, DrawnOutsideTheClientAreaAndTappable) {
  platform::ScreenOptions options;
  options.script = {"tap 95 30", "tap 95 200", "wait 50", "quit"};  // the wait lets a frame be shown
  platform::AttachScreen(platform::CreateHeadlessScreen(options, nullptr));
  std::vector<int> requests;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_VSCROLL) requests.push_back(LOWORD(wp));
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT all{0, 0, 1000, 1000};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
  }, WS_VISIBLE, nullptr, {0, 24, 100, 224});
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 299, 100, 0, 0};
  SetScrollInfo(w.hwnd, SB_VERT, &info, TRUE);
  SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  EXPECT_EQ(requests, (std::vector<int>{SB_LINEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
  HDC dc = GetDC(w.hwnd);
  EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 0, 0));
  ReleaseDC(w.hwnd, dc);
  // The bar's pixels lie outside the client area: read them from the frame.
  std::vector<std::uint32_t> frame;
  SIZE size;
  ASSERT_TRUE(platform::CurrentScreen()->Capture(frame, size));
  EXPECT_NE(frame[std::size_t(124 * size.cx + 95)], 0u);
  EXPECT_EQ(frame[std::size_t(124 * size.cx + 50)], 0u);
  platform::DetachScreen();
}

}  // namespace
