// Window timers and thread timers.
#include <gtest/gtest.h>

#include "platform/sys/threads.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

std::vector<UINT_PTR> g_fired;
void OnThreadTimer(HWND window, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(message, WM_TIMER);
  g_fired.push_back(id);
}

TEST(Timers, WindowTimerRepeatsUntilKilled) {
  std::vector<WPARAM> ids;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER) ids.push_back(wp);
    return DefWindowProcW(h, m, wp, lp);
  }, 0);
  // Pointer-sized ids, as the view uses its own address.
  const UINT_PTR id = reinterpret_cast<UINT_PTR>(&ids);
  EXPECT_EQ(SetTimer(w.hwnd, id, 20, nullptr), id);
  // Three ticks, however late a busy machine lets them come.
  EXPECT_TRUE(PumpUntil([&] { return ids.size() >= 3; }, 3000));
  for (WPARAM got : ids) EXPECT_EQ(got, id);
  EXPECT_TRUE(KillTimer(w.hwnd, id));
  ids.clear();
  PumpFor(60);
  EXPECT_TRUE(ids.empty());
  EXPECT_FALSE(KillTimer(w.hwnd, id));
}

TEST(Timers, SettingAgainRestartsTheSameTimer) {
  int fired = 0;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER) {
      ++fired;
      KillTimer(h, wp);
    }
    return DefWindowProcW(h, m, wp, lp);
  }, 0);
  SetTimer(w.hwnd, 1, 300, nullptr);
  PumpFor(180);
  SetTimer(w.hwnd, 1, 300, nullptr);  // a second tap restarts the wait
  PumpFor(180);  // past the first deadline, well before the second
  EXPECT_EQ(fired, 0);
  PumpFor(300);
  EXPECT_EQ(fired, 1);
}

TEST(Timers, ThreadTimersGetFreshIdsAndCallTheirProcedure) {
  g_fired.clear();
  UINT_PTR a = SetTimer(nullptr, 0, 0, OnThreadTimer);
  UINT_PTR b = SetTimer(nullptr, 0, 0, OnThreadTimer);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  PumpFor(30);
  KillTimer(nullptr, a);
  KillTimer(nullptr, b);
  EXPECT_NE(std::find(g_fired.begin(), g_fired.end(), a), g_fired.end());
  EXPECT_NE(std::find(g_fired.begin(), g_fired.end(), b), g_fired.end());
}

TEST(Timers, PostedTimerMessageCannotCallAnUnregisteredProcedure) {
  g_fired.clear();
  Drain();
  PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, 77, reinterpret_cast<LPARAM>(&OnThreadTimer));
  Drain();
  EXPECT_TRUE(g_fired.empty());
}

TEST(Timers, DestroyingTheWindowEndsItsTimers) {
  int fired = 0;
  auto* w = new TestWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER) ++fired;
    return DefWindowProcW(h, m, wp, lp);
  }, 0);
  SetTimer(w->hwnd, 3, 10, nullptr);
  delete w;
  PumpFor(40);
  EXPECT_EQ(fired, 0);
}

TEST(Timers, OnlyTheWindowsOwnThreadMaySetItsTimers) {
  TestWindow w([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }, 0);
  UINT_PTR result = 1;
  std::thread([&] { result = SetTimer(w.hwnd, 1, 10, nullptr); }).join();
  EXPECT_EQ(result, 0u);
}

}  // namespace
