#include "loading/page_loader/response_body.h"

#include <utility>

ResponseBody::Scope::Scope(ResponseBody& current, const void* body, std::uint32_t length, const EventBytes* held)
    : current_(current), outer_(std::move(current)) {
  current_.body_ = body;
  current_.length_ = length;
  current_.copy_.reset();
  if (held != nullptr && held->Length() == length && held->Data() == body) current_.copy_ = *held;
}

ResponseBody::Scope::~Scope() { current_ = std::move(outer_); }

EventBytes ResponseBody::Copy(const void* bytes, std::uint32_t length) {
  // The body stays where it is while its response is handled, so the same
  // address and length are the same bytes.
  if (bytes == nullptr || bytes != body_ || length != length_) return EventBytes(bytes, length);
  if (!copy_) copy_.emplace(bytes, length);
  return *copy_;
}
