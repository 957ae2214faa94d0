// The body of the response being handled, copied once when first asked
// for: the response facts (event 8) and the page's source (event 2) then
// hold one block between them, where each used to take a copy of its own.
// A body that already sits in a block of its own (a file read for showing)
// is not copied at all. Any other bytes are copied afresh.
#pragma once

#include <cstdint>
#include <optional>

#include "loading/events/loader_event.h"

class ResponseBody {
 public:
  class Scope;

  // A copy of the bytes: the shared copy when they are the current body.
  EventBytes Copy(const void* bytes, std::uint32_t length);

 private:
  const void* body_ = nullptr;
  std::uint32_t length_ = 0;
  std::optional<EventBytes> copy_;
};

// Makes `body` the current response's for its lifetime; handling a response
// may start another (a dialog runs the message loop), so the one before
// comes back after.
class ResponseBody::Scope {
 public:
  // `held`, when not null, is a block holding the body itself, handed on
  // instead of a copy.
  Scope(ResponseBody& current, const void* body, std::uint32_t length, const EventBytes* held = nullptr);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  ResponseBody& current_;
  ResponseBody outer_;
};
