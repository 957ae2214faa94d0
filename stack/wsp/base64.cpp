#include <array>

#include "stack/wsp/header_encoder.h"
#include "stack/wsp/wsp_text.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeReverse() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

}  // namespace

int Base64Encode(const uint8_t* source, uint32_t sourceLength, char* destination,
                 uint32_t* destinationLength) {
  if (!destinationLength) return 0;
  uint64_t need = (static_cast<uint64_t>(sourceLength) + 2) / 3 * 4 + 1;
  uint32_t capacity = *destinationLength;
  if (need > UINT32_MAX) return 0;
  *destinationLength = static_cast<uint32_t>(need);
  if (capacity < need || !destination || (sourceLength && !source)) return 0;
  char* out = destination;
  uint32_t i = 0;
  for (; i + 3 <= sourceLength; i += 3) {
    uint32_t v = (source[i] << 16) | (source[i + 1] << 8) | source[i + 2];
    *out++ = kAlphabet[v >> 18];
    *out++ = kAlphabet[(v >> 12) & 0x3F];
    *out++ = kAlphabet[(v >> 6) & 0x3F];
    *out++ = kAlphabet[v & 0x3F];
  }
  if (uint32_t rest = sourceLength - i; rest > 0) {
    uint32_t v = (source[i] << 16) | (rest == 2 ? source[i + 1] << 8 : 0);
    *out++ = kAlphabet[v >> 18];
    *out++ = kAlphabet[(v >> 12) & 0x3F];
    *out++ = rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
    *out++ = '=';
  }
  *out = 0;
  return 1;
}

bool Base64Decode(std::string_view text, std::vector<uint8_t>* out) {
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  out->clear();
  out->reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    int8_t v = kReverse[static_cast<uint8_t>(text[i])];
    if (v < 0) return false;  // also a "=" before the padding
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out->push_back(static_cast<uint8_t>(bits >> 16));
      out->push_back(static_cast<uint8_t>(bits >> 8));
      out->push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 3) {
    out->push_back(static_cast<uint8_t>(bits >> 10));
    out->push_back(static_cast<uint8_t>(bits >> 2));
  } else if (count == 2) {
    out->push_back(static_cast<uint8_t>(bits >> 4));
  } else if (count == 1) {
    return false;
  }
  return true;
}
