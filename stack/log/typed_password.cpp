#include "stack/log/typed_password.h"

namespace {

constexpr char kMask = '*';

void MaskQueryIn(std::string& text, std::size_t from, std::size_t to) {
  const std::size_t query = text.find('?', from);
  if (query == std::string::npos || query >= to) return;
  text.replace(query + 1, to - query - 1, to - query - 1, kMask);
}

}  // namespace

std::string MaskedQuery(std::string_view uri) {
  std::string shown(uri);
  MaskQueryIn(shown, 0, shown.size());
  return shown;
}

std::vector<std::uint8_t> MaskedBody(std::size_t size) { return std::vector<std::uint8_t>(size, kMask); }

std::string MaskedHttpRequest(std::string_view request) {
  std::string shown(request);
  // The request line: method, target, version; the target ends at its last blank.
  const std::size_t lineEnd = shown.find("\r\n");
  const std::size_t targetStart = shown.find(' ');
  if (lineEnd != std::string::npos && targetStart != std::string::npos && targetStart < lineEnd) {
    const std::size_t targetEnd = shown.rfind(' ', lineEnd);
    if (targetEnd > targetStart) MaskQueryIn(shown, targetStart + 1, targetEnd);
  }
  const std::size_t head = shown.find("\r\n\r\n");
  if (head != std::string::npos) {
    const std::size_t body = head + 4;
    shown.replace(body, shown.size() - body, shown.size() - body, kMask);
  }
  return shown;
}
