#include "base/url/url.h"

#include <cstring>
#include <optional>
#include <string>

#include "base/text/ascii_no_case.h"
#include "base/url/url_host.h"
#include "base/url/url_runs.h"

namespace {

struct SchemeRow {
  const char* name;
  UrlScheme scheme;
  std::uint16_t defaultPort;
};

// Looked up in this order, by exact comparison with the lower-cased scheme.
constexpr SchemeRow kSchemes[] = {
    {"http", UrlScheme::Http, 80},
    {"https", UrlScheme::Https, 443},
    {"file", UrlScheme::File, 0},
    {"mailto", UrlScheme::Mailto, 0},
};

constexpr std::size_t kMaxSchemeLength = 6;
constexpr std::uint32_t kRequestedLimit = 0x100000;

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Leading decimal digits, saturated above the largest port.
std::uint32_t PortValue(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return 65536;
  }
  return value;
}

}  // namespace

struct Url::Split {
  std::string scheme;
  std::optional<std::string_view> parts[kFieldCount];
};

Url::Url()
    : text_(0, kMaxLength + 1), working_(0, kMaxLength + 8), requested_(0, kRequestedLimit) {
  Clear();
}

Url::Url(const Url& other) : Url() { Assign(other); }

Url& Url::Assign(const Url& other) {
  if (&other == this) return *this;
  requested_.Assign("");
  if (!working_.Reserve(other.workingLength_ + 1)) {
    Clear();
    return *this;
  }
  text_.Assign(other.text_.Data());
  std::memcpy(working_.Data(), other.working_.Data(), other.workingLength_ + 1);
  workingLength_ = other.workingLength_;
  std::memcpy(parts_, other.parts_, sizeof(parts_));
  scheme_ = other.scheme_;
  port_ = other.port_;
  return *this;
}

void Url::Clear() {
  text_.Assign("");
  working_.Assign("");
  workingLength_ = 0;
  for (std::int32_t& part : parts_) part = kAbsent;
  scheme_ = UrlScheme::Http;
  port_ = 80;
}

bool Url::Fail() {
  Clear();
  return false;
}

bool Url::Set(std::string_view text, bool relative) {
  requested_.Assign("");
  return relative ? ResolveRelative(text) : Parse(text);
}

bool Url::Resolve(std::string_view text, bool relative) {
  if (requested_.Data()[0] == '\0' && text_.Data()[0] != '\0') requested_.Assign(text_.Data());
  return relative ? ResolveRelative(text) : Parse(text);
}

bool Url::SplitAbsolute(std::string_view text, Split& split) {
  const std::size_t end = text.size();
  std::size_t colon = text.find(':');
  if (colon == text.npos || colon == 0 || colon > kMaxSchemeLength) return false;
  split.scheme.assign(text.substr(0, colon));
  for (char& c : split.scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  std::size_t at = colon + 1;
  auto runTo = [&](std::size_t from, std::string_view stops) { return RunEnd(text, from, stops); };

  // With "//" the authority follows it; a lone "/" starts the path; anything
  // else is an authority right after the colon (http:host/x, mailto:address).
  bool hasAuthority = true;
  if (text.substr(at, 2) == "//") {
    at += 2;
  } else if (at < end && text[at] == '/') {
    hasAuthority = false;
  }
  // "./" or ".\" right at the authority is a path without a host.
  if (hasAuthority && at + 1 < end && text[at] == '.' && (text[at + 1] == '/' || text[at + 1] == '\\')) {
    hasAuthority = false;
  }
  if (hasAuthority) {
    std::size_t hostEnd = runTo(at, ":/\\?#");
    if (hostEnd > at) split.parts[kHost] = text.substr(at, hostEnd - at);
    at = hostEnd;
    if (at == end) return true;
    if (text[at] == ':') {
      std::size_t portEnd = runTo(at + 1, "/?#");
      if (portEnd == at + 1) return false;
      split.parts[kPortText] = text.substr(at + 1, portEnd - at - 1);
      at = portEnd;
      if (at == end) return true;
    }
  }
  if (text[at] == '.' || text[at] == '/' || text[at] == '\\') {
    std::size_t pathEnd = runTo(at, "?#");
    std::size_t pathStart = at;
    // A drive letter path (/C:/dir/page.wml) starts at the letter.
    if (pathEnd - at >= 3 && IsAsciiAlpha(text[at + 1]) && text[at + 2] == ':') ++pathStart;
    split.parts[kPath] = text.substr(pathStart, pathEnd - pathStart);
    at = pathEnd;
    if (at == end) return true;
  }
  if (text[at] == '?') {
    std::size_t queryEnd = runTo(at + 1, "#");
    split.parts[kQuery] = text.substr(at + 1, queryEnd - at - 1);
    at = queryEnd;
  }
  if (at < end && text[at] == '#') {
    split.parts[kFragment] = text.substr(at + 1);
    at = end;
  }
  return at == end;
}

bool Url::StoreParts(const Split& split) {
  std::uint32_t needed = static_cast<std::uint32_t>(split.scheme.size()) + 1;
  for (int field = kHost; field < kFieldCount; ++field) {
    if (split.parts[field]) needed += static_cast<std::uint32_t>(split.parts[field]->size()) + 1;
  }
  if (!working_.Reserve(needed + 1)) return false;
  char* out = working_.Data();
  std::uint32_t used = 0;
  auto store = [&](Field field, std::string_view part) {
    parts_[field] = static_cast<std::int32_t>(used);
    std::memcpy(out + used, part.data(), part.size());
    used += static_cast<std::uint32_t>(part.size());
    out[used++] = '\0';
  };
  store(kScheme, split.scheme);
  for (int field = kHost; field < kFieldCount; ++field) {
    if (split.parts[field]) {
      store(static_cast<Field>(field), *split.parts[field]);
    } else {
      parts_[field] = kAbsent;
    }
  }
  out[used] = '\0';
  workingLength_ = used;
  return true;
}

bool Url::Parse(std::string_view given) {
  if (given.size() > kMaxLength) return Fail();
  // The text may be one of this URL's own parts, which storing overwrites.
  return ParseOwnText(std::string(given));
}

bool Url::ParseOwnText(std::string text) {
  if (text.size() > kMaxLength || text.find('\0') != text.npos) return Fail();
  Split split;
  if (!SplitAbsolute(text, split)) return Fail();

  const SchemeRow* row = nullptr;
  for (const SchemeRow& candidate : kSchemes) {
    if (split.scheme == candidate.name) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return Fail();
  bool hasHost = split.parts[kHost].has_value();
  if (row->scheme == UrlScheme::File ? !hasHost && !split.parts[kPath] : !hasHost) return Fail();

  // Every reader of the address must find the host this one finds. A user
  // name or password before the host is not taken: with a numeric password
  // the port's leading digits would send the request to the user's name as
  // a host, and without one the host would be the name joined to it. Nor is
  // a backslash in the authority: here it ends the host or the port, while
  // proxies and gateways read on to the next "/", "?" or "#" and take what
  // follows an at sign there as the host.
  if (row->scheme == UrlScheme::Http || row->scheme == UrlScheme::Https) {
    const std::string_view portText = split.parts[kPortText].value_or(std::string_view());
    if (split.parts[kHost]->find('@') != std::string_view::npos || portText.find_first_of("@\\") != portText.npos ||
        split.parts[kPath].value_or(std::string_view()).starts_with('\\')) {
      return Fail();
    }
    // A host the resolver reads as an address (127.0.0.0x15, 2130706453) is
    // that address to the cookies, the credentials, the proxy bypass, the
    // cache and the history alike: the text names it as it was read.
    std::string host;
    switch (ReadHost(*split.parts[kHost], host)) {
      case HostReading::kRefused: return Fail();
      case HostReading::kRewritten:
        text.replace(static_cast<std::size_t>(split.parts[kHost]->data() - text.data()), split.parts[kHost]->size(),
                     host);
        return ParseOwnText(std::move(text));
      case HostReading::kAsWritten: break;
    }
  }
  std::uint32_t port = row->defaultPort;
  if (split.parts[kPortText]) {
    if (row->scheme == UrlScheme::File || row->scheme == UrlScheme::Mailto) return Fail();
    port = PortValue(*split.parts[kPortText]);
  }
  if ((row->scheme == UrlScheme::Http || row->scheme == UrlScheme::Https) &&
      (port == 0 || port > 65535)) {
    return Fail();
  }

  // Schemes differ in case only as written (RFC 3986): the whole text takes
  // the lower-case one that the stack and every comparison of URLs expect.
  text.replace(0, split.scheme.size(), split.scheme);
  if (!text_.Assign(std::string_view(text).substr(0, text.find('#'))) || !StoreParts(split)) return Fail();
  scheme_ = row->scheme;
  port_ = static_cast<std::uint16_t>(port);
  return true;
}

bool Url::AppendQuery(std::string_view query) {
  if (query.empty()) return true;
  std::string whole(text_.Data());
  if (parts_[kQuery] == kAbsent) {
    whole += '?';
  } else if (working_.Data()[parts_[kQuery]] != '\0') {
    whole += '&';
  }
  whole.append(query);
  return Parse(whole);
}

const char* Url::GetPart(UrlPart part) const {
  auto field = [&](Field f, const char* absent) {
    return parts_[f] == kAbsent ? absent : working_.Data() + parts_[f];
  };
  switch (part) {
    case UrlPart::Scheme: return field(kScheme, nullptr);
    case UrlPart::Host: return field(kHost, "");
    case UrlPart::PortText: return field(kPortText, "");
    case UrlPart::Path: return field(kPath, "/");
    case UrlPart::Query: return field(kQuery, "");
    case UrlPart::Fragment: return field(kFragment, "");
    case UrlPart::Whole: return text_.Data();
  }
  return nullptr;
}

bool Url::Equals(const Url& a, const Url& b) {
  return &a == &b || std::strcmp(a.text_.Data(), b.text_.Data()) == 0;
}

bool Url::SameOrigin(const Url& a, const Url& b) {
  const char* aScheme = a.GetPart(UrlPart::Scheme);
  const char* bScheme = b.GetPart(UrlPart::Scheme);
  if (aScheme == nullptr || bScheme == nullptr || a.scheme_ != b.scheme_ || a.port_ != b.port_) return false;
  const std::string_view aHost = a.GetPart(UrlPart::Host);
  return !aHost.empty() && EqualsNoCaseAscii(aHost, b.GetPart(UrlPart::Host));
}
