#include "stack/sys/threads.h"

#include "platform/sys/clock.h"

namespace {

constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

bool EventIsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace

WallTime WallClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG units = FileTimeToU64(now) - kUnixEpochAsFileTime;  // 100 ns
  WallTime t;
  t.seconds = static_cast<std::int32_t>(units / 10000000ULL);
  t.microseconds = static_cast<std::int32_t>((units % 10000000ULL) / 10ULL);
  return t;
}

int ThreadCreate(ThreadId* thread, const void*, ThreadRoutine start, void* argument) {
  if (thread == nullptr || start == nullptr) return kStackInvalidArgument;
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, start, argument, 0, &id);
  if (handle == nullptr) {
    thread->handle = nullptr;
    thread->id = 0;
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
  }
  thread->handle = handle;
  thread->id = id;
  return 0;
}

int ThreadJoin(HANDLE thread, void*, DWORD* exitCode) {
  if (thread == nullptr) return kStackInvalidArgument;
  if (WaitForSingleObject(thread, INFINITE) == WAIT_FAILED) return static_cast<int>(GetLastError());
  DWORD code = 0;
  for (;;) {
    if (!GetExitCodeThread(thread, &code)) {
      const DWORD error = GetLastError();
      CloseHandle(thread);
      return static_cast<int>(error);
    }
    if (code != STILL_ACTIVE) break;
    Sleep(10);
  }
  if (exitCode != nullptr) *exitCode = code;
  CloseHandle(thread);
  return 0;
}

int ThreadDetach(HANDLE thread) {
  if (thread == nullptr) return kStackInvalidArgument;
  return CloseHandle(thread) ? 0 : static_cast<int>(GetLastError());
}

int ThreadSelf(ThreadId* thread) {
  if (thread == nullptr) return kStackInvalidArgument;
  thread->handle = nullptr;
  thread->id = GetCurrentThreadId();
  return 0;
}

bool ThreadIsCurrent(DWORD id) { return id == GetCurrentThreadId(); }

int ThreadProbe(HANDLE thread, void*, int probe) {
  constexpr int kProbeAlive = 18;
  constexpr int kEnded = 3;
  if (probe != kProbeAlive) return kStackInvalidArgument;
  DWORD code = 0;
  if (thread == nullptr || !GetExitCodeThread(thread, &code)) return kEnded;
  return code == STILL_ACTIVE ? 0 : kEnded;
}

void ThreadExit(DWORD exitCode) { ExitThread(exitCode); }

int SleepFor(const TimeSpec& duration, TimeSpec* remainder) {
  const std::int64_t ms =
      static_cast<std::int64_t>(duration.seconds) * 1000 + duration.nanoseconds / 1000000;
  Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
  if (remainder != nullptr) *remainder = TimeSpec{};
  return 0;
}

void Yield() { Sleep(0); }

int MutexInit(Mutex* mutex) {
  if (mutex == nullptr) return kStackInvalidArgument;
  InitializeCriticalSection(mutex);
  return 0;
}

int MutexLock(Mutex* mutex) {
  EnterCriticalSection(mutex);
  return 0;
}

int MutexUnlock(Mutex* mutex) {
  LeaveCriticalSection(mutex);
  return 0;
}

int MutexDestroy(Mutex* mutex) {
  DeleteCriticalSection(mutex);
  return 0;
}

int CondInit(Condition* cond) {
  if (cond == nullptr) return kStackInvalidArgument;
  cond->waiters = 0;
  cond->releases = 0;
  cond->generation = 0;
  InitializeCriticalSection(&cond->lock);
  cond->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (cond->event == nullptr) {
    const DWORD error = GetLastError();
    DeleteCriticalSection(&cond->lock);
    return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
  }
  return 0;
}

int CondDestroy(Condition* cond) {
  if (cond == nullptr) return kStackInvalidArgument;
  EnterCriticalSection(&cond->lock);
  const bool busy = cond->waiters > 0;
  LeaveCriticalSection(&cond->lock);
  if (busy) return kStackBusy;
  DeleteCriticalSection(&cond->lock);
  CloseHandle(cond->event);
  cond->event = nullptr;
  return 0;
}

int CondSignal(Condition* cond) {
  EnterCriticalSection(&cond->lock);
  if (cond->releases < cond->waiters) {
    SetEvent(cond->event);
    ++cond->releases;
    ++cond->generation;
  }
  LeaveCriticalSection(&cond->lock);
  return 0;
}

int CondWaitMs(Condition* cond, Mutex* mutex, DWORD milliseconds) {
  EnterCriticalSection(&cond->lock);
  ++cond->waiters;
  const std::int32_t generation = cond->generation;
  LeaveCriticalSection(&cond->lock);
  LeaveCriticalSection(mutex);

  const DWORD start = GetTickCount();
  for (;;) {
    DWORD wait = milliseconds;
    if (milliseconds != INFINITE) {
      const DWORD spent = GetTickCount() - start;
      wait = spent >= milliseconds ? 0 : milliseconds - spent;
    }
    const DWORD result = WaitForSingleObject(cond->event, wait);
    EnterCriticalSection(&cond->lock);
    if (!EventIsSet(cond->event) && result != WAIT_OBJECT_0) {
      --cond->waiters;
      LeaveCriticalSection(&cond->lock);
      EnterCriticalSection(mutex);
      return kStackTimedOut;
    }
    if (cond->releases > 0 && cond->generation != generation) {
      // The release is taken while the lock is held: a waiter that looks
      // before this one has reached its mutex must not find it again.
      --cond->waiters;
      if (--cond->releases == 0) ResetEvent(cond->event);
      break;
    }
    LeaveCriticalSection(&cond->lock);
    // The event was set for earlier waiters (or already taken by them): let
    // them take their releases and wait again for the rest of the time.
    if (milliseconds != INFINITE && GetTickCount() - start >= milliseconds) {
      EnterCriticalSection(&cond->lock);
      --cond->waiters;
      LeaveCriticalSection(&cond->lock);
      EnterCriticalSection(mutex);
      return kStackTimedOut;
    }
    Yield();
  }
  LeaveCriticalSection(&cond->lock);
  EnterCriticalSection(mutex);
  return 0;
}

int CondWait(Condition* cond, Mutex* mutex) { return CondWaitMs(cond, mutex, INFINITE); }

int CondWaitUntil(Condition* cond, Mutex* mutex, const TimeSpec& deadline) {
  const WallTime now = WallClockNow();
  const std::int64_t deadlineUs =
      static_cast<std::int64_t>(deadline.seconds) * 1000000 + deadline.nanoseconds / 1000;
  const std::int64_t nowUs = static_cast<std::int64_t>(now.seconds) * 1000000 + now.microseconds;
  if (deadlineUs <= nowUs) return kStackTimedOut;
  // Round up so that the wait never ends before the deadline.
  std::int64_t ms = (deadlineUs - nowUs + 999) / 1000;
  if (ms >= static_cast<std::int64_t>(INFINITE)) ms = INFINITE - 1;
  return CondWaitMs(cond, mutex, static_cast<DWORD>(ms));
}

ScopedLock::ScopedLock(Mutex* mutex) : m_mutex(mutex) {
  if (m_mutex != nullptr) MutexLock(m_mutex);
}

ScopedLock::~ScopedLock() {
  if (m_mutex != nullptr) MutexUnlock(m_mutex);
}

Mutex* ScopedLock::Unlock() {
  Mutex* held = m_mutex;
  if (held != nullptr) MutexUnlock(held);
  m_mutex = nullptr;
  return held;
}
