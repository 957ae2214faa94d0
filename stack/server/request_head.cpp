/*
 * Cuts a request head off the bytes received so far and splits its first line into method and URI.
 * ParseRequestHead can be called again after each new piece, since it leaves the buffer alone
 * until the blank line has come; then it moves the head out and the body bytes remain.
 * ParseRequestLine works on the head text so produced.
 */
#include "stack/server/request_head.h"

#include <algorithm>
#include <cstring>

#include "stack/sys/byte_buffer.h"
#include "stack/whttp/request_text.h"
#include "stack/wps.h"

namespace {

// The check waits for this many bytes, enough to tell the five method texts apart.
constexpr std::uint32_t kMethodCheckBytes = 7;

bool BeginsWithMethod(const std::uint8_t* bytes, std::uint32_t size) {
  for (const char* text : kHttpMethodTexts) {
    // Compared only as far as the received bytes go. The case of the letters counts, so "get" does
    // not match.
    const std::uint32_t length = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(std::strlen(text)));
    if (std::memcmp(bytes, text, length) == 0) return true;
  }
  return false;
}

struct ServedMethod {
  const char* text;
  std::int32_t method;
};

// A method that passes BeginsWithMethod but has no row here gets 405, as CONNECT does.
constexpr ServedMethod kServedMethods[] = {
    {"GET", kWpsSrvGet},
    {"POST", kWpsSrvPost},
    {"HEAD", kWpsSrvHead},
    {"OPTIONS", kWpsSrvOptions},
};

}  // namespace

int ParseRequestHead(std::string& head, ByteBuffer& data, HttpResponseInfo& info) {
  std::uint32_t size = 0;
  std::uint8_t* bytes = data.Data(&size);
  if (size >= kMethodCheckBytes && !BeginsWithMethod(bytes, size)) return 71;
  static constexpr std::uint8_t kEnd[] = {'\r', '\n', '\r', '\n'};
  const std::uint8_t* end = std::search(bytes, bytes + size, kEnd, kEnd + sizeof kEnd);
  if (end == bytes + size) return 0;
  const auto headLength = static_cast<std::uint32_t>(end - bytes);
  head.assign(reinterpret_cast<const char*>(bytes), headLength);
  data.Erase(headLength + sizeof kEnd, 0);
  info.headerLength = static_cast<std::int32_t>(headLength);
  info.bodyBytes = static_cast<std::int32_t>(data.Size());
  // The analysis strips framing lines; the client sees the head as it came.
  std::string analysed = head;
  return AnalyseHeaders(analysed, info);
}

int ParseRequestLine(const std::string& head, std::int32_t* method, std::string* uri) {
  // Without header lines the head holds no line end, find gives npos and the whole text is the
  // line. "GET /x HTTP/1.1" gives methodEnd 3, uriStart 4 and uriEnd 6.
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::size_t methodEnd = line.find(' ');
  if (methodEnd == std::string::npos) return 400;
  const std::size_t uriStart = line.find_first_not_of(' ', methodEnd);
  if (uriStart == std::string::npos) return 400;
  const std::size_t uriEnd = line.find(' ', uriStart);
  *uri = line.substr(uriStart, uriEnd == std::string::npos ? std::string::npos : uriEnd - uriStart);
  const std::string name = line.substr(0, methodEnd);
  for (const ServedMethod& served : kServedMethods) {
    if (name == served.text) {
      *method = served.method;
      return 0;
    }
  }
  return 405;
}
