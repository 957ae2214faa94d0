// Per-thread message queues: posting, sending across threads, retrieval
// in the device's order, dispatch, and the waits that serve them.
#include "platform/ui/message_queue.h"

#include <map>

#include "platform/services/window_handover.h"
#include "platform/sys/busy.h"
#include "platform/sys/clock.h"
#include "platform/sys/kernel_object.h"
#include "platform/sys/threads.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

// A queue holds at most this many posted messages, as on the device, so a
// runaway poster cannot exhaust memory.
constexpr std::size_t kMaxPosted = 10000;

std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {  // under WaitLock
  static auto* queues = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
  return *queues;
}

// The queue ends with its thread: pending sends are answered with 0, its
// windows are given up.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    {
      std::lock_guard lock(WaitLock());
      queue->alive = false;
      for (auto& sent : queue->sent) {
        sent->result = 0;
        sent->done = true;
      }
      queue->sent.clear();
      queue->posted.clear();
      queue->timers.clear();
      Queues().erase(queue->threadId);
    }
    NotifyWaiters();
    for (HWND window : WindowsOfThread(queue->threadId)) AbandonWindow(window);
  }
};

thread_local QueueHolder tlsQueue;

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

bool MatchesWindow(HWND filter, HWND window) {
  return !filter || window == filter || IsChild(filter, window);
}

MSG Stamp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
  return msg;
}

// Looks for a message without waiting: posted messages, then WM_QUIT, then
// WM_PAINT, then WM_TIMER; sent messages are handled first.
bool PeekInternal(MSG& out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  auto me = CurrentQueue();
  ServeSentMessages();
  const DWORD self = GetCurrentThreadId();
  {
    std::lock_guard windows(WindowLock());
    std::lock_guard lock(WaitLock());
    for (auto it = me->posted.begin(); it != me->posted.end();) {
      if (it->hwnd && !FindWindowRecord(it->hwnd)) {  // its window is gone: drop it
        it = me->posted.erase(it);
        continue;
      }
      if (InRange(it->message, filterMin, filterMax) && MatchesWindow(filter, it->hwnd)) {
        out = *it;
        if (remove) me->posted.erase(it);
        return true;
      }
      ++it;
    }
    if (me->quit) {
      out = Stamp(nullptr, WM_QUIT, WPARAM(me->quitCode), 0);
      if (remove) me->quit = false;
      return true;
    }
  }
  if (InRange(WM_PAINT, filterMin, filterMax)) {
    if (!filter) {  // a full search follows: the hint is renewed if it still holds
      std::lock_guard lock(WaitLock());
      me->paintHint = false;
    }
    if (HWND window = WindowNeedingPaint(self, filter)) {
      std::lock_guard lock(WaitLock());
      me->paintHint = true;
      out = Stamp(window, WM_PAINT, 0, 0);
      return true;
    }
  }
  std::lock_guard windows(WindowLock());
  std::lock_guard lock(WaitLock());
  return TakeDueTimer(*me, filter, filterMin, filterMax, remove, out);
}

bool TimerDue(const ThreadQueue& queue) {
  std::chrono::steady_clock::time_point due;
  return NextTimerDue(queue, due) && due <= std::chrono::steady_clock::now();
}

// Whether anything of the kinds in the mask waits (under WaitLock).
bool HasInput(const ThreadQueue& queue, DWORD mask) {
  if (!queue.posted.empty() && (mask & (QS_INPUT | QS_POSTMESSAGE | QS_HOTKEY))) return true;
  if (queue.quit && (mask & QS_POSTMESSAGE)) return true;
  if (queue.paintHint && (mask & QS_PAINT)) return true;
  return (mask & QS_TIMER) && TimerDue(queue);
}

// What GetMessage waits for: anything new in the queue.
struct Snapshot {
  std::uint64_t posted;
  bool quit;
  bool paint;
};
Snapshot Take(const ThreadQueue& queue) { return Snapshot{queue.postCount, queue.quit, queue.paintHint}; }
bool Changed(const ThreadQueue& queue, const Snapshot& seen) {
  return queue.postCount != seen.posted || queue.quit != seen.quit || (queue.paintHint && !seen.paint) ||
         TimerDue(queue);
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
  if (!tlsQueue.queue) {
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = GetCurrentThreadId();
    std::lock_guard lock(WaitLock());
    Queues()[queue->threadId] = queue;
    tlsQueue.queue = queue;
  }
  return tlsQueue.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
  std::lock_guard lock(WaitLock());
  auto it = Queues().find(threadId);
  return it == Queues().end() || !it->second->alive ? nullptr : it->second;
}

bool PostToQueue(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg, bool front) {
  {
    std::lock_guard lock(WaitLock());
    if (!queue->alive || queue->posted.size() >= kMaxPosted) return false;
    if (front) queue->posted.push_front(msg);
    else queue->posted.push_back(msg);
    ++queue->postCount;
  }
  NotifyWaiters();
  return true;
}

bool InputWaiting(DWORD threadId) {
  std::lock_guard lock(WaitLock());
  auto it = Queues().find(threadId);
  if (it == Queues().end()) return false;
  for (const MSG& msg : it->second->posted) {
    if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
        (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) || msg.message == WM_HOTKEY)
      return true;
  }
  return false;
}

void HintPaint(DWORD threadId) {
  {
    std::lock_guard lock(WaitLock());
    auto it = Queues().find(threadId);
    // A hint already given has woken its waiters: every window shown or
    // moved gives one, and each wakes every waiting thread.
    if (it == Queues().end() || it->second->paintHint) return;
    it->second->paintHint = true;
  }
  NotifyWaiters();
}

void ServeSentMessages() {
  auto me = CurrentQueue();
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard lock(WaitLock());
      if (me->sent.empty()) return;
      sent = me->sent.front();
      me->sent.pop_front();
    }
    LRESULT result = 0;
    WNDPROC procedure = nullptr;
    {
      std::lock_guard windows(WindowLock());
      if (auto w = FindWindowRecord(sent->window)) procedure = w->procedure;
    }
    if (procedure) {
      ++me->sendDepth;
      result = CallWindowProcW(procedure, sent->window, sent->message, sent->wParam, sent->lParam);
      --me->sendDepth;
    }
    {
      std::lock_guard lock(WaitLock());
      sent->result = result;
      sent->done = true;
    }
    NotifyWaiters();
  }
}

DWORD WaitServingMessages(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                          const std::function<bool()>& ready) {
  auto me = CurrentQueue();
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    ServeSentMessages();
    const bool desktop = IsDesktopThread();
    if (desktop) {
      PumpScreenInput();
      // Busy work is read with the queue under one lock: work that posts its
      // result before it ends is never missed between the two. A timer of no
      // delay is work the program queued for itself (a card's entry event):
      // it is not idle until that has run.
      bool idle, busy;
      {
        std::lock_guard lock(WaitLock());
        idle = !ready() && !ImmediateTimerWaiting(*me);
        busy = IsBusy();
      }
      if (idle) {
        PresentIfDirty();
        ScreenIdle(busy);
      }
    }
    // Sleep no longer than the caller allows, the next timer is due, or the
    // screen may have input.
    auto now = std::chrono::steady_clock::now();
    DWORD timeout = INFINITE;
    if (milliseconds != INFINITE) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
      timeout = spent >= milliseconds ? 0 : DWORD(milliseconds - spent);
    }
    {
      std::lock_guard lock(WaitLock());
      std::chrono::steady_clock::time_point due;
      if (NextTimerDue(*me, due)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
        timeout = std::min<DWORD>(timeout, left < 0 ? 0 : DWORD(left));
      }
    }
    if (desktop) timeout = std::min(timeout, ScreenInputDelay());
    DWORD result = WaitForObjectsOr(count, handles, waitAll, timeout, [&] {
      return ready() || !me->sent.empty() || (desktop && FrameDirtyLocked());
    });
    if (result == WAIT_FAILED || result < WAIT_OBJECT_0 + count) return result;
    if (result == WAIT_OBJECT_0 + count) {
      std::lock_guard lock(WaitLock());
      if (ready()) return result;
      continue;
    }
    if (milliseconds != INFINITE &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds))
      return WAIT_TIMEOUT;
  }
}

}  // namespace platform

using namespace platform;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  DWORD thread = 0;
  {
    std::lock_guard windows(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    thread = w->threadId;
  }
  auto queue = QueueOf(thread);
  if (!queue || !PostToQueue(queue, Stamp(window, message, wParam, lParam))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOf(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  if (!PostToQueue(queue, Stamp(nullptr, message, wParam, lParam))) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsOtherProcessWindow(window)) return SendMessageToOtherProcess(window, message, wParam, lParam);
  WNDPROC procedure = nullptr;
  DWORD thread = 0;
  {
    std::lock_guard windows(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    procedure = w->procedure;
    thread = w->threadId;
  }
  if (thread == GetCurrentThreadId()) return CallWindowProcW(procedure, window, message, wParam, lParam);

  // Across threads: the window's thread runs it; meanwhile this thread
  // handles what others send to it, so two threads sending to each other
  // do not deadlock.
  auto target = QueueOf(thread);
  if (!target) return 0;
  auto me = CurrentQueue();
  auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam});
  {
    std::lock_guard lock(WaitLock());
    if (!target->alive) return 0;
    target->sent.push_back(sent);
  }
  NotifyWaiters();
  for (;;) {
    WaitForObjectsOr(0, nullptr, false, INFINITE,
                     [&] { return sent->done || !target->alive || !me->sent.empty(); });
    {
      std::lock_guard lock(WaitLock());
      if (sent->done) return sent->result;
      if (!target->alive) return 0;
    }
    ServeSentMessages();
  }
}

BOOL InSendMessage() { return CurrentQueue()->sendDepth > 0; }

void PostQuitMessage(int exitCode) {
  auto me = CurrentQueue();
  {
    std::lock_guard lock(WaitLock());
    me->quit = true;
    me->quitCode = exitCode;
  }
  NotifyWaiters();
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  if (IsDesktopThread()) PumpScreenInput();
  return PeekInternal(*msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto me = CurrentQueue();
  for (;;) {
    // Taken before looking, so a message posted meanwhile is not missed;
    // what is already there and does not match the filter does not wake us.
    Snapshot seen;
    {
      std::lock_guard lock(WaitLock());
      seen = Take(*me);
    }
    if (PeekInternal(*msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    WaitServingMessages(0, nullptr, false, INFINITE, [&] { return Changed(*me, seen); });
  }
}

BOOL WaitMessage() {
  auto me = CurrentQueue();
  // Anything already waiting counts.
  WaitServingMessages(0, nullptr, false, INFINITE, [&] { return HasInput(*me, QS_ALLINPUT); });
  return TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
  auto me = CurrentQueue();
  return WaitServingMessages(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds,
                             [&] { return HasInput(*me, wakeMask); });
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM character = 0;
  const UINT vk = UINT(msg->wParam);
  if (vk >= '0' && vk <= '9') character = vk;
  else if (vk >= 'A' && vk <= 'Z') character = vk - 'A' + 'a';
  else if (vk == VK_TSTAR) character = '*';
  else if (vk == VK_TPOUND) character = '#';
  else if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB || vk == VK_SPACE) character = vk;
  else return FALSE;
  // The character comes before anything else already queued, as the key
  // that made it does.
  PostToQueue(CurrentQueue(), Stamp(msg->hwnd, WM_CHAR, character, msg->lParam), true);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure this thread registered with SetTimer is called, never
    // an address that arrived in a posted message.
    auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (IsRegisteredTimer(GetCurrentThreadId(), msg->hwnd, UINT_PTR(msg->wParam), procedure))
      procedure(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  WNDPROC procedure = nullptr;
  {
    std::lock_guard windows(WindowLock());
    auto w = FindWindowRecord(msg->hwnd);
    if (!w || w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    procedure = w->procedure;
  }
  return CallWindowProcW(procedure, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static std::mutex lock;
  static auto* table = new std::map<std::u16string, UINT>;
  std::u16string key;
  for (int i = 0; name[i]; ++i) key.push_back(ToLower16(name[i]));
  std::lock_guard guard(lock);
  auto it = table->find(key);
  if (it != table->end()) return it->second;
  if (table->size() >= 0x3FFF) return 0;
  UINT id = kFirstRegisteredMessage + UINT(table->size());
  (*table)[key] = id;
  return id;
}
