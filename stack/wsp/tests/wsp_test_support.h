// Shared helpers of the WSP tests: a ByteBuffer owned by the test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stack/sys/byte_buffer.h"

struct BufferDeleter {
  void operator()(ByteBuffer* buffer) const { ByteBuffer::Release(nullptr, buffer); }
};
using BufferPtr = std::unique_ptr<ByteBuffer, BufferDeleter>;

inline BufferPtr NewBuffer() { return BufferPtr(ByteBuffer::Create(4096)); }

inline std::vector<uint8_t> BytesOf(const ByteBuffer& buffer) {
  const uint8_t* data = buffer.Data();
  return std::vector<uint8_t>(data, data + buffer.Size());
}

inline std::string TextOf(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}
