// Windows whose procedure is a lambda, for the window manager tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/windows.h"

namespace ui_test {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (handler && *handler) return (*handler)(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

inline const char16_t* TestClass() {
  static bool registered = [] {
    WNDCLASSW cls{};
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = TestProc;
    cls.lpszClassName = u"MarlixTestWindow";
    cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    return RegisterClassW(&cls) != 0;
  }();
  EXPECT_TRUE(registered);
  return u"MarlixTestWindow";
}

// Owns the handler for the life of the window.
struct TestWindow {
  std::unique_ptr<Handler> handler;
  HWND hwnd = nullptr;
  TestWindow(Handler h, DWORD style = WS_VISIBLE, HWND parent = nullptr, RECT r = {0, 24, 240, 294}, int id = 0)
      : handler(std::make_unique<Handler>(std::move(h))) {
    hwnd = CreateWindowExW(0, TestClass(), u"test", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, handler.get());
  }
  ~TestWindow() {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
};

// Answers WM_PAINT by filling all the DC lets it reach with one colour
// (more than the client area: the DC clips); counts the paints and keeps
// the last update rectangle when asked to.
inline void FillPainted(HWND window, COLORREF color, int* paints = nullptr, RECT* lastPaint = nullptr) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{-100, -100, 1000, 1000};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  EndPaint(window, &ps);
  if (paints) ++*paints;
  if (lastPaint) *lastPaint = ps.rcPaint;
}

// A window that paints itself in one colour.
inline Handler Painter(COLORREF color, int* paints = nullptr, RECT* lastPaint = nullptr) {
  return [=](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
    FillPainted(h, color, paints, lastPaint);
    return 0;
  };
}

// A pixel of the window's client area as its DC reads it (CLR_INVALID
// outside what the window may draw).
inline COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// Pumps until the queue is empty.
inline void Drain() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace ui_test
