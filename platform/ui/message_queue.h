// Inside the platform layer: the per-thread message queue and the waits
// that serve it. All queue state is guarded by WaitLock().
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/ui/windows.h"

namespace platform {

struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC procedure;
  std::chrono::steady_clock::time_point due;
  // Asked for with less than the shortest period a timer has (with none, as
  // a rule): work the program has queued for itself rather than a pause,
  // so the thread is not idle while it waits.
  bool immediate = false;
};

struct ThreadQueue {
  DWORD threadId = 0;
  bool alive = true;
  std::deque<MSG> posted;
  // Messages ever posted: a waiter that saw this count knows whether any
  // came since, whatever was taken or dropped (a message for a window that
  // is gone) in between.
  std::uint64_t postCount = 0;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  bool paintHint = false;  // some window of the thread may need painting
  std::deque<Timer> timers;
  int sendDepth = 0;       // handling a message sent from another thread
};

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// Another thread's queue, or null when it has none (or has ended).
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
// Adds a message to a queue and wakes its thread.
bool PostToQueue(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg, bool front = false);
// Whether the thread's queue still holds input not taken yet: keys,
// characters, hot keys or pointer messages.
bool InputWaiting(DWORD threadId);
// Tells the window's thread that it has something to paint.
void HintPaint(DWORD threadId);
// Handles every message other threads have sent to the calling thread.
void ServeSentMessages();
// Waits for the handles or `ready` (checked under WaitLock), serving sent
// messages meanwhile; on the screen's thread it also takes screen input and
// shows new frames.
DWORD WaitServingMessages(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                          const std::function<bool()>& ready);

// Timers (timers.cpp).
bool NextTimerDue(const ThreadQueue& queue, std::chrono::steady_clock::time_point& due);
bool ImmediateTimerWaiting(const ThreadQueue& queue);
bool TakeDueTimer(ThreadQueue& queue, HWND window, UINT filterMin, UINT filterMax, bool remove, MSG& msg);
bool IsRegisteredTimer(DWORD threadId, HWND window, UINT_PTR id, TIMERPROC procedure);
void KillWindowTimers(DWORD threadId, HWND window);

// Painting (paint.cpp): a window of the thread that needs WM_PAINT.
HWND WindowNeedingPaint(DWORD threadId, HWND filter);

// The desktop (desktop.cpp), on the screen's thread.
bool IsDesktopThread();
void PumpScreenInput();
void PresentIfDirty();
bool FrameDirtyLocked();  // under WaitLock
void ScreenIdle(bool busy);
DWORD ScreenInputDelay();

}  // namespace platform
