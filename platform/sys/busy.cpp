// The busy count changes under the wait lock, like every state a waiter
// may look at.
#include "platform/sys/busy.h"

#include <atomic>

#include "platform/sys/kernel_object.h"

namespace platform {
namespace {

std::atomic<unsigned> pieces{0};
std::atomic<unsigned> userTurns{0};

// Changed under the wait lock, and waiters are told, as the busy count is.
void CountUserTurn(bool begins) {
  {
    std::lock_guard lock(WaitLock());
    if (begins) {
      ++userTurns;
    } else {
      --userTurns;
    }
  }
  NotifyWaiters();
}

}  // namespace

void BeginBusy() {
  {
    std::lock_guard lock(WaitLock());
    ++pieces;
  }
  NotifyWaiters();
}

void EndBusy() {
  {
    std::lock_guard lock(WaitLock());
    if (pieces.load() == 0) return;
    --pieces;
  }
  NotifyWaiters();
}

bool IsBusy() { return pieces.load() != 0 && userTurns.load() == 0; }

UserTurn::UserTurn() { CountUserTurn(true); }

UserTurn::~UserTurn() { CountUserTurn(false); }

}  // namespace platform
