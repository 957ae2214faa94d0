/*
 * Searches header text in place through string views and copies out only what it returns. The
 * header search takes plain text hits on the name, then checks what stands before and after each
 * one, so a name inside another name or a value is passed over. The parameter and directive
 * searches expect a value already cut from its header. Numbers are clamped rather than overflowed,
 * so a parsed count of seconds can go straight into the clamped addition.
 */
#include "base/http/header_lookup.h"

#include "base/text/ascii_no_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An empty word finds nothing, and a start past the last possible hit ends the search, so callers
// may go on from `at + 1` unchecked.
std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from) {
  if (word.empty() || text.size() < word.size()) return std::string_view::npos;
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    if (EqualsNoCaseAscii(text.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> FindHeaderValue(std::string_view headers, std::string_view name, std::size_t from,
                                           std::size_t* end) {
  for (std::size_t at = FindNoCase(headers, name, from); at != std::string_view::npos;
       at = FindNoCase(headers, name, at + 1)) {
    // The name must begin a line: "Age" inside "Max-Age: 5" follows a '-' and is skipped.
    if (at != 0 && headers[at - 1] != '\n' && headers[at - 1] != '\r') continue;
    std::size_t colon = at + name.size();
    while (colon < headers.size() && IsBlank(headers[colon])) ++colon;
    if (colon >= headers.size() || headers[colon] != ':') continue;
    std::size_t start = colon + 1;
    std::size_t stop = headers.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) stop = headers.size();
    // Set before the empty check, so a caller can step past a header with an empty value; without
    // a match it stays untouched.
    if (end != nullptr) *end = stop;
    std::string_view value = TrimBlanks(headers.substr(start, stop - start));
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> FindHeaderParameter(std::string_view value, std::string_view name) {
  for (std::size_t at = FindNoCase(value, name, 0); at != std::string_view::npos;
       at = FindNoCase(value, name, at + 1)) {
    std::size_t equals = at + name.size();
    while (equals < value.size() && IsBlank(value[equals])) ++equals;
    if (equals >= value.size() || value[equals] != '=') continue;
    std::size_t start = equals + 1;
    std::size_t stop = value.find(';', start);
    if (stop == std::string_view::npos) stop = value.size();
    // Unlike an empty header value, an empty parameter comes back as an empty string.
    return std::string(TrimBlanks(value.substr(start, stop - start)));
  }
  return std::nullopt;
}

int ParseStatusLine(std::string_view headers) {
  std::size_t at = headers.find("HTTP/");
  if (at == std::string_view::npos) return 0;
  std::size_t blank = headers.find(' ', at);
  if (blank == std::string_view::npos) return 0;
  while (blank < headers.size() && headers[blank] == ' ') ++blank;
  int status = 0;
  // "HTTP/1.1 200 OK" gives 2, 20, 200; fewer than three digits give 0.
  for (std::size_t i = blank; i < blank + 3; ++i) {
    if (i >= headers.size() || headers[i] < '0' || headers[i] > '9') return 0;
    status = status * 10 + (headers[i] - '0');
  }
  return status;
}

bool HasDirective(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    std::string_view item = TrimBlanks(value.substr(0, comma));
    std::size_t equals = item.find('=');
    // Only the part before '=' is compared, so "max-age=60" matches the token "max-age".
    if (EqualsNoCaseAscii(TrimBlanks(item.substr(0, equals)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

std::int64_t ParseDeltaSeconds(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before multiplying: at 922337203685477580 a digit 7 still fits, an 8 clamps.
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::int64_t AddSeconds(std::int64_t now, std::int64_t seconds) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(now, seconds, &sum)) return sum;
  // A sum overflows only when both operands have the same sign, so the sign of `seconds` tells
  // which end was passed.
  return seconds > 0 ? INT64_MAX : INT64_MIN;
}

std::string WithoutHeader(std::string_view headers, std::string_view name) {
  std::string out;
  out.reserve(headers.size());
  // Carried from line to line so that continuation lines share the fate of their header.
  bool dropping = false;
  while (!headers.empty()) {
    std::size_t end = headers.find('\n');
    end = end == std::string_view::npos ? headers.size() : end + 1;
    const std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end);
    // A line that starts with a blank continues the header above it.
    if (!(dropping && IsBlank(line.front()))) {
      const std::size_t colon = line.find(':');
      // A line without a colon, such as the status line, ends the dropping and is kept.
      dropping = colon != std::string_view::npos && EqualsNoCaseAscii(TrimBlanks(line.substr(0, colon)), name);
    }
    if (!dropping) out += line;
  }
  return out;
}
