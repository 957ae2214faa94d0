/*
 * Cuts a Set-Cookie value into cookies with one position that moves forward over the caller's
 * text. Run collects what ReadCookie finds; ReadCookie takes names itself, values through
 * ReadValue, and files attributes through Record. The End it returns tells Run to read another
 * cookie, to stop with this one kept, or to stop with it dropped. The scanner holds only a view,
 * so the text must outlive it.
 */
#include "loading/fetching/cookies/cookie_parser.h"

#include <set>

#include "base/text/ascii_no_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<ParsedCookie> Run() {
    std::vector<ParsedCookie> cookies;
    SkipBlanks();
    while (pos_ < text_.size()) {
      ParsedCookieState cookie;
      End end = ReadCookie(cookie);
      if (end == End::kInvalid) break;
      if (cookie.present) cookies.push_back(std::move(cookie.parsed));
      if (end == End::kHeader) break;
    }
    return cookies;
  }

 private:
  enum class End { kCookie, kHeader, kInvalid };
  struct ParsedCookieState {
    ParsedCookie parsed;
    bool present = false;
  };

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // "secure" (in any case) alone before ";", "," or the end.
  bool AtBareSecure() {
    if (!EqualsNoCaseAscii(text_.substr(pos_, 6), "secure")) return false;
    // "Secure ; Path=/" passes this test, while "secure=1" fails it and is read as an ordinary
    // pair.
    std::size_t after = pos_ + 6;
    while (after < text_.size() && IsBlank(text_[after])) ++after;
    return after == text_.size() || text_[after] == ';' || text_[after] == ',';
  }

  End ReadCookie(ParsedCookieState& cookie) {
    std::set<std::string> seen;
    bool first = true;
    for (;;) {
      std::string name;
      std::string value;
      if (AtBareSecure()) {
        name = "secure";
        pos_ += 6;
      } else {
        std::size_t equals = text_.find('=', pos_);
        // With no "=" left the rest is ignored, but a pair already read stands: "a=1; HttpOnly"
        // still gives a=1.
        if (equals == std::string_view::npos) return End::kHeader;
        name.assign(text_.substr(pos_, equals - pos_));
        pos_ = equals + 1;
        SkipBlanks();
        if (!ReadValue(value)) return End::kInvalid;
      }
      // The first pair is the cookie itself whatever its name, and it takes no part in the
      // duplicate check below.
      if (first) {
        cookie.parsed.name = std::move(name);
        cookie.parsed.value = std::move(value);
        cookie.present = true;
        first = false;
      } else if (name.empty() || name[0] != '$') {
        // Attribute names have no case: Path and path are the same attribute.
        for (char& c : name) c = LowerAscii(c);
        // A repeated attribute, known or not, voids the whole cookie: "a=1; Path=/; path=/b"
        // yields nothing.
        if (!seen.insert(name).second) return End::kInvalid;
        Record(cookie.parsed, name, std::move(value));
      }
      SkipBlanks();
      if (pos_ >= text_.size()) return End::kHeader;
      char c = text_[pos_++];
      SkipBlanks();
      if (c == ',') return pos_ < text_.size() ? End::kCookie : End::kHeader;
      if (c != ';') return End::kInvalid;
      if (pos_ >= text_.size()) return End::kHeader;
    }
  }

  // Up to ";" or the end; a double quote runs to the next one, both kept.
  bool ReadValue(std::string& value) {
    // A comma does not end the value, so a date such as "Wed, 09 Jun" stays whole. Commas
    // therefore part cookies only after a closing quote or a bare "secure": a="1", b=2 gives two
    // cookies, but a=1, b=2 gives one with the value "1, b=2".
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ';' && text_[pos_] != '"') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      std::size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) return false;
      pos_ = close + 1;
    }
    value.assign(text_.substr(start, pos_ - start));
    return true;
  }

  static void Record(ParsedCookie& cookie, const std::string& name, std::string value) {
    ParsedCookie::Attribute* attribute = nullptr;
    if (name == "version") attribute = &cookie.version;
    else if (name == "max-age") attribute = &cookie.maxAge;
    else if (name == "expires") attribute = &cookie.expires;
    else if (name == "path") attribute = &cookie.path;
    else if (name == "domain") attribute = &cookie.domain;
    else if (name == "secure") attribute = &cookie.secure;
    else if (name == "comment") attribute = &cookie.comment;
    if (attribute == nullptr) return;
    if (attribute == &cookie.secure) value = "true";
    if (attribute == &cookie.domain && !value.empty() && value[0] != '.') value.insert(0, ".");
    attribute->present = true;
    attribute->value = std::move(value);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<ParsedCookie> ParseSetCookie(std::string_view header) { return Scanner(header).Run(); }
