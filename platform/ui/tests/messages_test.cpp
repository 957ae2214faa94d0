// Message queues: ordering, posting to dead windows, cross-thread sends,
// nested loops and waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/screen/screen.h"
#include "platform/sys/threads.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

constexpr UINT kPing = WM_APP + 1;

TEST(Messages, RetrievedInTheDeviceOrder) {
  std::vector<UINT> seen;
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  Drain();  // the paint of creation
  SetTimer(w.hwnd, 7, 10, nullptr);
  Sleep(20);
  InvalidateRect(w.hwnd, nullptr, FALSE);
  PostMessageW(w.hwnd, kPing, 1, 0);
  PostMessageW(w.hwnd, kPing, 2, 0);
  PostQuitMessage(3);
  MSG msg;
  for (int i = 0; i < 5 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    seen.push_back(msg.message == kPing ? UINT(kPing + msg.wParam * 100) : msg.message);
    if (msg.message == WM_PAINT) DispatchMessageW(&msg);
  }
  KillTimer(w.hwnd, 7);
  EXPECT_EQ(seen, (std::vector<UINT>{kPing + 100, kPing + 200, WM_QUIT, WM_PAINT, WM_TIMER}));
}

TEST(Messages, PostedToADestroyedWindowIsDropped) {
  std::atomic<int> calls{0};
  auto* w = new TestWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == kPing) ++calls;
    return DefWindowProcW(h, m, wp, lp);
  });
  HWND stale = w->hwnd;
  PostMessageW(stale, kPing, 0, 0);
  delete w;
  Drain();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(PostMessageW(stale, kPing, 0, 0));
  EXPECT_EQ(SendMessageW(stale, kPing, 0, 0), 0);
}

// A message left for a window that went (the wake-up of a dialog closed
// meanwhile) is dropped while GetMessage looks; the screen's input that
// comes while it then waits still wakes it (not only the quit that would end
// a wait stuck for good).
TEST(Messages, GetMessageWakesForScreenInputAfterADroppedMessage) {
  const auto proc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); };
  TestWindow field(proc);
  SetFocus(field.hwnd);
  Drain();
  auto* gone = new TestWindow(proc, 0);
  PostMessageW(gone->hwnd, kPing, 0, 0);
  delete gone;
  platform::ScreenOptions options;
  options.script = {"text a"};
  platform::AttachScreen(platform::CreateHeadlessScreen(options, nullptr));
  const DWORD self = GetCurrentThreadId();
  HANDLE woken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> gaveUp{false};
  std::thread watchdog([&] {
    if (WaitForSingleObject(woken, 5000) == WAIT_TIMEOUT) {
      gaveUp = true;
      PostThreadMessageW(self, WM_QUIT, 0, 0);
    }
  });
  MSG msg;
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  SetEvent(woken);
  watchdog.join();
  CloseHandle(woken);
  platform::DetachScreen();
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(got, TRUE);
  EXPECT_EQ(msg.message, UINT(WM_CHAR));
  EXPECT_EQ(msg.wParam, WPARAM('a'));
  Drain();
}

// A window on its own thread, pumping until told to stop.
class WorkerWindow {
 public:
  explicit WorkerWindow(Handler handler) : handler_(std::move(handler)) {
    thread_ = std::thread([this] {
      TestWindow w(handler_, 0, nullptr, {0, 0, 10, 10});
      hwnd_ = w.hwnd;
      threadId_ = GetCurrentThreadId();
      ready_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    while (!ready_) Sleep(1);
  }
  ~WorkerWindow() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  DWORD threadId() const { return threadId_; }

 private:
  Handler handler_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND hwnd_ = nullptr;
  DWORD threadId_ = 0;
};

TEST(CrossThreadSend, RunsOnTheWindowsThreadAndReturnsItsResult) {
  WorkerWindow worker([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == kPing) return LRESULT(GetCurrentThreadId()) * 10 + LRESULT(wp);
    return DefWindowProcW(h, m, wp, lp);
  });
  EXPECT_EQ(SendMessageW(worker.hwnd(), kPing, 4, 0), LRESULT(worker.threadId()) * 10 + 4);
  // Text messages travel the same way.
  EXPECT_TRUE(SetWindowTextW(worker.hwnd(), u"hello"));
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(worker.hwnd(), text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"hello");
}

TEST(CrossThreadSend, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  std::atomic<int> answered{0};
  TestWindow local([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == kPing) {
      ++answered;
      return 21;
    }
    return DefWindowProcW(h, m, wp, lp);
  }, 0);
  HWND localWindow = local.hwnd;
  WorkerWindow worker([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // While this thread handles our send, it sends back to us.
    if (m == kPing) return SendMessageW(localWindow, kPing, 0, 0) * 2;
    return DefWindowProcW(h, m, wp, lp);
  });
  EXPECT_EQ(SendMessageW(worker.hwnd(), kPing, 0, 0), 42);
  EXPECT_EQ(answered, 1);
}

TEST(CrossThreadSend, ArrivesWhileTheTargetRunsANestedLoop) {
  std::atomic<bool> inModal{false};
  std::atomic<int> handledInModal{0};
  WorkerWindow worker([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == kPing) {  // a modal loop, as a dialog runs one
      inModal = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP + 9) break;
        DispatchMessageW(&msg);
      }
      inModal = false;
      return 0;
    }
    if (m == kPing + 1) {
      if (inModal) ++handledInModal;
      return 99;
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  PostMessageW(worker.hwnd(), kPing, 0, 0);
  while (!inModal) Sleep(1);
  EXPECT_EQ(SendMessageW(worker.hwnd(), kPing + 1, 0, 0), 99);
  EXPECT_EQ(handledInModal, 1);
  PostThreadMessageW(worker.threadId(), WM_APP + 9, 0, 0);
  while (inModal) Sleep(1);
}

TEST(CrossThreadSend, ToAWindowWhoseThreadEndedReturnsAtOnce) {
  HWND orphan = nullptr;
  std::thread([&] {
    TestWindow w([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }, 0);
    orphan = w.hwnd;
    w.hwnd = nullptr;  // leave it alive: the thread's end takes it
  }).join();
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(SendMessageW(orphan, kPing, 0, 0), 0);
}

TEST(CrossThreadSend, PendingWhenTheTargetThreadEndsIsAnswered) {
  HWND target = nullptr;
  std::atomic<bool> created{false}, release{false};
  std::thread owner([&] {
    TestWindow w([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); }, 0);
    target = w.hwnd;
    w.hwnd = nullptr;
    created = true;
    while (!release) Sleep(1);  // never pumps
  });
  while (!created) Sleep(1);
  std::thread releaser([&] {
    Sleep(50);
    release = true;
  });
  EXPECT_EQ(SendMessageW(target, kPing, 0, 0), 0);
  owner.join();
  releaser.join();
}

TEST(NestedLoops, QuitSeenByTheInnerLoopEndsTheOuterToo) {
  PostQuitMessage(5);
  int innerSaw = 0;
  MSG msg;
  // The inner loop takes WM_QUIT, posts it again and ends.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  innerSaw = int(msg.wParam);
  PostQuitMessage(int(msg.wParam));
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(int(msg.wParam), 5);
  EXPECT_EQ(innerSaw, 5);
}

TEST(Waits, MsgWaitReturnsForInputAndForHandles) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Drain();
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, 0), WAIT_TIMEOUT);
  PostThreadMessageW(GetCurrentThreadId(), kPing, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);
  Drain();
  std::thread setter([&] {
    Sleep(20);
    SetEvent(event);
  });
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 5000, 0x7F, 0), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

TEST(Waits, MsgWaitServesSendsWhileWaiting) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TestWindow local([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == kPing) {
      SetEvent(event);
      return 5;
    }
    return DefWindowProcW(h, m, wp, lp);
  }, 0);
  Drain();
  LRESULT answer = 0;
  std::thread sender([&] { answer = SendMessageW(local.hwnd, kPing, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 5000, QS_POSTMESSAGE, 0), WAIT_OBJECT_0);
  sender.join();
  EXPECT_EQ(answer, 5);
  CloseHandle(event);
}

TEST(Messages, RegisteredMessagesShareOneNumberPerName) {
  UINT a = RegisterWindowMessageW(u"CM Event");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u"cm event"), a);
  EXPECT_NE(RegisterWindowMessageW(u"Other"), a);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST(Messages, TranslateMakesCharactersForHandsetKeys) {
  struct Case {
    UINT key;
    WPARAM character;
  };
  for (Case c : {Case{'5', '5'}, Case{VK_TSTAR, '*'}, Case{VK_TPOUND, '#'}, Case{VK_RETURN, '\r'}}) {
    Drain();
    MSG key{nullptr, WM_KEYDOWN, c.key, 1, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, c.character);
  }
  MSG arrow{nullptr, WM_KEYDOWN, VK_DOWN, 1, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&arrow));
}

}  // namespace

namespace {

TEST(Messages, GetMessageWakesForEveryPostFromAnotherThread) {
  // Many short races between the look into the queue and the wait.
  const DWORD self = GetCurrentThreadId();
  Drain();
  std::thread poster([self] {
    for (int i = 0; i < 2000; ++i) PostThreadMessageW(self, WM_APP + 5, WPARAM(i), 0);
    PostThreadMessageW(self, WM_QUIT, 0, 0);
  });
  int received = 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) ++received;
  poster.join();
  EXPECT_EQ(received, 2000);
}

TEST(Messages, FilteredGetMessageWaitsOnlyForMatchingMessages) {
  const DWORD self = GetCurrentThreadId();
  Drain();
  PostThreadMessageW(self, WM_APP + 1, 0, 0);  // outside the filter: stays queued
  std::thread poster([self] {
    Sleep(30);
    PostThreadMessageW(self, WM_APP + 2, 7, 0);
  });
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, WM_APP + 2, WM_APP + 2), TRUE);
  EXPECT_EQ(msg.wParam, 7u);
  poster.join();
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_APP + 1);
}

}  // namespace

namespace {

TEST(Messages, AQueueHoldsAtMostTenThousandPostedMessages) {
  Drain();
  const DWORD self = GetCurrentThreadId();
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostThreadMessageW(self, WM_APP, 0, 0)) << i;
  EXPECT_FALSE(PostThreadMessageW(self, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  Drain();
  EXPECT_TRUE(PostThreadMessageW(self, WM_APP, 0, 0));
  Drain();
}

}  // namespace
