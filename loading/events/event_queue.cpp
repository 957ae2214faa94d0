/*
 * Keeps owned events in a deque under one mutex, adding at the back and taking from the front, so
 * they leave in posting order. The posting calls build an event with a non-throwing new and pass
 * it to Append while they hold the lock.
 */
#include "loading/events/event_queue.h"

EventQueue::EventQueue() { MutexInit(&mutex_); }

EventQueue::~EventQueue() {
  Clear();
  MutexDestroy(&mutex_);
}

// A failed push_back leaves the event with the caller, which lets PostObject take its object back
// out.
bool EventQueue::Append(std::unique_ptr<LoaderEvent>& event) {
  try {
    events_.push_back(std::move(event));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool EventQueue::Post(std::int32_t code, const void* bytes, std::uint32_t length) {
  return Post(code, EventBytes(bytes, length));
}

bool EventQueue::Post(std::int32_t code, const EventBytes& bytes) {
  ScopedLock lock(&mutex_);
  std::unique_ptr<LoaderEvent> event(new (std::nothrow) DataEvent(code, bytes));
  return event && Append(event);
}

bool EventQueue::PostText(std::int32_t code, std::intptr_t value, const char* text,
                          const void* bytes, std::uint32_t length) {
  ScopedLock lock(&mutex_);
  std::unique_ptr<LoaderEvent> event(new (std::nothrow) TextEvent(code, value, text, bytes, length));
  return event && Append(event);
}

std::unique_ptr<LoaderEvent> EventQueue::Pop() {
  ScopedLock lock(&mutex_);
  if (events_.empty()) return nullptr;
  std::unique_ptr<LoaderEvent> event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void EventQueue::Clear() {
  ScopedLock lock(&mutex_);
  while (!events_.empty()) {
    std::unique_ptr<LoaderEvent> event = std::move(events_.front());
    events_.pop_front();
  }
}

// The answer can be outdated once the lock is released, so a consumer still has to check Pop for
// null.
bool EventQueue::Empty() {
  ScopedLock lock(&mutex_);
  return events_.empty();
}
