// The process-wide handle table and the common wait.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/sys/kernel_object.h"
#include "platform/sys/threads.h"

namespace platform {
namespace {

// A handle is generation, index and a clear bit 0: callers of
// SetForegroundWindow may set that bit, and it must not name another handle.
constexpr std::uintptr_t kIndexBits = 20;
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;
constexpr std::uintptr_t kGenerationShift = kIndexBits + 1;
constexpr std::uintptr_t kGenerationMask = 0x3FF;  // keeps bit 31 clear: no clash with predefined keys

struct Slot {
  std::shared_ptr<KernelObject> object;
  std::uintptr_t generation = 1;
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots{1};  // slot 0 is never used, so no handle is 0
  std::vector<std::size_t> free;
};

Table& TheTable() {
  static Table* table = new Table;  // lives until exit: handles may be closed from static destructors
  return *table;
}

std::condition_variable& WaitCondition() {
  static auto* cv = new std::condition_variable;
  return *cv;
}

bool Decode(HANDLE handle, std::size_t& index, std::uintptr_t& generation) {
  auto value = reinterpret_cast<std::uintptr_t>(handle);
  index = (value >> 1) & kIndexMask;
  generation = value >> kGenerationShift;
  return (value & 1) == 0 && index != 0 && generation != 0 && generation <= kGenerationMask;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  Table& t = TheTable();
  std::lock_guard guard(t.lock);
  std::size_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    if (t.slots.size() > kIndexMask) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    index = t.slots.size();
    t.slots.emplace_back();
  }
  Slot& slot = t.slots[index];
  slot.object = std::move(object);
  return reinterpret_cast<HANDLE>((slot.generation << kGenerationShift) | (index << 1));
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  std::size_t index;
  std::uintptr_t generation;
  if (!Decode(handle, index, generation)) return nullptr;
  Table& t = TheTable();
  std::lock_guard guard(t.lock);
  if (index >= t.slots.size() || t.slots[index].generation != generation) return nullptr;
  return t.slots[index].object;
}

bool ReleaseHandle(HANDLE handle) {
  std::size_t index;
  std::uintptr_t generation;
  if (!Decode(handle, index, generation)) return false;
  std::shared_ptr<KernelObject> dropped;  // destroyed outside the table lock
  Table& t = TheTable();
  {
    std::lock_guard guard(t.lock);
    if (index >= t.slots.size()) return false;
    Slot& slot = t.slots[index];
    if (slot.generation != generation || !slot.object) return false;
    dropped = std::move(slot.object);
    slot.generation = slot.generation == kGenerationMask ? 1 : slot.generation + 1;
    t.free.push_back(index);
  }
  return true;
}

std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

DWORD WaitForObjectsOr(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                       const std::function<bool()>& ready) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookupHandle(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  const DWORD self = GetCurrentThreadId();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lock(WaitLock());
  for (;;) {
    if (waitAll && count > 0) {
      bool all = true;
      for (auto& object : objects) all = all && object->IsSignaled(self);
      if (all) {
        for (auto& object : objects) object->OnWaitSatisfied(self);
        return WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->IsSignaled(self)) {
          objects[i]->OnWaitSatisfied(self);
          return WAIT_OBJECT_0 + i;
        }
      }
    }
    if (ready && ready()) return WAIT_OBJECT_0 + count;
    if (milliseconds == 0) return WAIT_TIMEOUT;
    if (milliseconds == INFINITE) {
      WaitCondition().wait(lock);
    } else if (WaitCondition().wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last look: the state may have changed just as the time ran out.
      milliseconds = 0;
    }
  }
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
  if (platform::ReleaseHandle(handle)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
