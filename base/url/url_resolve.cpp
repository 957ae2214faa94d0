// Resolution of a reference against the URL's own text. Inputs are bounded
// so that no part of the work can exceed its room; the result is limited
// further by parsing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url/url.h"
#include "base/url/url_runs.h"

namespace {

constexpr std::size_t kMaxResolveSchemeLength = 5;

struct ReferenceParts {
  std::optional<std::string> scheme;  // lower case
  std::optional<std::string_view> netloc;
  std::optional<std::string_view> path;
  std::optional<std::string_view> params;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

ReferenceParts SplitReference(std::string_view text) {
  ReferenceParts parts;
  const std::size_t end = text.size();
  auto runTo = [&](std::size_t from, std::string_view stops) { return RunEnd(text, from, stops); };
  std::size_t at = 0;
  std::size_t colon = text.find(':');
  if (colon != text.npos && colon > 0 && colon <= kMaxResolveSchemeLength &&
      colon < runTo(0, "?/")) {
    std::string scheme(text.substr(0, colon));
    for (char& c : scheme) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    parts.scheme = std::move(scheme);
    at = colon + 1;
  }
  if (text.substr(at, 2) == "//") {
    std::size_t netlocEnd = runTo(at + 2, "/?#");
    if (netlocEnd > at + 2) parts.netloc = text.substr(at + 2, netlocEnd - at - 2);
    at = netlocEnd;
  }
  if (at < end && text[at] != '?' && text[at] != '#' && text[at] != ';') {
    std::size_t pathEnd = runTo(at, "?#;");
    parts.path = text.substr(at, pathEnd - at);
    at = pathEnd;
  }
  if (at < end && text[at] == ';') {
    std::size_t paramsEnd = runTo(at + 1, "?#");
    parts.params = text.substr(at + 1, paramsEnd - at - 1);
    at = paramsEnd;
  }
  if (at < end && text[at] == '?') {
    std::size_t queryEnd = runTo(at + 1, "#");
    parts.query = text.substr(at + 1, queryEnd - at - 1);
    at = queryEnd;
  }
  if (at < end && text[at] == '#') parts.fragment = text.substr(at + 1);
  return parts;
}

// Directory segments keep a closing "/" (a backslash in a file path comes
// out as "/"); empty ones are dropped. The last piece, the document's own
// name, is kept (without "/") only when asked and not empty.
void AppendSegments(std::string_view path, bool backslashSeparates, bool keepLast,
                    std::vector<std::string>& segments) {
  std::string segment;
  for (char c : path) {
    if (c == '/' || (backslashSeparates && c == '\\')) {
      if (!segment.empty()) segments.push_back(segment + '/');
      segment.clear();
    } else {
      segment += c;
    }
  }
  if (keepLast && !segment.empty()) segments.push_back(segment);
}

// Removes "./" everywhere, a final ".", each "../" with the segment before
// it (unless that is "../" too), and a final ".." with the segment before it.
// Leading "../" segments stay.
void RemoveDotSegments(std::vector<std::string>& segments) {
  std::erase(segments, std::string("./"));
  if (!segments.empty() && segments.back() == ".") segments.pop_back();
  std::size_t i = 1;
  while (i < segments.size()) {
    if (segments[i] == "../" && segments[i - 1] != "../") {
      segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i - 1),
                     segments.begin() + static_cast<std::ptrdiff_t>(i + 1));
      i = i > 1 ? i - 1 : 1;
    } else {
      ++i;
    }
  }
  if (segments.size() >= 2 && segments.back() == "..") segments.resize(segments.size() - 2);
}

void AppendTail(std::string& out, const ReferenceParts& parts) {
  if (parts.params) (out += ';') += *parts.params;
  if (parts.query) (out += '?') += *parts.query;
  if (parts.fragment) (out += '#') += *parts.fragment;
}

std::string Resolved(std::string_view baseText, std::string_view referenceText) {
  ReferenceParts reference = SplitReference(referenceText);
  if (reference.scheme) return std::string(referenceText);
  ReferenceParts base = SplitReference(baseText);

  std::string out;
  out.reserve(baseText.size() + referenceText.size() + 4);
  out += base.scheme.value_or("");
  out += "://";
  if (reference.netloc) {
    out += *reference.netloc;
    if (reference.path) out += *reference.path;
    AppendTail(out, reference);
    return out;
  }
  out += base.netloc.value_or("");
  if (!reference.path) {
    if (base.path) out += *base.path;
    const ReferenceParts& paramsFrom = reference.params ? reference : base;
    if (paramsFrom.params) (out += ';') += *paramsFrom.params;
    const ReferenceParts& queryFrom = (reference.params || reference.query) ? reference : base;
    if (queryFrom.query) (out += '?') += *queryFrom.query;
    if (reference.fragment) (out += '#') += *reference.fragment;
    return out;
  }
  if (reference.path->front() == '/') {
    out += *reference.path;
    AppendTail(out, reference);
    return out;
  }
  out += '/';
  bool isFile = base.scheme && *base.scheme == "file";
  std::vector<std::string> segments;
  if (base.path) AppendSegments(*base.path, isFile, false, segments);
  AppendSegments(*reference.path, isFile, true, segments);
  RemoveDotSegments(segments);
  for (const std::string& segment : segments) out += segment;
  AppendTail(out, reference);
  return out;
}

}  // namespace

bool Url::ResolveRelative(std::string_view reference) {
  // The reference may be one of this URL's own parts: both texts are read
  // into the resolved one before anything of this URL changes.
  const std::string_view base = GetPart(UrlPart::Whole);
  if (base.size() > kMaxResolveInput || reference.size() > kMaxResolveInput) return Fail();
  if (base.empty()) return Parse(reference);
  if (reference.empty()) return Parse(base);
  return ParseOwnText(Resolved(base, reference));
}

std::optional<std::string_view> Url::ResolvedLastPiece(std::string_view reference) {
  // Resolving keeps the reference's own parts as they are, from its path
  // (or authority, or scheme) on, and drops the fragment with the rest.
  const std::string_view text = reference.substr(0, reference.find('#'));
  if (text.find('\\') != text.npos || text.find('\0') != text.npos) return std::nullopt;
  const ReferenceParts parts = SplitReference(text);
  if (!parts.scheme && !parts.netloc && !parts.path) return std::nullopt;
  const std::size_t slash = text.rfind('/');
  const std::size_t pieceStart = slash == text.npos ? 0 : slash + 1;
  // A reference that names its own host has it written as it was read (an
  // address in dotted decimal): the piece must lie past it.
  if (parts.scheme || parts.netloc) {
    std::size_t host = parts.scheme ? text.find(':') + 1 : 0;
    if (text.substr(host, 2) == "//") host += 2;
    if (slash == text.npos || slash < RunEnd(text, host, "/?#")) return std::nullopt;
  }
  // Unless it lies in the parameters or the query, the piece starts the
  // path's last segment, which resolving drops when it is a dot segment.
  if (!parts.scheme && !parts.netloc) {
    const std::size_t pathEnd = parts.path->data() + parts.path->size() - text.data();
    if (pieceStart <= pathEnd) {
      const std::string_view segment = text.substr(pieceStart, pathEnd - pieceStart);
      if (segment == "." || segment == "..") return std::nullopt;
    }
  }
  return text.substr(pieceStart);
}
