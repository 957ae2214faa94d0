// An absolute URL of one of four schemes, held as 8-bit text and split into
// its parts. Not locked: each object belongs to one owner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/inline_buffer.h"

enum class UrlScheme : std::int32_t { Http = 0, Https = 1, File = 2, Mailto = 3 };

// The index given to Url::GetPart.
enum class UrlPart : int {
  Scheme = 0,    // lower case; null when absent
  Host = 1,      // "" when absent
  PortText = 2,  // as written; "" when absent
  Path = 3,      // "/" when absent
  Query = 4,     // without the "?"; "" when absent
  Fragment = 5,  // without the "#"; "" when absent
  Whole = 6,     // the whole URL without its fragment, its scheme in lower case; "" for a new URL
};

class Url {
 public:
  // The longest URL text that parses.
  static constexpr std::size_t kMaxLength = 4096;
  // The longest base or reference that resolution takes.
  static constexpr std::size_t kMaxResolveInput = 4099;

  Url();
  // Copies everything but the requested text, which the copy does not have.
  Url(const Url& other);
  Url& operator=(const Url& other) { return Assign(other); }
  Url& Assign(const Url& other);
  ~Url() = default;

  // Forgets the requested text, then parses `text` as an absolute URL
  // (relative false) or resolves it against this URL (relative true).
  bool Set(std::string_view text, bool relative);
  // As Set, but first keeps the current text as the requested text when
  // there is none yet (redirects keep the address first asked for).
  bool Resolve(std::string_view text, bool relative);
  // On failure of any of these the URL is left empty. The host of an http
  // or https URL is held as ReadHost (url_host.h) reads it: an address in
  // dotted decimal, in the whole text too; one it refuses fails the parse.
  bool Parse(std::string_view text);
  bool ResolveRelative(std::string_view reference);
  // Appends "?query" or "&query"; the fragment is lost.
  bool AppendQuery(std::string_view query);
  // What follows the last "/" in the whole text of any URL `reference`
  // resolves to, read off the reference alone: that text ends in "/" and
  // the piece, or is the piece. None when the reference does not show it:
  // it has no path of its own (the base's comes first), its last segment
  // is "." or "..", it holds a backslash (which parts file paths), or no
  // "/" follows a host of its own (which may be written otherwise).
  static std::optional<std::string_view> ResolvedLastPiece(std::string_view reference);

  // What an http or https URL is sent as, written from its parts. The
  // request target: the path ("/" when absent) and, when there is a query,
  // "?" and the query; http://h:8080?q gives /?q.
  std::string RequestTarget() const;
  // The absolute URI a proxy or a WAP gateway is sent: the scheme, "://",
  // the host, ":" and the port when one was written, and the request
  // target. Its authority holds the host and port alone, so every reader
  // of it finds the host this URL names.
  std::string AbsoluteUri() const;

  // The part by the table of UrlPart; null for an absent scheme and for an
  // index outside the table. Valid until this URL changes.
  const char* GetPart(UrlPart part) const;
  const char* GetPart(int index) const { return GetPart(static_cast<UrlPart>(index)); }

  UrlScheme Scheme() const { return scheme_; }
  std::uint16_t Port() const { return port_; }
  // The URL held before the first resolution since the last Set; "" if none.
  const char* RequestedText() const { return requested_.Data(); }

  // Same object, or the same whole text (fragments excluded, case-sensitive).
  static bool Equals(const Url& a, const Url& b);
  // Same scheme, host (any case) and port, the port a scheme's default when
  // not written: what credentials are given for. Never true for an empty URL.
  static bool SameOrigin(const Url& a, const Url& b);

 private:
  enum Field { kScheme, kHost, kPortText, kPath, kQuery, kFragment, kFieldCount };
  static constexpr std::int32_t kAbsent = -1;

  void Clear();
  bool Fail();
  // The split of an absolute URL; false when it is malformed.
  struct Split;
  static bool SplitAbsolute(std::string_view text, Split& split);
  // Stores the parts, each terminated, in the working copy.
  bool StoreParts(const Split& split);
  // Parse of a text that is none of this URL's own parts.
  bool ParseOwnText(std::string text);

  InlineBuffer<char, 64> text_;
  InlineBuffer<char, 64> working_;
  InlineBuffer<char, 4> requested_;
  // Offsets of the parts in the working copy, kAbsent when absent.
  std::int32_t parts_[kFieldCount];
  std::uint32_t workingLength_ = 0;
  UrlScheme scheme_ = UrlScheme::Http;
  std::uint16_t port_ = 80;
};
