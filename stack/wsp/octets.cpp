/*
 * Keeps a growable byte array with a single cursor that reads and writes share, so bytes just
 * written must be sought back to before they can be read. Readers take a value at the cursor and
 * move it only on success. Writers ask Fits for room, store at the cursor and let Advance move it.
 * Storage is requested without exceptions, so a failed allocation shows as a false result or a
 * size of 0.
 */
#include "stack/wsp/octets.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

octets::octets(size_t n) {
  if (n && Reserve(n)) {
    std::memset(data_.get(), 0, n);
    size_ = n;
  }
}

octets::octets(const void* data, size_t n) {
  if (n && data && Reserve(n)) {
    std::memcpy(data_.get(), data, n);
    size_ = n;
  }
}

octets::octets(octets& source, size_t n) : octets(source.Data() + source.cursor_, std::min(n, source.Remaining())) {
  // The copy is already made from the old cursor. With 3 bytes left and n = 5, it holds 3 bytes
  // and the cursor moves by 3.
  source.cursor_ += std::min(n, source.Remaining());
}

octets octets::Rest(octets& source) { return octets(source, source.Remaining()); }

octets::octets(const octets& other) : octets(other.Data(), other.size_) { cursor_ = other.cursor_; }

octets& octets::operator=(const octets& other) {
  if (this != &other) {
    octets copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// The counts must go to 0 along with the pointer, or a later write to the moved-from object would
// find capacity without storage.
octets::octets(octets&& other) noexcept
    : data_(std::move(other.data_)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)),
      cursor_(std::exchange(other.cursor_, 0)) {}

octets& octets::operator=(octets&& other) noexcept {
  data_ = std::move(other.data_);
  capacity_ = std::exchange(other.capacity_, 0);
  size_ = std::exchange(other.size_, 0);
  cursor_ = std::exchange(other.cursor_, 0);
  return *this;
}

octets::~octets() = default;

// Growing frees the old array, so pointers and spans taken from Data() or Bytes() before are no
// longer valid.
bool octets::Reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
  if (!grown) return false;
  if (size_) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
  return true;
}

bool octets::Seek(size_t position) {
  if (position > size_) return false;
  cursor_ = position;
  return true;
}

bool octets::Skip(size_t n) {
  // Compared with Remaining() rather than by adding to the cursor, so a huge n cannot wrap around.
  if (n > Remaining()) return false;
  cursor_ += n;
  return true;
}

bool octets::GetByte(uint8_t* value) {
  const auto v = ReadAtCursor([](ByteReader& in) { return in.Byte(); });
  if (v) *value = *v;
  return v.has_value();
}

bool octets::GetUint16(uint16_t* value) {
  const auto v = ReadAtCursor([](ByteReader& in) { return in.Uint16(); });
  if (v) *value = *v;
  return v.has_value();
}

bool octets::GetUint32(uint32_t* value) {
  const auto v = ReadAtCursor([](ByteReader& in) { return in.Uint32(); });
  if (v) *value = *v;
  return v.has_value();
}

bool octets::GetBytes(void* destination, size_t n) {
  const auto v = ReadAtCursor([n](ByteReader& in) { return in.Bytes(n); });
  // With n = 0 the destination is not touched and may be null.
  if (v && n) std::memcpy(destination, v->data(), n);
  return v.has_value();
}

bool octets::GetUintvar(uint64_t* value) {
  const auto v = ReadAtCursor([](ByteReader& in) { return in.Uintvar(kUintvarOctets); });
  if (v) *value = *v;
  return v.has_value();
}

// Room is counted from the cursor, not the end, so overwriting needs no growth. With capacity 8,
// cursor 6 and n = 4, need is 10 and the capacity doubles to 16.
bool octets::Fits(size_t n) {
  size_t need = cursor_ + n;
  if (need <= capacity_) return true;
  return Reserve(std::max(need, capacity_ * 2));
}

bool octets::Advance(size_t n) {
  cursor_ += n;
  // Writing before the end keeps the bytes behind it: size 10, cursor 2 and n = 3 give cursor 5
  // and size 10.
  size_ = std::max(size_, cursor_);
  return true;
}

// `data` must not point into this object's own storage, which Fits may free before the copy.
bool octets::PutBytes(const void* data, size_t n) {
  if (!n) return true;
  if (!Fits(n)) return false;
  ByteWriter out(std::span<uint8_t>(data_.get() + cursor_, n));
  return out.Bytes(ByteSpan(static_cast<const uint8_t*>(data), n)) && Advance(n);
}

bool octets::PutByte(uint8_t value) { return PutBytes(&value, 1); }

bool octets::PutUint16(uint16_t value) {
  uint8_t b[2];
  ByteWriter out(b);
  return out.Uint16(value) && PutBytes(b, sizeof b);
}

bool octets::PutUint32(uint32_t value) {
  uint8_t b[4];
  ByteWriter out(b);
  return out.Uint32(value) && PutBytes(b, sizeof b);
}

bool octets::PutOctets(const octets& other) { return PutBytes(other.Data(), other.Size()); }

bool octets::PutString(std::string_view text) { return PutBytes(text.data(), text.size()); }

bool octets::PutUintvar(uint64_t value) {
  uint8_t b[ByteWriter::kMaxUintvarOctets];
  ByteWriter out(b);
  // Encoded aside first, so a value that is too wide leaves the object unchanged.
  return out.Uintvar(value, kUintvarOctets) && PutBytes(b, out.Written());
}
