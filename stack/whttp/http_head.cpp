/*
 * Finds the end of a response head in the receive buffer, cuts the head out as text and reads the
 * status and framing from it. ParseHead does the cutting and hands the text to AnalyseHeaders,
 * which searches a lower-cased copy and edits the original. That works because both have the same
 * length, so a line offset found in the copy holds in the original until the first line is erased.
 */
#include "stack/whttp/http_head.h"

#include <algorithm>
#include <cstring>

#include "stack/sys/byte_buffer.h"

namespace {

// Changes only ASCII letters, byte for byte, whatever the locale, so offsets into the result are
// valid in `text` too.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Calls `visit` with the value of every line (after the first) whose name is
// `name`; the lower-cased head is searched. Stops when visit answers false.
template <typename Visit>
void ForEachHeader(const std::string& lower, const char* name, Visit visit) {
  const std::size_t nameLength = std::strlen(name);
  std::size_t line = lower.find('\n');
  while (line != std::string::npos) {
    const std::size_t start = line + 1;
    const std::size_t end = std::min(lower.find_first_of("\r\n", start), lower.size());
    // This matches a prefix only; the colon test below settles it. Searching for "content-type", a
    // line "content-type-x: 1" gets this far and is dropped, because '-' follows the name instead
    // of a blank or a colon.
    if (lower.compare(start, nameLength, name) == 0) {
      std::size_t at = start + nameLength;
      while (at < end && (lower[at] == ' ' || lower[at] == '\t')) ++at;
      if (at < end && lower[at] == ':') {
        ++at;
        while (at < end && (lower[at] == ' ' || lower[at] == '\t')) ++at;
        if (!visit(lower.substr(at, end - at), start)) return;
      }
    }
    line = lower.find('\n', start);
  }
}

// Matches whole entries of a comma-separated list, in lower case. In "keep-alive, close" the token
// "close" is found after the first comma, while "close-x" does not match because neither a comma,
// a space nor the end follows the token.
bool HasToken(const std::string& value, const char* token) {
  const std::size_t length = std::strlen(token);
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && (value[at] == ' ' || value[at] == ',')) ++at;
    if (value.compare(at, length, token) == 0) {
      const std::size_t after = at + length;
      if (after == value.size() || value[after] == ',' || value[after] == ' ') return true;
    }
    const std::size_t comma = value.find(',', at);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return false;
}

// `start` must be the first byte of a line. In "HTTP/1.1 200 OK\r\nA: 1", erasing from 17 reaches
// the end of the text, so the start moves back to 15 and no stray line end stays behind.
void EraseLineAt(std::string& head, std::size_t start) {
  std::size_t end = head.find('\n', start);
  end = end == std::string::npos ? head.size() : end + 1;
  // A last line has no line end of its own: take the one before it.
  if (end == head.size() && start > 0 && head[start - 1] == '\n') {
    start -= (start >= 2 && head[start - 2] == '\r') ? 2 : 1;
  }
  head.erase(start, end - start);
}

}  // namespace

std::int32_t ParseStatusLine(const std::string& head) {
  const std::string lower = Lower(head.substr(0, std::min<std::size_t>(head.size(), 64)));
  if (lower.compare(0, 5, "http/") != 0) return 0;
  std::size_t at = 5;
  // Moves `at` past a run of digits and tells whether there was at least one, so "HTTP/.1" fails.
  auto digits = [&] {
    const std::size_t from = at;
    while (at < lower.size() && lower[at] >= '0' && lower[at] <= '9') ++at;
    return at > from;
  };
  if (!digits() || at >= lower.size() || lower[at] != '.') return 0;
  ++at;
  if (!digits() || at >= lower.size() || lower[at] != ' ') return 0;
  while (at < lower.size() && lower[at] == ' ') ++at;
  std::int32_t status = 0;
  const std::size_t from = at;
  // Six digits at most keep the number within 999999, so a long run of digits cannot overflow
  // `status`.
  while (at < lower.size() && lower[at] >= '0' && lower[at] <= '9' && at - from < 6) {
    status = status * 10 + (lower[at] - '0');
    ++at;
  }
  return at > from ? status : 0;
}

void RemoveHeaderLines(std::string& head, const char* name) {
  // Each erasure shifts the lines behind it, so the search starts over on a fresh lower-cased copy
  // until no line is found.
  for (;;) {
    std::size_t found = std::string::npos;
    ForEachHeader(Lower(head), name, [&](const std::string&, std::size_t start) {
      found = start;
      return false;
    });
    if (found == std::string::npos) return;
    EraseLineAt(head, found);
  }
}

int AnalyseHeaders(std::string& head, HttpResponseInfo& info) {
  const std::string lower = Lower(head);
  for (const char* name : {"connection", "proxy-connection"}) {
    ForEachHeader(lower, name, [&](const std::string& value, std::size_t) {
      if (HasToken(value, "keep-alive")) info.flags |= HttpResponseInfo::kKeepAlive;
      if (HasToken(value, "close")) info.flags |= HttpResponseInfo::kClose;
      return true;
    });
  }
  bool haveLength = false;
  // Only the first such line counts, as the visitor answers false. A value that does not begin
  // with a digit leaves the length at -1 and `haveLength` false.
  ForEachHeader(lower, "content-length", [&](const std::string& value, std::size_t) {
    // Lengths past what 62 bits hold stay at that: no body of such a size is ever taken.
    constexpr std::int64_t kLargest = std::int64_t{1} << 62;
    std::int64_t length = 0;
    std::size_t at = 0;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
      // The test precedes the multiplication, so the product cannot overflow. Once at kLargest,
      // the length fails the test for every further digit and stays there.
      length = length < kLargest / 10 ? length * 10 + (value[at] - '0') : kLargest;
      ++at;
    }
    if (at > 0) {
      info.contentLength = length;
      haveLength = true;
    }
    return false;
  });
  std::size_t chunkedLine = std::string::npos;
  ForEachHeader(lower, "transfer-encoding", [&](const std::string& value, std::size_t start) {
    if (HasToken(value, "chunked")) {
      info.flags |= HttpResponseInfo::kChunked;
      chunkedLine = start;
      return false;
    }
    return true;
  });
  ForEachHeader(lower, "content-type", [&](const std::string& value, std::size_t) {
    info.contentType = value;
    return false;
  });
  ForEachHeader(lower, "content-encoding", [&](const std::string& value, std::size_t) {
    // The numbers stored here are the ContentCoding values that DecodeBody later takes, so the two
    // must change together.
    if (value == "gzip" || value == "x-gzip") {
      info.coding = 2;
    } else if (value == "deflate") {
      info.coding = 1;
    } else if (value == "zlib") {
      info.coding = 3;
    }
    return false;
  });
  info.status = ParseStatusLine(head);

  if ((info.flags & HttpResponseInfo::kChunked) != 0) {
    // This is the first edit of `head`, so the offset found in `lower` still fits.
    // RemoveHeaderLines makes its own copy and may follow.
    EraseLineAt(head, chunkedLine);
    if (info.contentLength != 0) RemoveHeaderLines(head, "content-length");
    // Chunked framing overrides a length: with -1, neither Absorb nor Complete compares the byte
    // count with it.
    info.contentLength = -1;
  }
  if ((info.flags & HttpResponseInfo::kKeepAlive) != 0 && (info.flags & HttpResponseInfo::kClose) != 0) return 71;
  // These statuses end with their head. A length of 0 and no chunked flag let Absorb finish at
  // once instead of waiting for a body.
  const bool noBody = (info.status >= 100 && info.status < 200) || info.status == 204 || info.status == 304;
  if (noBody) {
    info.contentLength = 0;
    info.flags &= ~HttpResponseInfo::kChunked;
  } else if (!haveLength && (info.flags & HttpResponseInfo::kChunked) == 0) {
    info.untilClose = true;
  }
  return 0;
}

int ParseHead(std::string& head, ByteBuffer& data, HttpResponseInfo& info, std::uint32_t* scanned) {
  std::uint32_t size = 0;
  std::uint8_t* bytes = data.Data(&size);
  if (size > 3 && std::memcmp(bytes, "HTTP", 4) != 0) return 71;
  const std::uint8_t* end = nullptr;
  // A match needs four bytes, so with 10 received `i` stops at 6 and the next call resumes at 7.
  for (std::uint32_t i = *scanned; i + 3 < size; ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n' && bytes[i + 2] == '\r' && bytes[i + 3] == '\n') {
      end = bytes + i;
      break;
    }
  }
  if (end == nullptr) {
    // The last three bytes may begin the empty line: they are searched again.
    *scanned = size > 3 ? size - 3 : 0;
    return 0;
  }
  *scanned = 0;
  const std::uint32_t headLength = static_cast<std::uint32_t>(end - bytes);
  // The copy has to come before Erase, since `bytes` and `end` point into `data`. The text leaves
  // out the four bytes of the empty line, so its last header has no line end.
  head.assign(reinterpret_cast<const char*>(bytes), headLength);
  data.Erase(headLength + 4, 0);
  info.headerLength = static_cast<std::int32_t>(headLength);
  // Counted after the erasure, this is the part of the body that arrived together with the head.
  info.bodyBytes = data.Size();
  return AnalyseHeaders(head, info);
}
