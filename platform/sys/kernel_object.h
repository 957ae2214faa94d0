// Inside the platform layer: the handle table and the one place where every
// wait sleeps. Not for use outside platform/.
#pragma once

#include <functional>
#include <mutex>
#include <memory>

#include "platform/sys/win_types.h"

namespace platform {

// Base of everything a HANDLE can name (threads, events, mutexes, files,
// find handles, registry keys, windows, GDI objects ...).
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Waitable objects answer whether a wait on them would pass now; the
  // others are never signalled.
  virtual bool IsSignaled(DWORD threadId) const { (void)threadId; return false; }
  // Called (under the wait lock) when a wait on this object passes: an
  // auto-reset event resets, a mutex takes its owner.
  virtual void OnWaitSatisfied(DWORD threadId) { (void)threadId; }
};

// Handles are an index with a generation count: a closed handle's value is
// never answered again, so a stale handle is refused, not dereferenced.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Forgets the handle; the object lives on while someone still holds it.
bool ReleaseHandle(HANDLE handle);

// Every state change that a waiter may be waiting for (an event set, a
// thread ended, a message posted to a queue) must happen under this lock and
// be followed by NotifyWaiters().
std::mutex& WaitLock();
void NotifyWaiters();

// The common wait: for one or all of the handles to be signalled, or for
// `ready` (checked under WaitLock) to answer true, within `milliseconds`.
// Answers WAIT_OBJECT_0 + i, WAIT_OBJECT_0 + count when `ready` passed,
// WAIT_TIMEOUT, or WAIT_FAILED for a bad handle.
DWORD WaitForObjectsOr(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                       const std::function<bool()>& ready);

}  // namespace platform
