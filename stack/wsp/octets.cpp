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
  if (n > Remaining()) return false;
  cursor_ += n;
  return true;
}

bool octets::GetByte(uint8_t* value) { return GetBytes(value, 1); }

bool octets::GetUint16(uint16_t* value) {
  uint8_t b[2];
  if (!GetBytes(b, 2)) return false;
  *value = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool octets::GetUint32(uint32_t* value) {
  uint8_t b[4];
  if (!GetBytes(b, 4)) return false;
  *value = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  return true;
}

bool octets::GetBytes(void* destination, size_t n) {
  if (n > Remaining()) return false;
  if (n) std::memcpy(destination, data_.get() + cursor_, n);
  cursor_ += n;
  return true;
}

bool octets::GetUintvar(uint64_t* value) {
  constexpr int kMaxOctets = 8;
  uint64_t v = 0;
  size_t at = cursor_;
  for (int i = 0; i < kMaxOctets; ++i) {
    if (at >= size_) return false;
    uint8_t b = data_[at++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      cursor_ = at;
      *value = v;
      return true;
    }
  }
  return false;
}

bool octets::Fits(size_t n) {
  size_t need = cursor_ + n;
  if (need <= capacity_) return true;
  return Reserve(std::max(need, capacity_ * 2));
}

bool octets::PutBytes(const void* data, size_t n) {
  if (!n) return true;
  if (!Fits(n)) return false;
  std::memcpy(data_.get() + cursor_, data, n);
  cursor_ += n;
  size_ = std::max(size_, cursor_);
  return true;
}

bool octets::PutByte(uint8_t value) { return PutBytes(&value, 1); }

bool octets::PutUint16(uint16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return PutBytes(b, 2);
}

bool octets::PutUint32(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return PutBytes(b, 4);
}

bool octets::PutOctets(const octets& other) { return PutBytes(other.Data(), other.Size()); }

bool octets::PutString(std::string_view text) { return PutBytes(text.data(), text.size()); }

size_t octets::UintvarSize(uint64_t value) {
  size_t n = 1;
  for (value >>= 7; value; value >>= 7) ++n;
  return n;
}

bool octets::PutUintvar(uint64_t value) {
  uint8_t b[10];
  size_t n = UintvarSize(value);
  for (size_t i = n; i-- > 0; value >>= 7) {
    b[i] = static_cast<uint8_t>((value & 0x7F) | (i + 1 < n ? 0x80 : 0));
  }
  return PutBytes(b, n);
}
