// A growable byte buffer. Every operation that needs memory answers failure
// and leaves the buffer as it was when it cannot get it.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteBuffer {
 public:
  // The capacity for a needed size: the next multiple of 4096 above it, plus
  // another 4096 when that leaves more than 1024 bytes spare.
  static std::uint32_t CapacityFor(std::uint32_t needed);

  // A new empty buffer; null when memory is exhausted.
  static ByteBuffer* Create(std::uint32_t capacityHint);
  // Without `size` frees data and record; otherwise frees only the record and
  // hands the data (to be released with std::free) and its size to the caller.
  static std::uint8_t* Release(std::uint32_t* size, ByteBuffer* buffer);

  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  bool Reserve(std::uint32_t extra);
  std::uint32_t Append(const void* data, std::uint32_t length);
  int AppendByte(std::uint8_t byte);
  std::uint8_t* AppendSpace(std::uint32_t length);
  std::uint32_t Insert(const void* data, std::uint32_t length, std::int32_t position);
  std::uint8_t* Erase(std::uint32_t count, std::int32_t position);
  std::uint32_t Overwrite(const void* data, std::uint32_t length, std::int32_t position);
  void Shrink(std::uint32_t count);
  void Clear() { m_size = 0; }
  void Swap(ByteBuffer& other);
  std::uint8_t* Data(std::uint32_t* size = nullptr) const;
  std::uint32_t Size() const { return m_size; }
  std::uint32_t Capacity() const { return m_capacity; }

 private:
  ByteBuffer() = default;
  // A position counted from the end when negative; -1 when out of range.
  std::int64_t Resolve(std::int32_t position) const;

  std::uint8_t* m_data = nullptr;
  std::uint32_t m_capacity = 0;
  std::uint32_t m_size = 0;
};
