// Window classes, the window tree, window longs, subclassing and focus.
#include <gtest/gtest.h>

#include "testing/test_window.h"

using namespace ui_test;

namespace {

LRESULT PlainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }

WNDPROC g_original = nullptr;
LRESULT SubclassProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) return 1000 + CallWindowProcW(g_original, h, m, wp, lp);
  return CallWindowProcW(g_original, h, m, wp, lp);
}

TEST(Classes, RegisterLookupAndRefuseDuplicates) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = PlainProc;
  cls.lpszClassName = u"ProgressView";
  cls.cbWndExtra = int(sizeof(LONG_PTR));
  ASSERT_NE(RegisterClassW(&cls), 0);
  EXPECT_EQ(RegisterClassW(&cls), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSW found{};
  EXPECT_TRUE(GetClassInfoW(nullptr, u"progressview", &found));
  EXPECT_EQ(found.lpfnWndProc, &PlainProc);
  HWND w = CreateWindowW(u"ProgressView", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SetWindowLongPtrW(w, 0, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, 0), 1234);
  EXPECT_EQ(GetWindowLongPtrW(w, int(sizeof(LONG_PTR))), 0);  // past the extra bytes
  EXPECT_FALSE(UnregisterClassW(u"ProgressView", nullptr));  // still in use
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(u"ProgressView", nullptr));
  EXPECT_EQ(CreateWindowW(u"ProgressView", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(Classes, SuperclassAndSubclassThroughTheProcedureSlot) {
  TestWindow w([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_APP) return 7;
    return DefWindowProcW(h, m, wp, lp);
  }, 0);
  g_original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  EXPECT_EQ(SendMessageW(w.hwnd, WM_APP, 0, 0), 1007);
  SetWindowLongPtrW(w.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
  EXPECT_EQ(SendMessageW(w.hwnd, WM_APP, 0, 0), 7);

  // A superclass: the class of another, under a new name.
  WNDCLASSW base{};
  ASSERT_TRUE(GetClassInfoW(nullptr, TestClass(), &base));
  base.lpszClassName = u"MarlixTestSuper";
  ASSERT_NE(RegisterClassW(&base), 0);
  WNDCLASSW super{};
  GetClassInfoW(nullptr, u"MarlixTestSuper", &super);
  EXPECT_EQ(super.lpfnWndProc, base.lpfnWndProc);
}

TEST(Tree, ChildrenIdsZOrderAndDestructionOrder) {
  std::vector<std::string> log;
  auto logger = [&](const char* name) {
    return [&log, name](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_DESTROY) log.push_back(std::string("destroy ") + name);
      if (m == WM_NCDESTROY) log.push_back(std::string("ncdestroy ") + name);
      return DefWindowProcW(h, m, wp, lp);
    };
  };
  auto* parent = new TestWindow(logger("parent"), WS_VISIBLE);
  TestWindow a(logger("a"), WS_CHILD | WS_VISIBLE, parent->hwnd, {0, 0, 10, 10}, 501);
  TestWindow b(logger("b"), WS_CHILD | WS_VISIBLE, parent->hwnd, {5, 5, 20, 20}, 502);
  EXPECT_EQ(GetDlgItem(parent->hwnd, 502), b.hwnd);
  EXPECT_EQ(GetDlgCtrlID(a.hwnd), 501);
  EXPECT_EQ(GetParent(a.hwnd), parent->hwnd);
  EXPECT_TRUE(IsChild(parent->hwnd, b.hwnd));
  EXPECT_EQ(GetWindow(parent->hwnd, GW_CHILD), b.hwnd);  // the newest is on top
  EXPECT_EQ(GetWindow(b.hwnd, GW_HWNDNEXT), a.hwnd);
  SetWindowPos(a.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent->hwnd, GW_CHILD), a.hwnd);
  POINT p{3, 4};
  ClientToScreen(b.hwnd, &p);
  EXPECT_EQ(p.x, 8);
  EXPECT_EQ(p.y, 24 + 5 + 4);
  EXPECT_EQ(WindowFromPoint(POINT{2, 26}), a.hwnd);
  delete parent;
  EXPECT_FALSE(IsWindow(a.hwnd));
  EXPECT_FALSE(IsWindow(b.hwnd));
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "destroy parent");
  EXPECT_EQ(log[5], "ncdestroy parent");
}

TEST(Tree, CreationMessagesAndSizeNotifications) {
  std::vector<UINT> seen;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_NCCREATE || m == WM_CREATE || m == WM_SIZE || m == WM_MOVE || m == WM_SHOWWINDOW) seen.push_back(m);
    return DefWindowProcW(h, m, wp, lp);
  });
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  seen.clear();
  MoveWindow(w.hwnd, 0, 24, 100, 50, TRUE);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SIZE}));
  RECT r;
  GetClientRect(w.hwnd, &r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
}

TEST(Tree, CreateFailsWhenTheProcedureSaysSo) {
  TestWindow w([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_CREATE) return -1;
    return DefWindowProcW(h, m, wp, lp);
  });
  EXPECT_EQ(w.hwnd, nullptr);
}

TEST(Tree, DefaultPositionIsTheWorkArea) {
  HWND w = CreateWindowW(TestClass(), u"Marlix", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         nullptr, nullptr, nullptr, nullptr);
  RECT r, work;
  GetWindowRect(w, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_TRUE(EqualRect(&r, &work));
  EXPECT_EQ(FindWindowW(TestClass(), u"Marlix"), w);
  DestroyWindow(w);
}

TEST(Focus, MovesWithKillAndSetFocusAndLeavesDisabledWindows) {
  std::vector<std::string> log;
  auto logger = [&](const char* name) {
    return [&log, name](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_SETFOCUS) log.push_back(std::string("set ") + name);
      if (m == WM_KILLFOCUS) log.push_back(std::string("kill ") + name);
      return DefWindowProcW(h, m, wp, lp);
    };
  };
  TestWindow top(logger("top"));
  TestWindow a(logger("a"), WS_CHILD | WS_VISIBLE, top.hwnd, {0, 0, 5, 5});
  TestWindow b(logger("b"), WS_CHILD | WS_VISIBLE, top.hwnd, {0, 0, 5, 5});
  SetFocus(a.hwnd);
  log.clear();
  EXPECT_EQ(SetFocus(b.hwnd), a.hwnd);
  EXPECT_EQ(log, (std::vector<std::string>{"kill a", "set b"}));
  EXPECT_EQ(GetFocus(), b.hwnd);
  EnableWindow(b.hwnd, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(b.hwnd), nullptr);
}

TEST(Focus, ForegroundTakesAHandleWithTheLowBitSet) {
  // Several windows, so that handle values of both parities would occur if
  // the low bit were part of a handle.
  TestWindow first(nullptr), second(nullptr), third(nullptr);
  for (HWND h : {first.hwnd, second.hwnd, third.hwnd}) {
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(h) & 1, 0u);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(h) | 1)));
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(h) | 1)));
    EXPECT_EQ(GetForegroundWindow(), h);
  }
}

// Owned pop-ups stay above their owner whatever brings the owner to the
// front: showing it, activating it, a z-order change.
TEST(Focus, OwnedPopUpsStayAboveTheirOwner) {
  TestWindow owner(nullptr);
  TestWindow popup(nullptr, WS_POPUP | WS_VISIBLE, owner.hwnd, {200, 24, 216, 40});
  TestWindow other(nullptr);
  const POINT inPopup{205, 30};
  ShowWindow(owner.hwnd, SW_SHOW);
  EXPECT_EQ(WindowFromPoint(inPopup), popup.hwnd);
  SetActiveWindow(other.hwnd);
  SetActiveWindow(owner.hwnd);
  EXPECT_EQ(WindowFromPoint(inPopup), popup.hwnd);
  EXPECT_EQ(GetActiveWindow(), owner.hwnd);
  SetWindowPos(owner.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(inPopup), popup.hwnd);
  // The other window in front covers both.
  SetActiveWindow(other.hwnd);
  EXPECT_EQ(WindowFromPoint(inPopup), other.hwnd);
}

TEST(Screen, MetricsAndPlatformType) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  WCHAR type[64] = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0));
  EXPECT_EQ(std::u16string(type), u"Smartphone");
  WCHAR tiny[4];
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof tiny, tiny, 0));
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_GT(work.top, 0);
  EXPECT_LT(work.bottom, 320);
}

}  // namespace
