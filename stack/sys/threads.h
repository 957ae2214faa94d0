// The stack's thread layer: threads, recursive mutexes, condition variables
// and a scoped lock, shaped like a POSIX thread interface (0 or an error
// number) over the system's kernel objects. The browser's loader, stack
// session, cookie jar and event queue use it too.
#pragma once

#include <cstdint>

#include "platform/sys/threads.h"
#include "platform/sys/win_types.h"

// Error numbers answered by this layer.
constexpr int kStackTimedOut = 10060;
constexpr int kStackInvalidArgument = 10022;
constexpr int kStackBusy = 16;

// A thread record: the handle (null when it only names a thread) and the id.
struct ThreadId {
  HANDLE handle = nullptr;
  DWORD id = 0;
};

// An absolute or relative time: seconds and nanoseconds.
struct TimeSpec {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
};

// The wall clock: seconds and microseconds since 1 January 1970 UTC.
struct WallTime {
  std::int32_t seconds = 0;
  std::int32_t microseconds = 0;
};
WallTime WallClockNow();

using ThreadRoutine = DWORD (*)(void*);

int ThreadCreate(ThreadId* thread, const void* attributes, ThreadRoutine start, void* argument);
int ThreadJoin(HANDLE thread, void* ignored, DWORD* exitCode);
int ThreadDetach(HANDLE thread);
int ThreadSelf(ThreadId* thread);
bool ThreadIsCurrent(DWORD id);
// Only the probe value 18 is understood: 0 while the thread runs, 3 once it has ended.
int ThreadProbe(HANDLE thread, void* ignored, int probe);
[[noreturn]] void ThreadExit(DWORD exitCode);
int SleepFor(const TimeSpec& duration, TimeSpec* remainder);
void Yield();

// Recursive: the owning thread may lock it again.
using Mutex = CRITICAL_SECTION;

int MutexInit(Mutex* mutex);
int MutexLock(Mutex* mutex);
int MutexUnlock(Mutex* mutex);
int MutexDestroy(Mutex* mutex);

// A condition variable over a manual-reset event; the generation count lets
// the event wake exactly as many waiters as there were signals.
struct Condition {
  std::int32_t waiters = 0;
  Mutex lock{};
  std::int32_t releases = 0;
  std::int32_t generation = 0;
  HANDLE event = nullptr;
};

int CondInit(Condition* cond);
int CondDestroy(Condition* cond);
int CondSignal(Condition* cond);
int CondWaitMs(Condition* cond, Mutex* mutex, DWORD milliseconds);
int CondWait(Condition* cond, Mutex* mutex);
int CondWaitUntil(Condition* cond, Mutex* mutex, const TimeSpec& deadline);

// Holds a mutex for the length of a scope; holds nothing for a null pointer.
class ScopedLock {
 public:
  explicit ScopedLock(Mutex* mutex);
  ~ScopedLock();
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

  // Unlocks at once and forgets the mutex.
  Mutex* Unlock();

 private:
  Mutex* m_mutex;
};
