// The queue of loader events from any thread to the UI thread. Posting
// never waits for the UI; the poster wakes the UI separately, so the
// consumer drains the queue on every wake and accepts an empty one.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <new>

#include "loading/events/loader_event.h"
#include "stack/sys/threads.h"

class EventQueue {
 public:
  EventQueue();
  // Destroys the events still queued.
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Each answers whether the event was queued; when it could not be
  // allocated nothing is queued.
  bool Post(std::int32_t code, const void* bytes = nullptr, std::uint32_t length = 0);
  // A data event sharing `bytes`.
  bool Post(std::int32_t code, const EventBytes& bytes);
  bool PostText(std::int32_t code, std::intptr_t value, const char* text, const void* bytes,
                std::uint32_t length);
  // Takes the object over (leaving `object` empty) only when the event was
  // queued; otherwise it stays with the caller.
  template <typename T>
  bool PostObject(std::int32_t code, std::unique_ptr<T>& object) {
    ScopedLock lock(&mutex_);
    // The allocation comes before the argument is built, so a failed one
    // leaves `object` untouched.
    std::unique_ptr<LoaderEvent> event(new (std::nothrow) ObjectEvent(code, std::move(object)));
    if (!event) return false;
    if (Append(event)) return true;
    // Not queued: hand the object back.
    object = static_cast<ObjectEvent&>(*event).Take<T>();
    return false;
  }

  // The oldest event, or null when the queue is empty. The caller owns it.
  std::unique_ptr<LoaderEvent> Pop();
  // Destroys every queued event, oldest first.
  void Clear();
  // Whether no event waits.
  bool Empty();

 private:
  // Appends under the lock the caller holds; false when the sequence cannot grow.
  bool Append(std::unique_ptr<LoaderEvent>& event);

  Mutex mutex_{};
  std::deque<std::unique_ptr<LoaderEvent>> events_;
};
