#include "platform/ui/commctrl/up_down_number.h"

#include <cstdint>
#include <limits>

namespace platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string FormatUpDownNumber(int value, int base, bool thousands) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string reversed;
  if (base == 16) {
    auto bits = static_cast<std::uint32_t>(value);
    do {
      reversed.push_back(kDigits[bits % 16]);
      bits /= 16;
    } while (bits != 0);
    while (reversed.size() < 4) reversed.push_back(u'0');
    return u"0x" + std::u16string(reversed.rbegin(), reversed.rend());
  }
  std::int64_t magnitude = value;
  bool negative = magnitude < 0;
  if (negative) magnitude = -magnitude;
  int digits = 0;
  do {
    if (thousands && digits > 0 && digits % 3 == 0) reversed.push_back(u',');
    reversed.push_back(kDigits[magnitude % 10]);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  if (negative) reversed.push_back(u'-');
  return std::u16string(reversed.rbegin(), reversed.rend());
}

std::optional<int> ParseUpDownNumber(std::u16string_view text, int base) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (base == 16) {
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text.remove_prefix(2);
  } else if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  bool anyDigit = false;
  const std::int64_t limit = base == 16 ? std::int64_t{0xFFFFFFFF} : std::int64_t{std::numeric_limits<int>::max()} + 1;
  for (char16_t c : text) {
    if (base == 10 && c == u',' && anyDigit) continue;
    int digit = DigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
    anyDigit = true;
  }
  if (!anyDigit) return std::nullopt;
  if (base == 16) return static_cast<int>(static_cast<std::uint32_t>(value));
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace platform
