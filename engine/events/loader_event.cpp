#include "engine/events/loader_event.h"

#include <cstring>

EventBytes::EventBytes(const void* bytes, std::uint32_t length) : block_(length, length) {
  if (bytes != nullptr && length > 0 && block_.Capacity() >= length) {
    std::memcpy(block_.Data(), bytes, length);
    length_ = length;
  }
}
