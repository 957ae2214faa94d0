#include "platform/sys/termination_signals.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/sys/save_guard.h"

namespace platform {
namespace {

sigset_t TerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// The code of the program's own end, once it has begun; -1 before.
std::atomic<int> g_orderlyCode{-1};

timespec Until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
}

[[noreturn]] void EndOverdue(int signal, std::chrono::seconds grace) {
  int code = g_orderlyCode.load();
  if (code < 0) {
    code = 128 + signal;
    std::fprintf(stderr, "%s: still busy %lld s after %s: ended without saving what changed since the last save\n",
                 program_invocation_short_name, static_cast<long long>(grace.count()),
                 signal == SIGINT ? "SIGINT" : "SIGTERM");
  }
  EndBetweenSaves(code);
}

}  // namespace

void HoldTerminationSignals() {
  const sigset_t signals = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WatchTerminationSignals(std::function<void()> request, std::chrono::seconds grace) {
  // Held in every thread, the signals wait for this one's sigwait: no
  // handler runs at an arbitrary point of another thread.
  std::thread([request = std::move(request), grace] {
    const sigset_t signals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int first = 0;
    while (sigwait(&signals, &first) != 0) {
    }
    request();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
      const timespec left = Until(deadline);
      if (sigtimedwait(&signals, nullptr, &left) > 0) {
        request();
      } else if (errno == EAGAIN) {
        EndOverdue(first, grace);
      }
    }
  }).detach();
}

void EndingInOrder(int code) { g_orderlyCode.store(code); }

}  // namespace platform
