#include "stack/sys/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <utility>

std::uint32_t ByteBuffer::CapacityFor(std::uint32_t needed) {
  std::uint64_t capacity = (static_cast<std::uint64_t>(needed) / 4096 + 1) * 4096;
  if (capacity - needed > 1024) capacity += 4096;
  if (needed == 0) capacity = 4096;
  return capacity > 0xFFFFF000ULL ? 0 : static_cast<std::uint32_t>(capacity);
}

ByteBuffer* ByteBuffer::Create(std::uint32_t capacityHint) {
  const std::uint32_t capacity = CapacityFor(capacityHint);
  if (capacity == 0) return nullptr;
  auto* buffer = new (std::nothrow) ByteBuffer();
  if (buffer == nullptr) return nullptr;
  buffer->m_data = static_cast<std::uint8_t*>(std::malloc(capacity));
  if (buffer->m_data == nullptr) {
    delete buffer;
    return nullptr;
  }
  buffer->m_capacity = capacity;
  return buffer;
}

std::uint8_t* ByteBuffer::Release(std::uint32_t* size, ByteBuffer* buffer) {
  if (buffer == nullptr) return nullptr;
  if (size == nullptr) {
    delete buffer;
    return nullptr;
  }
  std::uint8_t* data = std::exchange(buffer->m_data, nullptr);
  *size = buffer->m_size;
  delete buffer;
  return data;
}

ByteBuffer::~ByteBuffer() { std::free(m_data); }

bool ByteBuffer::Reserve(std::uint32_t extra) {
  const std::uint64_t needed = static_cast<std::uint64_t>(m_size) + extra;
  if (needed <= m_capacity) return true;
  if (needed > 0xFFFFE000ULL) return false;
  // A body read in pieces grows by half of what it holds at least: growing
  // by a few pages at a time copies the whole body again at each step.
  const std::uint64_t grown = static_cast<std::uint64_t>(m_capacity) + m_capacity / 2;
  const std::uint32_t capacity =
      CapacityFor(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max(needed, grown), 0xFFFFE000ULL)));
  if (capacity == 0) return false;
  auto* data = static_cast<std::uint8_t*>(std::realloc(m_data, capacity));
  if (data == nullptr) return false;
  m_data = data;
  m_capacity = capacity;
  return true;
}

std::uint32_t ByteBuffer::Append(const void* data, std::uint32_t length) {
  if (length == 0 || !Reserve(length)) return 0;
  std::memcpy(m_data + m_size, data, length);
  m_size += length;
  return length;
}

int ByteBuffer::AppendByte(std::uint8_t byte) { return Append(&byte, 1) == 1 ? 1 : 0; }

std::uint8_t* ByteBuffer::AppendSpace(std::uint32_t length) {
  if (!Reserve(length)) return nullptr;
  std::uint8_t* start = m_data + m_size;
  m_size += length;
  return start;
}

std::int64_t ByteBuffer::Resolve(std::int32_t position) const {
  const std::int64_t at = position < 0 ? static_cast<std::int64_t>(m_size) + position : position;
  return (at < 0 || at > m_size) ? -1 : at;
}

std::uint32_t ByteBuffer::Insert(const void* data, std::uint32_t length, std::int32_t position) {
  const std::int64_t at = Resolve(position);
  if (at < 0 || length == 0 || !Reserve(length)) return 0;
  std::memmove(m_data + at + length, m_data + at, m_size - at);
  std::memcpy(m_data + at, data, length);
  m_size += length;
  return length;
}

std::uint8_t* ByteBuffer::Erase(std::uint32_t count, std::int32_t position) {
  const std::int64_t at = Resolve(position);
  if (count == 0 || at < 0 || at + count > m_size) return nullptr;
  std::memmove(m_data + at, m_data + at + count, m_size - at - count);
  m_size -= count;
  return m_data + at;
}

std::uint32_t ByteBuffer::Overwrite(const void* data, std::uint32_t length, std::int32_t position) {
  const std::int64_t at = Resolve(position);
  if (at < 0 || length == 0 || at + length > m_size) return 0;
  std::memcpy(m_data + at, data, length);
  return length;
}

void ByteBuffer::Shrink(std::uint32_t count) {
  if (m_size >= count) m_size -= count;
}

void ByteBuffer::Swap(ByteBuffer& other) {
  std::swap(m_data, other.m_data);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_size, other.m_size);
}

std::uint8_t* ByteBuffer::Data(std::uint32_t* size) const {
  if (size != nullptr) *size = m_size;
  return m_data;
}
