/*
 * Copies bytes into shared storage for events; null or zero-length input leaves the block empty.
 */
#include "loading/events/loader_event.h"

#include <cstring>
#include <new>

EventBytes::EventBytes(const void* bytes, std::uint32_t length) {
  if (bytes == nullptr || length == 0) return;
  try {
    std::shared_ptr<std::uint8_t[]> block = std::make_shared_for_overwrite<std::uint8_t[]>(length);
    std::memcpy(block.get(), bytes, length);
    block_ = std::move(block);
    // Set last, so a failed allocation leaves the length zero.
    length_ = length;
  } catch (const std::bad_alloc&) {
  }
}
