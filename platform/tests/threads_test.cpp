#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sys/busy.h"
#include "platform/sys/clock.h"
#include "platform/sys/threads.h"

namespace {

DWORD Returns42(LPVOID) { return 42; }

struct Deferred {
  ~Deferred() { ran->store(true); }
  std::atomic<bool>* ran;
};

DWORD ExitsEarly(LPVOID flag) {
  Deferred guard{static_cast<std::atomic<bool>*>(flag)};
  ExitThread(7);
}

TEST(ThreadsTest, ExitCodesFromReturnAndExitThread) {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, Returns42, nullptr, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(thread);
  EXPECT_FALSE(GetExitCodeThread(thread, &code));  // a closed handle is stale

  std::atomic<bool> unwound{false};
  thread = CreateThread(nullptr, 0, ExitsEarly, &unwound, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(unwound);  // destructors ran on the way out
  CloseHandle(thread);
}

// A thread counts as ended only once what it kept for itself has been let
// go at its end, as a library's per-thread state is by its thread-specific
// destructor: whoever waited for it may end the process at once. The
// destructor here takes its time; the thread ends by return and by
// ExitThread.
std::atomic<int> g_letGo{0};
pthread_key_t g_kept;

DWORD KeepsStateAndReturns(LPVOID) {
  pthread_setspecific(g_kept, &g_letGo);
  return 3;
}

DWORD KeepsStateAndExits(LPVOID) {
  pthread_setspecific(g_kept, &g_letGo);
  ExitThread(4);
}

TEST(ThreadsTest, EndsOnlyOnceItsThreadLocalStateIsLetGo) {
  ASSERT_EQ(pthread_key_create(&g_kept,
                               [](void*) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 ++g_letGo;
                               }),
            0);
  int ended = 0;
  for (auto [routine, code] : {std::pair{&KeepsStateAndReturns, 3u}, std::pair{&KeepsStateAndExits, 4u}}) {
    HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_letGo, ++ended) << "the thread counted as ended before its state was let go";
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, code);
    CloseHandle(thread);
  }
  pthread_key_delete(g_kept);
}

TEST(ThreadsTest, SuspendedThreadWaitsForResume) {
  std::atomic<int> counter{0};
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD { ++*static_cast<std::atomic<int>*>(p); return 0; },
                               &counter, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(counter, 0);
  ResumeThread(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(counter, 1);
  CloseHandle(thread);
}

TEST(ThreadsTest, ManualAndAutoResetEvents) {
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // let one waiter through, then reset

  HANDLE both[] = {manual, automatic};
  SetEvent(automatic);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(automatic);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // a failed wait-all consumed nothing
  SetEvent(manual);
  SetEvent(automatic);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  CloseHandle(manual);
  CloseHandle(automatic);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ThreadsTest, WaitTimesOutAndWakesAcrossThreads) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  HANDLE setter = CreateThread(nullptr, 0, [](LPVOID e) -> DWORD { Sleep(30); SetEvent(static_cast<HANDLE>(e)); return 0; },
                               event, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  WaitForSingleObject(setter, INFINITE);
  CloseHandle(setter);
  CloseHandle(event);
}

TEST(ThreadsTest, NamedEventsAndMutexesAreShared) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"marlix-test-event");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"marlix-test-event");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  CloseHandle(first);
  CloseHandle(second);

  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"marlix-test-mutex");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner may take it again
  HANDLE other = CreateThread(nullptr, 0, [](LPVOID m) -> DWORD {
    return WaitForSingleObject(static_cast<HANDLE>(m), 0);
  }, mutex, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(other, &code);
  EXPECT_EQ(code, WAIT_TIMEOUT);
  CloseHandle(other);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(ThreadsTest, CriticalSectionIsRecursiveAndExclusive) {
  static CRITICAL_SECTION section;
  static int shared = 0;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  auto work = [](LPVOID) -> DWORD {
    for (int i = 0; i < 100000; ++i) {
      EnterCriticalSection(&section);
      shared = shared + 1;
      LeaveCriticalSection(&section);
    }
    return 0;
  };
  HANDLE threads[4];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, work, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(shared, 400000);
  for (HANDLE t : threads) CloseHandle(t);
  DeleteCriticalSection(&section);
}

TEST(ThreadsTest, ThreadLocalStorage) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 1;
  TlsSetValue(slot, &mine);
  static DWORD s_slot;
  s_slot = slot;
  HANDLE other = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    DWORD empty = TlsGetValue(s_slot) == nullptr;
    int theirs = 2;
    TlsSetValue(s_slot, &theirs);
    return empty;
  }, nullptr, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(other, &code);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  CloseHandle(other);
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(slot));
}

// Busy work from several threads overlaps; the count never goes below
// nothing, so a stray end cannot hide the next piece.
TEST(ThreadsTest, BusyWorkOverlapsAcrossThreads) {
  EXPECT_FALSE(platform::IsBusy());
  platform::EndBusy();
  {
    platform::BusyScope outer;
    std::thread other([] {
      platform::BusyScope inner;
      EXPECT_TRUE(platform::IsBusy());
    });
    other.join();
    EXPECT_TRUE(platform::IsBusy());
  }
  EXPECT_FALSE(platform::IsBusy());
  platform::BeginBusy();
  EXPECT_TRUE(platform::IsBusy());
  platform::EndBusy();
  EXPECT_FALSE(platform::IsBusy());
}

}  // namespace
