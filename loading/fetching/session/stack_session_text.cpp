/*
 * Stateless conversions: a status byte becomes an HTTP number through its two hex digits, and
 * credentials become one header line.
 */
#include "loading/fetching/session/stack_session.h"
#include "stack/wsp/header_encoder.h"

std::int32_t WspStatusToHttp(std::uint32_t status) {
  if (status >= 0xE0) return static_cast<std::int32_t>(status);
  std::int32_t value = static_cast<std::int32_t>((status / 16) * 100 + status % 16);
  // The 0x50 row continues the 4xx codes: 0x51 gives 501 - 84 = 417.
  if (status < 0x10 || (status >= 0x50 && status <= 0x5F)) return value - 84;
  if (status >= 0x60) return value - 100;
  return value;
}

std::string BuildProxyAuthorization(const std::string& user, const std::string& password) {
  if (user.empty()) return {};
  const std::string credentials = user + ":" + password;
  // Four characters per started group of three bytes, plus one that the resize drops: "a:b" takes
  // 5, keeps 4.
  std::string encoded(4 * ((credentials.size() + 2) / 3) + 1, '\0');
  std::uint32_t size = static_cast<std::uint32_t>(encoded.size());
  if (Base64Encode(reinterpret_cast<const std::uint8_t*>(credentials.data()),
                   static_cast<std::uint32_t>(credentials.size()), encoded.data(), &size) == 0) {
    return {};
  }
  encoded.resize(size > 0 ? size - 1 : 0);
  return "Proxy-Authorization: Basic " + encoded;
}
