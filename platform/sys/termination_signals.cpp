#include "platform/sys/termination_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace platform {
namespace {

sigset_t TerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

}  // namespace

void HoldTerminationSignals() {
  const sigset_t signals = TerminationSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WatchTerminationSignals(std::function<void()> request) {
  // Held in every thread, the signals wait for this one's sigwait: no
  // handler runs at an arbitrary point of another thread.
  std::thread([request = std::move(request)] {
    const sigset_t signals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    for (;;) {
      int taken = 0;
      if (sigwait(&signals, &taken) == 0) request();
    }
  }).detach();
}

}  // namespace platform
