#include "stack/whttp/chunked.h"

#include <cstring>

#include "stack/sys/byte_buffer.h"

namespace {

int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps the undecoded rest, from `from` on, right after the decoded part.
int KeepRest(std::uint32_t decodePos, std::uint32_t from, ByteBuffer& data) {
  std::uint32_t size = 0;
  std::uint8_t* bytes = data.Data(&size);
  const std::uint32_t rest = size - from;
  if (from != decodePos) std::memmove(bytes + decodePos, bytes + from, rest);
  data.Shrink(size - (decodePos + rest));
  return 1;
}

}  // namespace

int DecodeChunks(std::int64_t* decodePos, ByteBuffer& data) {
  std::uint32_t size = 0;
  std::uint8_t* bytes = data.Data(&size);
  // Decoded bytes stay inside the buffer, whose size has 32 bits.
  std::uint32_t decoded = static_cast<std::uint32_t>(*decodePos);
  std::uint32_t at = decoded;
  for (;;) {
    const std::uint32_t lineStart = at;
    while (at < size && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    std::uint64_t chunk = 0;
    int digits = 0;
    while (at < size && HexValue(bytes[at]) >= 0) {
      chunk = chunk * 16 + static_cast<std::uint64_t>(HexValue(bytes[at]));
      if (chunk > 0x7FFFFFFF) return -1;
      ++digits;
      ++at;
    }
    while (at < size && bytes[at] == ' ') ++at;
    if (at >= size) return KeepRest(decoded, lineStart, data);  // the size line is cut off
    if (digits == 0 || (bytes[at] != '\r' && bytes[at] != ';')) return -1;
    // The chunk data begins after the CR LF that ends the size line.
    const void* lf = std::memchr(bytes + at, '\n', size - at);
    if (lf == nullptr) return KeepRest(decoded, lineStart, data);
    const std::uint32_t dataStart = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
    if (chunk == 0) {
      data.Shrink(size - decoded);
      return 0;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(dataStart) + chunk;
    // The whole chunk, its CR LF and at least one more byte must be here.
    if (end + 2 >= size) return KeepRest(decoded, lineStart, data);
    std::memmove(bytes + decoded, bytes + dataStart, chunk);
    decoded += static_cast<std::uint32_t>(chunk);
    *decodePos = decoded;
    at = static_cast<std::uint32_t>(end);
  }
}
