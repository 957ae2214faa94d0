// Deadlines on a thread of their own: a timer processor calls functions when
// their time has come, and `timer_handler` is the one-shot time-out built on it.
#pragma once

#include <atomic>
#include <cstdint>

#include "stack/sys/threads.h"

struct TimerEntry;

// The deadline an entry was armed with; it tells a reused entry address apart.
struct TimerStamp {
  std::int32_t seconds = 0;
  std::int32_t microseconds = 0;
};

class TimerProcessor {
 public:
  using Function = void (*)(void*);

  // `guard`, when given, is the lock under which the owners of entries are
  // freed: an expired function is called with it held, and a Cancel made
  // under it stops an entry that the thread has taken off the list but not
  // yet called. Without it, a cancelled entry may still run once.
  int Init(Mutex* guard = nullptr);
  int Start();
  TimerEntry* Add(std::uint32_t delayMs, Function function, void* argument, TimerStamp* stamp);
  // 0 when the entry was still due and will not run; 1 otherwise.
  int Cancel(TimerEntry* entry, const TimerStamp& stamp);
  int Stop();
  void Destroy();
  // Whether the caller runs on the processor's thread (inside an expired function).
  bool OnOwnThread() const;

 private:
  static DWORD ThreadMain(void* self);
  DWORD Run();
  void Unlink(TimerEntry* entry);
  bool Contains(const TimerEntry* entry) const;

  TimerEntry* m_first = nullptr;
  TimerEntry* m_last = nullptr;
  ThreadId m_thread;
  Condition m_cond;
  Mutex m_mutex{};
  std::int32_t m_stop = 0;
  Mutex* m_guard = nullptr;
  TimerEntry* m_firing = nullptr;
  bool m_firingCancelled = false;
  // The deadline the thread sleeps until: the latest time there is while it
  // waits to be woken, the earliest while it is awake. A new entry wakes it
  // only when due before then: after a cancel the thread keeps its old
  // deadline, and waking once then is cheaper than at every entry armed in
  // between.
  std::int32_t m_wakeSeconds = INT32_MAX;
  std::int32_t m_wakeNanoseconds = 0;
};

// A one-shot time-out on a timer processor; OnTimer runs on its thread.
class timer_handler {
 public:
  explicit timer_handler(TimerProcessor* processor) : m_processor(processor) {}
  virtual ~timer_handler();
  timer_handler(const timer_handler&) = delete;
  timer_handler& operator=(const timer_handler&) = delete;

  // Arms unless armed already; answers whether an entry is armed afterwards.
  bool Arm(std::uint32_t milliseconds);
  // 0 when an armed entry was removed; 1 when none was armed or it had fired.
  int Cancel();

 protected:
  virtual void OnTimer() = 0;

 private:
  static void Expire(void* self);

  TimerProcessor* m_processor;
  std::atomic<TimerEntry*> m_entry{nullptr};  // cleared by the timer thread when it fires
  TimerStamp m_stamp;
};
