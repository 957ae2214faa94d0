// The stack's byte string for WTP and WSP PDUs: bounds-checked big-endian and
// uintvar readers, and writers that grow the storage when a PDU outgrows its
// estimate. Reading and writing go through ByteReader and ByteWriter; a
// uintvar takes at most kUintvarOctets octets both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "stack/core/pdu_layout.h"

class octets {
 public:
  // n zero bytes (all valid).
  explicit octets(size_t n = 0);
  // A copy of n given bytes.
  octets(const void* data, size_t n);
  // A copy of the next n bytes of `source` (fewer when fewer remain); advances
  // its cursor past them.
  octets(octets& source, size_t n);
  // A copy of everything from the cursor of `source` to its end; moves its
  // cursor to the end.
  static octets Rest(octets& source);

  octets(const octets& other);
  octets& operator=(const octets& other);
  octets(octets&& other) noexcept;
  octets& operator=(octets&& other) noexcept;
  virtual ~octets();

  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  size_t Remaining() const { return size_ - cursor_; }
  size_t Cursor() const { return cursor_; }
  const uint8_t* Data() const { return data_.get(); }
  uint8_t* Data() { return data_.get(); }
  ByteSpan Bytes() const { return ByteSpan(data_.get(), size_); }
  // Moves the cursor; false (and no move) past the valid bytes.
  bool Seek(size_t position);
  bool Skip(size_t n);

  bool GetByte(uint8_t* value);
  bool GetUint16(uint16_t* value);
  bool GetUint32(uint32_t* value);
  bool GetBytes(void* destination, size_t n);
  // False when the data ends inside the value or it is wider than kUintvarOctets.
  bool GetUintvar(uint64_t* value);

  // Writers write at the cursor and extend the valid bytes to it; they return
  // false only when the storage cannot grow.
  bool PutByte(uint8_t value);
  bool PutUint16(uint16_t value);
  bool PutUint32(uint32_t value);
  bool PutBytes(const void* data, size_t n);
  bool PutOctets(const octets& other);
  bool PutString(std::string_view text);
  // False for a value that needs more than kUintvarOctets octets.
  bool PutUintvar(uint64_t value);
  // The fields of a PDU layout (see pdu_layout.h).
  template <class P>
  bool PutPdu(const P& pdu) {
    const size_t n = PduSize(pdu);
    if (!Fits(n)) return false;
    ByteWriter out(std::span<uint8_t>(data_.get() + cursor_, n));
    return WritePdu(out, pdu) && Advance(out.Written());
  }

 protected:
  // Makes room for `capacity` bytes without changing the valid bytes.
  bool Reserve(size_t capacity);

 private:
  bool Fits(size_t n);
  bool Advance(size_t n);
  // Runs `read` on a reader at the cursor and moves the cursor past what it took.
  template <class Read>
  auto ReadAtCursor(Read read) {
    ByteReader in(Bytes().subspan(cursor_));
    auto value = read(in);
    if (value) cursor_ += in.Position();
    return value;
  }

  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t cursor_ = 0;
};
