// Window timers and thread timers: WM_TIMER is made when a timer is due
// and nothing else waits.
#include <algorithm>

#include "platform/sys/kernel_object.h"
#include "platform/sys/threads.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_manager.h"

namespace platform {

bool NextTimerDue(const ThreadQueue& queue, std::chrono::steady_clock::time_point& due) {
  if (queue.timers.empty()) return false;
  due = queue.timers.front().due;
  for (const Timer& t : queue.timers) due = std::min(due, t.due);
  return true;
}

bool ImmediateTimerWaiting(const ThreadQueue& queue) {
  return std::any_of(queue.timers.begin(), queue.timers.end(), [](const Timer& t) { return t.immediate; });
}

bool TakeDueTimer(ThreadQueue& queue, HWND window, UINT filterMin, UINT filterMax, bool remove, MSG& msg) {
  if (!(filterMin == 0 && filterMax == 0) && (WM_TIMER < filterMin || WM_TIMER > filterMax)) return false;
  const auto now = std::chrono::steady_clock::now();
  Timer* best = nullptr;
  for (Timer& t : queue.timers) {
    if (t.due > now || (window && t.window != window && !IsChild(window, t.window))) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  msg = MSG{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->procedure), 0, POINT{0, 0}};
  // The next period starts when this one is taken; missed periods are not
  // made up.
  if (remove) best->due = now + std::chrono::milliseconds(best->elapse);
  return true;
}

bool IsRegisteredTimer(DWORD threadId, HWND window, UINT_PTR id, TIMERPROC procedure) {
  auto queue = QueueOf(threadId);
  if (!queue) return false;
  std::lock_guard lock(WaitLock());
  for (const Timer& t : queue->timers)
    if (t.window == window && t.id == id && t.procedure == procedure) return true;
  return false;
}

void KillWindowTimers(DWORD threadId, HWND window) {
  auto queue = QueueOf(threadId);
  if (!queue) return;
  std::lock_guard lock(WaitLock());
  auto& timers = queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window; }),
               timers.end());
}

}  // namespace platform

using namespace platform;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    auto w = FindWindowRecord(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  queue = CurrentQueue();
  const bool immediate = elapse < USER_TIMER_MINIMUM;
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse);
  UINT_PTR result = 0;
  {
    std::lock_guard lock(WaitLock());
    auto& timers = queue->timers;
    auto existing = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
      return t.window == window && t.id == id && (window || id != 0);
    });
    if (existing != timers.end()) {
      existing->elapse = elapse;
      existing->procedure = procedure;
      existing->due = due;
      existing->immediate = immediate;
      result = window ? (id ? id : 1) : id;
    } else {
      UINT_PTR newId = id;
      if (!window) {  // thread timers get a fresh id
        newId = 1;
        while (std::any_of(timers.begin(), timers.end(),
                           [&](const Timer& t) { return !t.window && t.id == newId; }))
          ++newId;
      }
      timers.push_back(Timer{window, newId, elapse, procedure, due, immediate});
      result = window ? (newId ? newId : 1) : newId;
    }
  }
  NotifyWaiters();
  return result;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto queue = CurrentQueue();
  std::lock_guard lock(WaitLock());
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}
