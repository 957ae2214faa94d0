#include "base/url/normalised_path.h"

#include <algorithm>
#include <vector>

#include "base/text/percent_decoding.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

char UpperHex(char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; }

// The path with its escapes decoded or written in upper case; none when it
// holds a separator that servers read in two ways.
std::optional<std::string> Decoded(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\') return std::nullopt;
    const int high = c == '%' && i + 2 < path.size() ? HexDigitValue(path[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(path[i + 2]) : -1;
    if (low < 0) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    if (byte == '/' || byte == '\\') return std::nullopt;
    if (IsUnreserved(byte)) {
      out += static_cast<char>(byte);
    } else {
      out += '%';
      out += UpperHex(path[i + 1]);
      out += UpperHex(path[i + 2]);
    }
    i += 2;
  }
  return out;
}

// A segment with parameters (";" and what follows) that is a dot segment,
// or none, once they are cut: servers that drop each segment's parameters
// before they remove dot segments read /wap/..;/x as /x, others as a folder
// named "..;" under /wap. An escaped ";" counts too, for servers that
// decode before they cut.
bool IsParameterisedDotSegment(std::string_view segment) {
  std::size_t cut = segment.find(';');
  cut = std::min(cut, segment.find("%3B"));
  if (cut == std::string_view::npos) return false;
  const std::string_view name = segment.substr(0, cut);
  return name.empty() || name == "." || name == "..";
}

}  // namespace

std::optional<std::string> NormalisedPath(std::string_view path) {
  const std::optional<std::string> decoded = Decoded(path);
  if (!decoded) return std::nullopt;
  const std::string_view text = *decoded;
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view segment = text.substr(start, end - start);
    if (IsParameterisedDotSegment(segment)) return std::nullopt;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view segment : segments) (out += '/') += segment;
  return out.empty() ? std::string("/") : out;
}
