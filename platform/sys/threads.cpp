// Threads, critical sections, events, mutex objects, waits and TLS on POSIX.
#include "platform/sys/threads.h"

#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/sys/kernel_object.h"

namespace platform {
namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

class ThreadObject : public KernelObject {
 public:
  DWORD id = 0;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  bool finished = false;        // under WaitLock
  bool released = false;        // suspended threads wait for ResumeThread; under WaitLock
  DWORD exitCode = STILL_ACTIVE;
  bool IsSignaled(DWORD) const override { return finished; }
};

thread_local DWORD t_exitCode = 0;

void Finish(ThreadObject* thread, DWORD code) {
  {
    std::lock_guard guard(WaitLock());
    thread->exitCode = code;
    thread->finished = true;
  }
  NotifyWaiters();
}

// A thread counts as ended once its thread-local clean-up is done too,
// where libraries free what they keep for each thread (the TLS library its
// random generators and error state): whoever waited for it may end the
// process at once, and what a thread ends with must not be left behind.
// The end is marked from a thread-specific value's destructor that sets
// itself again once: the next round of destructors, which runs it again,
// comes after every destructor of the first.
struct ThreadEnd {
  std::shared_ptr<ThreadObject> thread;
  DWORD code = 0;
  bool deferred = false;
};

void OnThreadEnd(void* raw);

pthread_key_t EndKey() {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    if (pthread_key_create(&made, OnThreadEnd) != 0) std::abort();
    return made;
  }();
  return key;
}

void OnThreadEnd(void* raw) {
  auto* end = static_cast<ThreadEnd*>(raw);
  if (!end->deferred) {
    end->deferred = true;
    if (pthread_setspecific(EndKey(), end) == 0) return;
  }
  Finish(end->thread.get(), end->code);
  delete end;
}

// Leaves the thread's end to be marked once it has wholly ended, however it
// leaves the routine: return or ExitThread.
struct FinishGuard {
  std::shared_ptr<ThreadObject> thread;
  bool returned = false;
  DWORD code = 0;
  ~FinishGuard() {
    auto* end = new ThreadEnd{std::move(thread), returned ? code : t_exitCode};
    if (pthread_setspecific(EndKey(), end) != 0) OnThreadEnd(end);
  }
};

void* Trampoline(void* raw) {
  auto* holder = static_cast<std::shared_ptr<ThreadObject>*>(raw);
  FinishGuard guard{std::move(*holder)};
  delete holder;
  ThreadObject* thread = guard.thread.get();
  t_threadId = thread->id;
  // A thread created suspended waits here for ResumeThread.
  WaitForObjectsOr(0, nullptr, false, INFINITE, [thread] { return thread->released; });
  guard.code = thread->start(thread->parameter);
  guard.returned = true;
  return nullptr;
}

struct EventObject : KernelObject {
  bool manualReset = false;
  bool signaled = false;
  bool IsSignaled(DWORD) const override { return signaled; }
  void OnWaitSatisfied(DWORD) override {
    if (!manualReset) signaled = false;
  }
};

struct MutexObject : KernelObject {
  DWORD owner = 0;
  unsigned depth = 0;
  bool IsSignaled(DWORD thread) const override { return owner == 0 || owner == thread; }
  void OnWaitSatisfied(DWORD thread) override {
    owner = thread;
    ++depth;
  }
};

// Named events and mutexes are shared by name within the process.
std::map<std::u16string, std::weak_ptr<KernelObject>>& NamedObjects() {
  static auto* names = new std::map<std::u16string, std::weak_ptr<KernelObject>>;
  return *names;
}

template <typename T, typename Make>
HANDLE CreateNamed(LPCWSTR name, Make make) {
  std::shared_ptr<KernelObject> object;
  bool existed = false;
  {
    std::lock_guard guard(WaitLock());
    if (name && *name) {
      auto& names = NamedObjects();
      auto found = names.find(name);
      if (found != names.end()) object = found->second.lock();
      if (object && !std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
        return nullptr;
      }
      existed = object != nullptr;
      if (!object) {
        object = make();
        names[name] = object;
      }
    } else {
      object = make();
    }
  }
  HANDLE handle = RegisterHandle(object);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

pthread_mutex_t* Native(LPCRITICAL_SECTION section) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(section->opaque));
}
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));

constexpr DWORD kTlsSlots = 128;
std::array<std::atomic<bool>, kTlsSlots> g_tlsUsed{};
thread_local std::array<LPVOID, kTlsSlots> t_tls{};

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateThread(void*, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->id = g_nextThreadId.fetch_add(1);
  thread->start = start;
  thread->parameter = parameter;
  thread->released = (flags & CREATE_SUSPENDED) == 0;
  HANDLE handle = RegisterHandle(thread);
  if (!handle) return nullptr;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize >= 64 * 1024) pthread_attr_setstacksize(&attributes, stackSize);
  auto* holder = new std::shared_ptr<ThreadObject>(thread);
  pthread_t native;
  int error = pthread_create(&native, &attributes, Trampoline, holder);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete holder;
    ReleaseHandle(handle);
    SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (threadId) *threadId = thread->id;
  return handle;
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = LookupHandleAs<ThreadObject>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFF;
  }
  DWORD previous;
  {
    std::lock_guard guard(WaitLock());
    previous = thread->released ? 0 : 1;
    thread->released = true;
  }
  NotifyWaiters();
  return previous;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = LookupHandleAs<ThreadObject>(handle);
  if (!thread || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard guard(WaitLock());
  *exitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

void ExitThread(DWORD exitCode) {
  t_exitCode = exitCode;
  // Unwinds the stack, running destructors; a thread of ours ends in its
  // trampoline's guard, which records the code.
  pthread_exit(nullptr);
}

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (section->opaque) pthread_mutex_t, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(Native(section)); }
void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(Native(section)); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return pthread_mutex_trylock(Native(section)) == 0;
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(Native(section)); }

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return CreateNamed<EventObject>(name, [&] {
    auto event = std::make_shared<EventObject>();
    event->manualReset = manualReset != FALSE;
    event->signaled = initialState != FALSE;
    return event;
  });
}

namespace {
BOOL ChangeEvent(HANDLE handle, bool signaled, bool pulse) {
  auto event = LookupHandleAs<EventObject>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard guard(WaitLock());
    event->signaled = signaled;
  }
  NotifyWaiters();
  if (pulse) {
    // Give the waiters that were woken a moment to pass, then reset.
    std::this_thread::yield();
    std::lock_guard guard(WaitLock());
    event->signaled = false;
  }
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, true, false); }
BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, false, false); }
BOOL PulseEvent(HANDLE event) { return ChangeEvent(event, true, true); }

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR name) {
  const DWORD self = GetCurrentThreadId();
  HANDLE handle = CreateNamed<MutexObject>(name, [&] {
    auto mutex = std::make_shared<MutexObject>();
    if (initialOwner) {
      mutex->owner = self;
      mutex->depth = 1;
    }
    return mutex;
  });
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = LookupHandleAs<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard guard(WaitLock());
    if (mutex->owner != GetCurrentThreadId() || mutex->depth == 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (--mutex->depth == 0) mutex->owner = 0;
  }
  NotifyWaiters();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForObjectsOr(1, &handle, false, milliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitForObjectsOr(count, handles, waitAll != FALSE, milliseconds, nullptr);
}

DWORD TlsAlloc() {
  for (DWORD i = 0; i < kTlsSlots; ++i) {
    bool expected = false;
    if (g_tlsUsed[i].compare_exchange_strong(expected, true)) return i;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
  if (index >= kTlsSlots || !g_tlsUsed[index].exchange(false)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
  if (index >= kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return t_tls[index];
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  if (index >= kTlsSlots || !g_tlsUsed[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_tls[index] = value;
  return TRUE;
}
