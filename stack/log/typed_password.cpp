#include "stack/log/typed_password.h"

#include <algorithm>

namespace {

constexpr char kMask = '*';

// Masks what follows the host of the address in [from, to) of `text`.
void MaskAddressIn(std::string& text, std::size_t from, std::size_t to) {
  const std::string_view address = std::string_view(text).substr(from, to - from);
  // "://" names a scheme only before the path starts: one in a query does not.
  const std::size_t scheme = address.find("://");
  const bool absolute = scheme != std::string_view::npos && scheme < address.find_first_of("/?#");
  const std::size_t path = address.find_first_of("/?#", absolute ? scheme + 3 : 0);
  if (path == std::string_view::npos) return;
  const std::size_t start = from + path + 1;
  text.replace(start, to - start, to - start, kMask);
}

}  // namespace

std::string MaskedAddress(std::string_view uri) {
  std::string shown(uri);
  MaskAddressIn(shown, 0, shown.size());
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
    if (targetEnd > targetStart) MaskAddressIn(shown, targetStart + 1, targetEnd);
  }
  const std::size_t head = shown.find("\r\n\r\n");
  if (head != std::string::npos) {
    const std::size_t body = head + 4;
    shown.replace(body, shown.size() - body, shown.size() - body, kMask);
  }
  return shown;
}

std::string MaskedHttpAnswerHead(std::string_view head) {
  std::string shown(head);
  for (std::size_t at = 0; at < shown.size();) {
    std::size_t end = shown.find('\n', at);
    end = end == std::string::npos ? shown.size() : end;
    const std::size_t content = end > at && shown[end - 1] == '\r' ? end - 1 : end;
    const std::string_view line = std::string_view(shown).substr(at, content - at);
    if (!line.starts_with("HTTP/")) {
      // A line that goes on with the value before it has no name of its own.
      const bool folded = line.starts_with(' ') || line.starts_with('\t');
      const std::size_t colon = folded ? std::string_view::npos : line.find(':');
      std::size_t from = colon == std::string_view::npos ? at : at + colon + 1;
      while (from < content && (shown[from] == ' ' || shown[from] == '\t')) ++from;
      std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from), shown.begin() + static_cast<std::ptrdiff_t>(content),
                kMask);
    }
    at = end + 1;
  }
  return shown;
}

void MaskReplyPdu(std::uint8_t* pdu, std::size_t size) {
  // Type and status, then the headers' length as a uintvar of five octets at most.
  constexpr std::size_t kLastLengthOctet = 2 + 4;
  std::size_t at = 2;
  while (at < size && at < kLastLengthOctet && (pdu[at] & 0x80) != 0) ++at;
  std::fill(pdu + std::min(at + 1, size), pdu + size, kMask);
}
