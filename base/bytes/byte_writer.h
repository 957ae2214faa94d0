// Writes binary formats into a span of bytes that the caller owns. A value
// that does not fit is not written at all and the write answers false, so a
// writer never touches memory outside its span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/bytes/byte_reader.h"

class ByteWriter {
 public:
  // Enough room for the uintvar of any 64-bit value.
  static constexpr std::size_t kMaxUintvarOctets = 10;

  explicit ByteWriter(std::span<std::uint8_t> room) : m_room(room) {}

  std::size_t Written() const { return m_at; }
  std::size_t Room() const { return m_room.size() - m_at; }
  ByteSpan Result() const { return ByteSpan(m_room.data(), m_at); }

  bool Byte(std::uint8_t value) { return Bytes(ByteSpan(&value, 1)); }
  // Big-endian.
  bool Uint16(std::uint16_t value) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Bytes(b);
  }
  bool Uint32(std::uint32_t value) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Bytes(b);
  }
  // The uintvar of minimal length (0 is the one octet 0x00); false when it
  // would take more than `maxOctets` octets, the width its readers accept.
  bool Uintvar(std::uint64_t value, std::size_t maxOctets) {
    const std::size_t n = UintvarSize(value);
    if (n > maxOctets) return false;
    std::uint8_t b[kMaxUintvarOctets];
    for (std::size_t i = n; i-- > 0; value >>= 7) {
      b[i] = static_cast<std::uint8_t>((value & 0x7F) | (i + 1 < n ? 0x80 : 0));
    }
    return Bytes(ByteSpan(b, n));
  }
  bool Bytes(ByteSpan bytes) {
    if (bytes.size() > Room()) return false;
    if (!bytes.empty()) std::memcpy(m_room.data() + m_at, bytes.data(), bytes.size());
    m_at += bytes.size();
    return true;
  }

  // Octets the uintvar of `value` takes (1 to 10).
  static constexpr std::size_t UintvarSize(std::uint64_t value) {
    std::size_t n = 1;
    for (value >>= 7; value != 0; value >>= 7) ++n;
    return n;
  }

 private:
  std::span<std::uint8_t> m_room;
  std::size_t m_at = 0;
};
