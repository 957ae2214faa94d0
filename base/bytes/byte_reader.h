// Reads binary formats from a span of bytes. Every read either takes a whole
// value from inside the span or answers "no value" and leaves the position
// where it was: a reader never looks outside its span, and every caller must
// say what truncated input means to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

using ByteSpan = std::span<const std::uint8_t>;

class ByteReader {
 public:
  // A uintvar (mb_u_int) of any number of octets; the value is kept modulo 2^64.
  static constexpr std::size_t kAnyWidth = SIZE_MAX;

  ByteReader() = default;
  explicit ByteReader(ByteSpan bytes) : m_bytes(bytes) {}
  ByteReader(const std::uint8_t* data, std::size_t size) : m_bytes(data, data != nullptr ? size : 0) {}

  std::size_t Position() const { return m_at; }
  std::size_t Remaining() const { return m_bytes.size() - m_at; }
  bool AtEnd() const { return m_at == m_bytes.size(); }
  // What is left, without taking it.
  ByteSpan Rest() const { return m_bytes.subspan(m_at); }

  std::optional<std::uint8_t> Peek() const {
    if (AtEnd()) return std::nullopt;
    return m_bytes[m_at];
  }
  std::optional<std::uint8_t> Byte() {
    if (AtEnd()) return std::nullopt;
    return m_bytes[m_at++];
  }
  // Big-endian.
  std::optional<std::uint16_t> Uint16() {
    const auto b = Bytes(2);
    if (!b) return std::nullopt;
    return static_cast<std::uint16_t>(((*b)[0] << 8) | (*b)[1]);
  }
  std::optional<std::uint32_t> Uint32() {
    const auto b = Bytes(4);
    if (!b) return std::nullopt;
    return (std::uint32_t{(*b)[0]} << 24) | (std::uint32_t{(*b)[1]} << 16) | (std::uint32_t{(*b)[2]} << 8) |
           (*b)[3];
  }
  // A uintvar (WSP) or mb_u_int (WBXML, WMLScript): 7 bits an octet, most
  // significant group first, the top bit set on every octet but the last. No
  // value when the data ends inside it or it would take more than
  // `maxOctets` octets.
  std::optional<std::uint64_t> Uintvar(std::size_t maxOctets) {
    std::uint64_t value = 0;
    for (std::size_t at = m_at, n = 0; at < m_bytes.size() && n < maxOctets; ++n) {
      const std::uint8_t octet = m_bytes[at++];
      value = (value << 7) | (octet & 0x7F);
      if ((octet & 0x80) == 0) {
        m_at = at;
        return value;
      }
    }
    return std::nullopt;
  }
  // The next `n` bytes.
  std::optional<ByteSpan> Bytes(std::uint64_t n) {
    if (n > Remaining()) return std::nullopt;
    const ByteSpan taken = m_bytes.subspan(m_at, static_cast<std::size_t>(n));
    m_at += taken.size();
    return taken;
  }
  // The bytes up to `terminator`, which is taken too but not handed back.
  std::optional<ByteSpan> UpTo(std::uint8_t terminator) {
    for (std::size_t at = m_at; at < m_bytes.size(); ++at) {
      if (m_bytes[at] == terminator) {
        const ByteSpan taken = m_bytes.subspan(m_at, at - m_at);
        m_at = at + 1;
        return taken;
      }
    }
    return std::nullopt;
  }
  // Everything that is left.
  ByteSpan TakeRest() {
    const ByteSpan taken = Rest();
    m_at = m_bytes.size();
    return taken;
  }
  bool Skip(std::uint64_t n) { return Bytes(n).has_value(); }

 private:
  ByteSpan m_bytes;
  std::size_t m_at = 0;
};
