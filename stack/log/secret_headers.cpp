#include "stack/log/secret_headers.h"

#include <algorithm>
#include <cstring>

#include "base/text/ascii_no_case.h"

namespace {

constexpr const char* kSecretHeaders[] = {"authorization", "proxy-authorization", "cookie", "set-cookie"};

// The WSP field codes of Authorization, Proxy-Authorization and Set-Cookie
// with their top bit; Cookie has no binary form.
constexpr std::uint8_t kSecretFields[] = {0x87, 0xA1, 0xC1};

// The bytes of a value given by its length at `at` (a length octet up to 30,
// or 31 and a uintvar), that octet included; 0 when no such value starts there.
std::size_t LengthValueSize(const std::uint8_t* data, std::size_t at, std::size_t size) {
  if (at >= size || data[at] > 31) return 0;
  std::uint64_t length = data[at];
  std::size_t next = at + 1;
  if (length == 31) {
    length = 0;
    for (int octets = 0; next < size && octets < 5; ++octets) {
      const std::uint8_t b = data[next++];
      length = (length << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) break;
    }
  }
  return static_cast<std::size_t>(std::min<std::uint64_t>(next - at + length, size - at));
}

void Mask(std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count, static_cast<std::uint8_t>('*'));
}

}  // namespace

bool IsSecretHeaderName(std::string_view name) {
  return std::any_of(std::begin(kSecretHeaders), std::end(kSecretHeaders),
                     [name](const char* secret) { return EqualsNoCaseAscii(name, secret); });
}

std::vector<std::uint8_t> MaskWspSecrets(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(data, data + size);
  for (std::size_t at = 0; at < size; ++at) {
    if (std::find(std::begin(kSecretFields), std::end(kSecretFields), data[at]) != std::end(kSecretFields)) {
      const std::size_t value = LengthValueSize(data, at + 1, size);
      if (value > 1) Mask(out, at + 2, value - 1);
    }
    for (const char* name : kSecretHeaders) {
      const std::size_t length = std::strlen(name);
      if (at + length >= size || data[at + length] != 0) continue;
      if (!EqualsNoCaseAscii(std::string_view(reinterpret_cast<const char*>(data) + at, length), name)) continue;
      const std::size_t from = at + length + 1;
      const void* end = std::memchr(data + from, 0, size - from);
      const std::size_t to = end != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data) : size;
      Mask(out, from, to - from);
    }
  }
  return out;
}
