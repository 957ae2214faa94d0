#include "platform/sys/save_guard.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

struct Saves {
  std::mutex lock;
  std::condition_variable changed;
  int running = 0;
  bool ending = false;
};

// Never destroyed: an end may be forced while the program's statics go.
Saves& TheSaves() {
  static auto* saves = new Saves;
  return *saves;
}

// Saves this thread holds: only the outermost one counts, so that a save
// inside another never waits for an end that waits for it.
thread_local int t_held = 0;

}  // namespace

SaveGuard::SaveGuard() {
  if (t_held++ > 0) return;
  Saves& saves = TheSaves();
  std::unique_lock lock(saves.lock);
  saves.changed.wait(lock, [&saves] { return !saves.ending; });
  ++saves.running;
}

SaveGuard::~SaveGuard() {
  if (--t_held > 0) return;
  Saves& saves = TheSaves();
  std::lock_guard lock(saves.lock);
  --saves.running;
  saves.changed.notify_all();
}

void EndBetweenSaves(int code) {
  Saves& saves = TheSaves();
  std::unique_lock lock(saves.lock);
  saves.ending = true;
  saves.changed.wait(lock, [&saves] { return saves.running == 0; });
  _exit(code);
}

}  // namespace platform
