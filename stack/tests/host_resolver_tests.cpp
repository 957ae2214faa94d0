// Host name look-ups off the worker thread: a slow name holds up no other.
#include <gtest/gtest.h>

#include <sys/select.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "stack/whttp/host_resolver.h"
#include "stack/whttp/wake_pair.h"

namespace {

// "slow." names take two seconds, as a name server that does not answer may.
int ScriptedLookup(const char* name, char* dotted) {
  if (std::strncmp(name, "slow.", 5) == 0) std::this_thread::sleep_for(std::chrono::seconds(2));
  if (std::strstr(name, "missing") != nullptr) return 11001;
  std::strcpy(dotted, "10.1.2.3");
  return 0;
}

bool WaitWake(SOCKET socket, int timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket, &readable);
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (select(socket + 1, &readable, nullptr, nullptr, &wait) <= 0) return false;
  char byte;
  return recv(socket, &byte, 1, 0) == 1;
}

TEST(HostResolver, SlowNameHoldsUpNoOther) {
  WakePair wake;
  ASSERT_EQ(MakeWakePair(&wake), 0);
  {
    HostResolver resolver(wake.send, &ScriptedLookup);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(resolver.Start(1, "slow.example"));
    ASSERT_TRUE(resolver.Start(2, "fast.example"));
    ASSERT_TRUE(resolver.Start(3, "fast.missing"));
    std::vector<HostResolver::Answer> answers;
    while (answers.size() < 2 && WaitWake(wake.wait, 1000)) {
      for (const auto& answer : resolver.Take()) answers.push_back(answer);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers) {
      EXPECT_NE(answer.id, 1);
      EXPECT_EQ(answer.error, answer.id == 3 ? 11001 : 0);
      if (answer.id == 2) {
        EXPECT_STREQ(answer.address, "10.1.2.3");
      }
    }
    // The slow one comes too, later. Each answer wakes once, and one wake may
    // have found both fast answers, so a wake can come with nothing to take.
    std::vector<HostResolver::Answer> late;
    while (late.empty() && WaitWake(wake.wait, 4000)) {
      for (const auto& answer : resolver.Take()) late.push_back(answer);
    }
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].id, 1);
    while (WaitWake(wake.wait, 0)) {
    }
    // A look-up still running when the resolver closes is dropped and wakes no one.
    ASSERT_TRUE(resolver.Start(4, "slow.again"));
  }
  EXPECT_FALSE(WaitWake(wake.wait, 2500));
  CloseWakePair(&wake);
}

}  // namespace
