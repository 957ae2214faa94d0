#include "base/url/url_host.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/text/ascii_no_case.h"
#include "base/text/percent_decoding.h"

namespace {

// Any value past 32 bits: kept small enough to go on multiplying.
constexpr std::uint64_t kTooBig = std::uint64_t{1} << 32;

// One part of an address: hexadecimal after "0x" ("0x" alone is 0), octal
// after a leading "0", else decimal. Leading zeros never overflow; a value
// past 32 bits reads as kTooBig.
std::optional<std::uint64_t> AddressNumber(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = HexDigitValue(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit), kTooBig);
  }
  return value;
}

// One to four parts; all but the last at most 255, the last filling the
// bytes the others leave.
std::optional<std::uint32_t> Ipv4Address(std::string_view host) {
  if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
  std::uint64_t numbers[4] = {};
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t dot = host.find('.', start);
    const std::optional<std::uint64_t> number = AddressNumber(host.substr(start, dot - start));
    if (!number || count == 4) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  std::uint64_t address = numbers[count - 1];
  if (address >= std::uint64_t{1} << (8 * (5 - count))) return std::nullopt;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string Dotted(std::uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

}  // namespace

bool HostEndsInNumber(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::string_view last = host.substr(host.rfind('.') + 1);
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  // Any other number is hexadecimal.
  return AddressNumber(last).has_value();
}

HostReading ReadHost(std::string_view host, std::string& rewritten) {
  if (HostEndsInNumber(host)) {
    const std::optional<std::uint32_t> address = Ipv4Address(host);
    if (!address) return HostReading::kRefused;
    rewritten = Dotted(*address);
    return rewritten == host ? HostReading::kAsWritten : HostReading::kRewritten;
  }
  if (EqualsNoCaseAscii(host, "localhost.")) {
    rewritten = host.substr(0, host.size() - 1);
    return HostReading::kRewritten;
  }
  return HostReading::kAsWritten;
}
