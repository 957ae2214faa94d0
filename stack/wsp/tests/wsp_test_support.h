// Shared helpers of the WSP tests: byte strings, and a ByteBuffer owned by the test.
#pragma once

#include <cstdint>
#include <initializer_list>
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

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The text with its terminating 0, as WSP writes text values.
inline Bytes Text(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
