// Work the program does away from its UI thread's messages (a page load on
// the loader thread, a connection report still to come), counted so that a
// headless input script's `settle` step can wait until it has ended.
#pragma once

namespace platform {

// Starts and ends one piece of busy work, on any thread; pieces may
// overlap. End a piece only after its result has been posted to the UI
// thread (or handled there), so that no moment in between looks idle.
// An EndBusy without a piece running does nothing.
void BeginBusy();
void EndBusy();
// Whether any piece runs while no modal dialog waits for the user. Inside
// the platform layer, read under WaitLock() to agree with the queues' state
// at that moment.
bool IsBusy();

// A modal dialog's run: the program waits for the user's answer, whatever
// work it has begun besides, so it is not busy until the dialog ends.
// Dialogs may nest.
class UserTurn {
 public:
  UserTurn();
  ~UserTurn();
  UserTurn(const UserTurn&) = delete;
  UserTurn& operator=(const UserTurn&) = delete;
};

// A piece of busy work for the life of a scope.
class BusyScope {
 public:
  BusyScope() { BeginBusy(); }
  ~BusyScope() { EndBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace platform
