// The stack's thread, buffer, timer and socket layer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "stack/sys/byte_buffer.h"
#include "stack/sys/sockets.h"
#include "stack/sys/threads.h"
#include "stack/sys/timer.h"
#include "testing/case_names.h"

namespace {

struct CapacityCase {
  std::uint32_t hint;
  std::uint32_t capacity;
};

class ByteBufferCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(ByteBufferCapacity, FollowsTheGrowthRule) {
  ByteBuffer* buffer = ByteBuffer::Create(GetParam().hint);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Capacity(), GetParam().capacity);
  ByteBuffer::Release(nullptr, buffer);
}

INSTANTIATE_TEST_SUITE_P(Hints, ByteBufferCapacity,
                         ::testing::Values(CapacityCase{100, 8192}, CapacityCase{3500, 4096},
                                           CapacityCase{4096, 12288}, CapacityCase{0, 4096},
                                           CapacityCase{3072, 4096}, CapacityCase{3071, 8192}),
                         [](const auto& info) { return CaseName("hint", info.param.hint); });

// A big body arrives in small pieces: the buffer must not be moved again
// for every few pages of it.
TEST(ByteBufferGrowth, ABodyReadInSmallPiecesMovesOnlyAFewTimes) {
  ByteBuffer* buffer = ByteBuffer::Create(0);
  ASSERT_NE(buffer, nullptr);
  const std::vector<std::uint8_t> piece(4096, 'x');
  int moves = 0;
  std::uint32_t capacity = buffer->Capacity();
  while (buffer->Size() < (64u << 20)) {
    ASSERT_EQ(buffer->Append(piece.data(), static_cast<std::uint32_t>(piece.size())), piece.size());
    if (buffer->Capacity() != capacity) ++moves;
    capacity = buffer->Capacity();
  }
  EXPECT_LT(moves, 40);
  EXPECT_GE(capacity, buffer->Size());
  ByteBuffer::Release(nullptr, buffer);
}

std::string Text(const ByteBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Size()); }

TEST(ByteBuffer, EditsAtPositionsFromEitherEnd) {
  ByteBuffer* b = ByteBuffer::Create(0);
  ASSERT_EQ(b->Append("abcdef", 6), 6u);
  EXPECT_EQ(b->Insert("XY", 2, -2), 2u);
  EXPECT_EQ(Text(*b), "abcdXYef");
  EXPECT_EQ(b->Insert("!", 1, 9), 0u);  // beyond the size
  EXPECT_NE(b->Erase(2, -2), nullptr);  // the last bytes only shorten it
  EXPECT_EQ(Text(*b), "abcdXY");
  EXPECT_EQ(b->Erase(3, 4), nullptr);   // reaches past the end: nothing changes
  EXPECT_EQ(b->Erase(0, 1), nullptr);
  EXPECT_EQ(Text(*b), "abcdXY");
  EXPECT_EQ(b->Overwrite("zz", 2, -2), 2u);
  EXPECT_EQ(b->Overwrite("zz", 2, 5), 0u);
  EXPECT_EQ(Text(*b), "abcdzz");
  b->Shrink(10);
  EXPECT_EQ(b->Size(), 6u);
  b->Shrink(2);
  EXPECT_EQ(Text(*b), "abcd");
  std::uint32_t size = 0;
  std::uint8_t* data = ByteBuffer::Release(&size, b);
  EXPECT_EQ(size, 4u);
  std::free(data);
}

TEST(Condition, WaitUntilPastAnswersTimeOutAtOnce) {
  Condition cond;
  Mutex mutex;
  ASSERT_EQ(CondInit(&cond), 0);
  MutexInit(&mutex);
  MutexLock(&mutex);
  const WallTime now = WallClockNow();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CondWaitUntil(&cond, &mutex, TimeSpec{now.seconds - 1, 0}), kStackTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(CondWaitMs(&cond, &mutex, 30), kStackTimedOut);
  MutexUnlock(&mutex);
  EXPECT_EQ(CondDestroy(&cond), 0);
  MutexDestroy(&mutex);
}

TEST(Condition, EachSignalWakesOneWaiter) {
  Condition cond;
  Mutex mutex;
  CondInit(&cond);
  MutexInit(&mutex);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      MutexLock(&mutex);
      if (CondWaitMs(&cond, &mutex, 3000) == 0) ++woken;
      MutexUnlock(&mutex);
    });
  }
  for (;;) {
    MutexLock(&mutex);
    const bool all = cond.waiters == 3;
    MutexUnlock(&mutex);
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(CondDestroy(&cond), kStackBusy);
  CondSignal(&cond);
  CondSignal(&cond);
  // The two that were signalled wake well before the third one's wait ends,
  // however busy the machine; the third never does.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (woken.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(woken.load(), 2);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 2);
  EXPECT_EQ(CondDestroy(&cond), 0);
  MutexDestroy(&mutex);
}

DWORD ReturnSeven(void*) { return 7; }

TEST(Threads, JoinOfEndedThreadGivesItsExitCode) {
  ThreadId thread;
  ASSERT_EQ(ThreadCreate(&thread, nullptr, &ReturnSeven, nullptr), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ThreadProbe(thread.handle, nullptr, 18), 3);
  EXPECT_EQ(ThreadProbe(thread.handle, nullptr, 5), kStackInvalidArgument);
  DWORD code = 0;
  EXPECT_EQ(ThreadJoin(thread.handle, nullptr, &code), 0);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(MutexInit(nullptr), kStackInvalidArgument);
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_timers.Init(), 0);
    ASSERT_EQ(m_timers.Start(), 0);
  }
  void TearDown() override {
    m_timers.Stop();
    m_timers.Destroy();
  }
  static void Record(void* arg) {
    auto* self = static_cast<std::pair<TimerTest*, int>*>(arg);
    std::lock_guard<std::mutex> hold(self->first->m_lock);
    self->first->m_fired.push_back(self->second);
  }
  std::vector<int> Fired() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fired;
  }
  TimerProcessor m_timers;
  std::mutex m_lock;
  std::vector<int> m_fired;
};

TEST_F(TimerTest, EntriesFireByDeadlineAndEqualOnesInOrderAdded) {
  std::pair<TimerTest*, int> a{this, 1}, b{this, 2}, c{this, 3}, d{this, 4};
  TimerStamp s;
  m_timers.Add(120, &Record, &c, &s);
  TimerEntry* cancelled = m_timers.Add(60, &Record, &d, &s);
  m_timers.Add(40, &Record, &a, &s);
  m_timers.Add(40, &Record, &b, &s);
  EXPECT_EQ(m_timers.Cancel(cancelled, s), 1);  // the stamp of another entry
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Fired(), (std::vector<int>{1, 2, 4, 3}));
}

TEST_F(TimerTest, CancelledEntryNeverFires) {
  std::pair<TimerTest*, int> a{this, 1};
  TimerStamp s;
  TimerEntry* entry = m_timers.Add(50, &Record, &a, &s);
  EXPECT_EQ(m_timers.Cancel(entry, s), 0);
  EXPECT_EQ(m_timers.Cancel(entry, s), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_TRUE(Fired().empty());
}

// The thread keeps sleeping until a cancelled entry's deadline rather than
// being woken at every entry armed after it: one due sooner must still wake
// it, one due later is taken when it wakes.
TEST_F(TimerTest, EntriesArmedAfterACancelFireAtTheirOwnTime) {
  std::pair<TimerTest*, int> sooner{this, 1}, later{this, 2}, cancelled{this, 3};
  TimerStamp s;
  TimerEntry* entry = m_timers.Add(400, &Record, &cancelled, &s);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread sleeps until it
  ASSERT_EQ(m_timers.Cancel(entry, s), 0);
  const auto start = std::chrono::steady_clock::now();
  m_timers.Add(600, &Record, &later, &s);
  m_timers.Add(60, &Record, &sooner, &s);
  auto waitFor = [&](std::size_t count) {
    while (Fired().size() < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::chrono::steady_clock::now() - start;
  };
  EXPECT_LT(waitFor(1), std::chrono::milliseconds(300)) << "not woken for the sooner entry";
  EXPECT_EQ(Fired(), std::vector<int>{1});
  EXPECT_GE(waitFor(2), std::chrono::milliseconds(600));
  EXPECT_EQ(Fired(), (std::vector<int>{1, 2}));
}

class Handler : public timer_handler {
 public:
  explicit Handler(TimerProcessor* p) : timer_handler(p) {}
  std::atomic<int> fired{0};

 protected:
  void OnTimer() override { ++fired; }
};

TEST_F(TimerTest, HandlerArmsOnceAndCancelReportsWhetherItRemoved) {
  Handler h(&m_timers);
  EXPECT_TRUE(h.Arm(40));
  EXPECT_TRUE(h.Arm(1));  // already armed: unchanged
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(h.fired.load(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(h.fired.load(), 1);
  EXPECT_EQ(h.Cancel(), 1);
  EXPECT_TRUE(h.Arm(500));
  EXPECT_EQ(h.Cancel(), 0);
}

TEST(Sockets, WaitWithZeroPollsAndBudgetZeroNeverRunsOut) {
  std::uint16_t port = 0;
  const SOCKET s = SocketOpen("127.0.0.1", &port, true);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_NE(port, 0);
  EXPECT_EQ(WaitSocket(s, false, 0), WSAETIMEDOUT);
  EXPECT_EQ(WaitSocket(s, true, 0), 0);
  closesocket(s);
  DWORD start = 0;
  DWORD budget = 0;
  EXPECT_EQ(ElapsedBudget(&start, &budget), 0);
  budget = 5;
  start = GetTickCount() - 10;
  EXPECT_EQ(ElapsedBudget(&start, &budget), WSAETIMEDOUT);
  EXPECT_EQ(SocketOpen("300.1.1.1", nullptr, false), INVALID_SOCKET);
  char dotted[16];
  EXPECT_EQ(ResolveHost("127.0.0.1", dotted), 0);
  EXPECT_STREQ(dotted, "127.0.0.1");
}

// A client socket is bound at once only to a local address asked for;
// otherwise connecting binds it, to the port the server then sees.
TEST(Sockets, ClientSocketIsBoundAtOnceOnlyToAnAddressAskedFor) {
  struct Case {
    const char* localAddress;
    bool boundAtOnce;
  };
  std::uint16_t serverPort = 0;
  const SOCKET server = SocketOpen("127.0.0.1", &serverPort, false);
  ASSERT_NE(server, INVALID_SOCKET);
  ASSERT_EQ(listen(server, 4), 0);
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"127.0.0.1", true}}) {
    SCOPED_TRACE(c.localAddress != nullptr ? c.localAddress : "(none)");
    const SOCKET client = SocketOpenClient(c.localAddress);
    ASSERT_NE(client, INVALID_SOCKET);
    EXPECT_EQ(SocketLocalPort(client) != 0, c.boundAtOnce);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(serverPort);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const SOCKET accepted = accept(server, reinterpret_cast<sockaddr*>(&peer), &length);
    ASSERT_NE(accepted, INVALID_SOCKET);
    EXPECT_EQ(SocketLocalPort(client), ntohs(peer.sin_port));
    closesocket(accepted);
    closesocket(client);
  }
  closesocket(server);
  EXPECT_EQ(SocketOpenClient("300.1.1.1"), INVALID_SOCKET);
}

}  // namespace
