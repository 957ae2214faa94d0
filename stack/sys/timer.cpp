#include "stack/sys/timer.h"

#include <new>

struct TimerEntry {
  TimerEntry* next = nullptr;
  TimerEntry* previous = nullptr;
  TimerProcessor::Function function = nullptr;
  void* argument = nullptr;
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
};

namespace {

bool Later(const TimerEntry& a, const TimerEntry& b) {
  return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

bool SameStamp(const TimerEntry& e, const TimerStamp& s) {
  return e.seconds == s.seconds && e.nanoseconds == s.microseconds * 1000;
}

bool Passed(const TimerEntry& e) {
  const WallTime now = WallClockNow();
  return now.seconds != e.seconds ? now.seconds > e.seconds : now.microseconds * 1000 >= e.nanoseconds;
}

}  // namespace

int TimerProcessor::Init(Mutex* guard) {
  m_first = m_last = nullptr;
  m_thread = ThreadId{};
  m_stop = 0;
  m_guard = guard;
  m_firing = nullptr;
  m_firingCancelled = false;
  m_wakeSeconds = INT32_MAX;
  m_wakeNanoseconds = 0;
  const int rc = CondInit(&m_cond);
  if (rc != 0) return rc;
  const int mrc = MutexInit(&m_mutex);
  if (mrc != 0) CondDestroy(&m_cond);
  return mrc;
}

int TimerProcessor::Start() {
  // The thread takes the mutex first, so it sees every entry added before it
  // runs and a Stop that came before it; no need to wait for it to start.
  ScopedLock hold(&m_mutex);
  m_stop = 0;
  return ThreadCreate(&m_thread, nullptr, &TimerProcessor::ThreadMain, this);
}

DWORD TimerProcessor::ThreadMain(void* self) { return static_cast<TimerProcessor*>(self)->Run(); }

bool TimerProcessor::Contains(const TimerEntry* entry) const {
  for (const TimerEntry* e = m_first; e != nullptr; e = e->next) {
    if (e == entry) return true;
  }
  return false;
}

void TimerProcessor::Unlink(TimerEntry* entry) {
  (entry->previous != nullptr ? entry->previous->next : m_first) = entry->next;
  (entry->next != nullptr ? entry->next->previous : m_last) = entry->previous;
  entry->next = entry->previous = nullptr;
}

DWORD TimerProcessor::Run() {
  MutexLock(&m_mutex);
  while (m_stop == 0) {
    TimerEntry* due = m_first;
    int rc;
    TimerStamp stamp;
    m_wakeSeconds = due != nullptr ? due->seconds : INT32_MAX;
    m_wakeNanoseconds = due != nullptr ? due->nanoseconds : 0;
    if (due != nullptr) {
      stamp.seconds = due->seconds;
      stamp.microseconds = due->nanoseconds / 1000;
      rc = CondWaitUntil(&m_cond, &m_mutex, TimeSpec{due->seconds, due->nanoseconds});
    } else {
      rc = CondWait(&m_cond, &m_mutex);
    }
    // Awake: whatever is added now is seen when the loop comes round.
    m_wakeSeconds = 0;
    m_wakeNanoseconds = 0;
    if (rc != kStackTimedOut || m_stop != 0 || due == nullptr) continue;
    if (!Contains(due) || !SameStamp(*due, stamp) || !Passed(*due)) continue;
    Unlink(due);
    if (m_guard == nullptr) {
      MutexUnlock(&m_mutex);
      due->function(due->argument);
      delete due;
      MutexLock(&m_mutex);
      continue;
    }
    // Take the owners' lock in their order (guard before ours), then see
    // whether a Cancel came in between.
    m_firing = due;
    m_firingCancelled = false;
    MutexUnlock(&m_mutex);
    MutexLock(m_guard);
    MutexLock(&m_mutex);
    const bool cancelled = m_firingCancelled || m_stop != 0;
    m_firing = nullptr;
    MutexUnlock(&m_mutex);
    if (!cancelled) due->function(due->argument);
    MutexUnlock(m_guard);
    delete due;
    MutexLock(&m_mutex);
  }
  MutexUnlock(&m_mutex);
  return 0;
}

TimerEntry* TimerProcessor::Add(std::uint32_t delayMs, Function function, void* argument, TimerStamp* stamp) {
  ScopedLock hold(&m_mutex);
  auto* entry = new (std::nothrow) TimerEntry;
  if (entry == nullptr) return nullptr;
  const WallTime now = WallClockNow();
  std::int64_t micro = static_cast<std::int64_t>(now.microseconds) + static_cast<std::int64_t>(delayMs % 1000) * 1000;
  std::int64_t seconds = static_cast<std::int64_t>(now.seconds) + delayMs / 1000 + micro / 1000000;
  micro %= 1000000;
  entry->function = function;
  entry->argument = argument;
  entry->seconds = static_cast<std::int32_t>(seconds);
  entry->nanoseconds = static_cast<std::int32_t>(micro * 1000);
  // Append, then move back past every entry with a later deadline.
  TimerEntry* after = m_last;
  while (after != nullptr && Later(*after, *entry)) after = after->previous;
  entry->previous = after;
  entry->next = after != nullptr ? after->next : m_first;
  (entry->next != nullptr ? entry->next->previous : m_last) = entry;
  (after != nullptr ? after->next : m_first) = entry;
  if (stamp != nullptr) {
    stamp->seconds = entry->seconds;
    stamp->microseconds = entry->nanoseconds / 1000;
  }
  // Only an entry due before the thread's own wake-up needs to wake it.
  const bool beforeWake = entry->seconds != m_wakeSeconds ? entry->seconds < m_wakeSeconds
                                                          : entry->nanoseconds < m_wakeNanoseconds;
  if (m_first == entry && beforeWake) CondSignal(&m_cond);
  return entry;
}

int TimerProcessor::Cancel(TimerEntry* entry, const TimerStamp& stamp) {
  ScopedLock hold(&m_mutex);
  if (entry == nullptr) return 1;
  if (entry == m_firing && SameStamp(*entry, stamp)) {
    m_firingCancelled = true;
    return 0;
  }
  if (!Contains(entry) || !SameStamp(*entry, stamp)) return 1;
  // Not woken: a thread waiting for this entry's deadline finds it gone then
  // and waits for the next. Time-outs are mostly cancelled, seldom due.
  Unlink(entry);
  delete entry;
  return 0;
}

int TimerProcessor::Stop() {
  {
    ScopedLock hold(&m_mutex);
    while (m_first != nullptr) {
      TimerEntry* e = m_first;
      Unlink(e);
      delete e;
    }
    m_stop = 1;
    m_firingCancelled = true;
    CondSignal(&m_cond);
  }
  if (m_thread.handle == nullptr) return 0;
  const int rc = ThreadJoin(m_thread.handle, nullptr, nullptr);
  m_thread = ThreadId{};
  return rc;
}

bool TimerProcessor::OnOwnThread() const { return m_thread.handle != nullptr && ThreadIsCurrent(m_thread.id); }

void TimerProcessor::Destroy() {
  MutexLock(&m_mutex);
  CondDestroy(&m_cond);
  MutexUnlock(&m_mutex);
  MutexDestroy(&m_mutex);
}

timer_handler::~timer_handler() { Cancel(); }

bool timer_handler::Arm(std::uint32_t milliseconds) {
  if (m_entry.load() == nullptr && m_processor != nullptr) {
    TimerStamp stamp;
    TimerEntry* entry = m_processor->Add(milliseconds, &timer_handler::Expire, this, &stamp);
    m_stamp = stamp;
    m_entry.store(entry);
  }
  return m_entry.load() != nullptr;
}

int timer_handler::Cancel() {
  TimerEntry* entry = m_entry.exchange(nullptr);
  if (entry == nullptr) return 1;
  return m_processor->Cancel(entry, m_stamp);
}

void timer_handler::Expire(void* self) {
  auto* handler = static_cast<timer_handler*>(self);
  handler->m_entry.store(nullptr);
  handler->OnTimer();
}
