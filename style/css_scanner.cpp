#include "style/css_scanner.h"

#include <algorithm>
#include <cstring>

#include "style/css_text.h"

namespace {

bool IsHex(int c) { return c >= 0 && CssHexDigit(static_cast<char32_t>(c)) >= 0; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsCssSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The escape and string rules overlap (a backslash is also an ordinary
// string character), so strings and url() bodies are matched by following
// every reading at once: a small set of states.
enum : unsigned {
  kIn = 1,        // ready for the next character
  kBackslash = 2, // just read a backslash that may start an escape
  kCr = 4,        // read backslash + CR; a LF may follow
  kOptSpace = 8,  // a hexadecimal escape just ended; one white space may follow
  kHex1 = 16,     // kHex1 << (k - 1): k hexadecimal digits of an escape read
};

struct BodyRules {
  int quote;      // the closing quote, or -1 for a url() body
  bool IsPlain(int c) const {
    if (c >= 0x80) return true;
    if (quote < 0) return c == '!' || (c >= '#' && c <= '&') || (c >= '*' && c <= '~');
    return c == '\t' || (c >= ' ' && c <= '~' && c != quote);
  }
};

// One step of the state set over character c; `closed` is set when c ends
// the string here.
unsigned Step(const BodyRules& rules, unsigned states, int c, bool& closed) {
  unsigned next = 0;
  closed = false;
  if (states & kIn) {
    if (c == rules.quote) closed = true;
    else if (rules.IsPlain(c)) next |= kIn;
    if (c == '\\') next |= kBackslash;
  }
  if (states & kBackslash) {
    if (IsHex(c)) next |= kHex1 | kIn | kOptSpace;
    if ((c >= ' ' && c <= '~') || c >= 0x80) next |= kIn;
    if (rules.quote >= 0 && (c == '\n' || c == '\f')) next |= kIn;
    if (rules.quote >= 0 && c == '\r') next |= kCr | kIn;
  }
  for (unsigned k = 1; k < 6; ++k) {
    if ((states & (kHex1 << (k - 1))) && IsHex(c)) {
      if (k + 1 < 6) next |= kHex1 << k;
      next |= kIn | kOptSpace;
    }
  }
  if ((states & kOptSpace) && IsCssSpace(c)) next |= kIn;
  if ((states & kCr) && c == '\n') next |= kIn;
  return next;
}

// The best candidate so far; rules are offered in their order, so a later
// rule wins only with a longer match.
struct Best {
  std::size_t length = 0;
  int code = 0;
  void Offer(std::size_t len, int c) {
    if (len > length) {
      length = len;
      code = c;
    }
  }
};

constexpr const char* kUnits[] = {"em", "ex", "px", "cm", "mm", "in", "pt", "pc",
                                  "deg", "rad", "grad", "ms", "s", "hz", "khz"};
constexpr const char* kAtKeywords[] = {"import", "page", "media", "font-face", "charset"};

}  // namespace

CssScanner::CssScanner() = default;

void CssScanner::Attach(WideInputStream* stream) {
  m_stream = stream;
  m_tokenStart = m_tokenLength = m_end = 0;
  m_atEnd = stream == nullptr;
  m_overflow = false;
  m_noCommentEnd = false;
  m_line = 1;
}

bool CssScanner::Fill() {
  if (m_atEnd || m_overflow) return false;
  if (m_tokenStart > 0) {
    std::copy(m_buffer.begin() + m_tokenStart, m_buffer.begin() + m_end, m_buffer.begin());
    m_end -= m_tokenStart;
    m_tokenStart = 0;
  }
  if (m_end == kBufferSize) {
    m_overflow = true;
    return false;
  }
  // The buffer grows as the text needs it: short attribute texts stay cheap.
  if (m_end == m_buffer.size()) m_buffer.resize(std::min(kBufferSize, std::max<std::size_t>(256, 2 * m_buffer.size())));
  std::size_t got = m_stream->Read(m_buffer.data() + m_end, std::min(kReadSize, m_buffer.size() - m_end));
  if (got == 0) {
    m_atEnd = true;
    return false;
  }
  m_end += got;
  return true;
}

int CssScanner::Peek(std::size_t offset) {
  while (m_tokenStart + offset >= m_end) {
    if (!Fill()) return -1;
  }
  return m_buffer[m_tokenStart + offset];
}

bool CssScanner::LiteralAt(std::size_t offset, const char* lower) {
  for (std::size_t i = 0; lower[i]; ++i) {
    if (LowerAscii(Peek(offset + i)) != lower[i]) return false;
  }
  return true;
}

std::size_t CssScanner::MatchEscape(std::size_t at) {
  int c = Peek(at + 1);
  if (IsHex(c)) {
    std::size_t length = 1;
    while (length <= 6 && IsHex(Peek(at + length))) ++length;
    if (IsCssSpace(Peek(at + length))) ++length;
    return length;
  }
  return (c >= ' ' && c <= '~') || c >= 0x80 ? 2 : 0;
}

std::size_t CssScanner::MatchNameChar(std::size_t at, bool start) {
  int c = Peek(at);
  if (c < 0) return 0;
  if ((LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z') || c == '_' || c >= 0x80) return 1;
  if (!start && (IsDigit(c) || c == '-')) return 1;
  return c == '\\' ? MatchEscape(at) : 0;
}

std::size_t CssScanner::MatchIdent(std::size_t at) {
  std::size_t length = MatchNameChar(at, true);
  if (length == 0) return 0;
  while (std::size_t more = MatchNameChar(at + length, false)) length += more;
  return length;
}

std::size_t CssScanner::MatchName(std::size_t at) {
  std::size_t length = 0;
  while (std::size_t more = MatchNameChar(at + length, false)) length += more;
  return length;
}

std::size_t CssScanner::MatchNum(std::size_t at) {
  std::size_t length = 0;
  while (IsDigit(Peek(at + length))) ++length;
  if (Peek(at + length) == '.' && IsDigit(Peek(at + length + 1))) {
    length += 2;
    while (IsDigit(Peek(at + length))) ++length;
  }
  return length;
}

std::size_t CssScanner::MatchSpace(std::size_t at) {
  std::size_t length = 0;
  while (IsCssSpace(Peek(at + length))) ++length;
  return length;
}

std::size_t CssScanner::MatchComment() {
  if (Peek(0) != '/' || Peek(1) != '*' || m_noCommentEnd) return 0;
  for (std::size_t i = 2;; ++i) {
    int c = Peek(i);
    if (c < 0) {
      // No later comment can end either: remember it instead of rescanning.
      if (!m_overflow) m_noCommentEnd = true;
      return 0;
    }
    if (c == '*' && Peek(i + 1) == '/') return i + 2;
  }
}

std::vector<std::size_t> CssScanner::MatchStringEnds(std::size_t at) {
  std::vector<std::size_t> ends;
  BodyRules rules{Peek(at)};
  unsigned states = kIn;
  for (std::size_t i = at + 1; states != 0; ++i) {
    int c = Peek(i);
    if (c < 0) break;
    bool closed = false;
    states = Step(rules, states, c, closed);
    if (closed) ends.push_back(i + 1);
  }
  return ends;
}

std::size_t CssScanner::MatchUri() {
  std::size_t body = 4 + MatchSpace(4);
  std::size_t best = 0;
  auto closeAt = [&](std::size_t at) {
    std::size_t close = at + MatchSpace(at);
    if (Peek(close) == ')') best = std::max(best, close + 1);
  };
  int first = Peek(body);
  if (first == '"' || first == '\'') {
    for (std::size_t end : MatchStringEnds(body)) closeAt(end);
  }
  BodyRules rules{-1};
  unsigned states = kIn;
  for (std::size_t i = body; states != 0; ++i) {
    if (states & kIn) closeAt(i);
    int c = Peek(i);
    if (c < 0) break;
    bool closed = false;
    states = Step(rules, states, c, closed);
  }
  return best;
}

std::size_t CssScanner::MatchUnicodeRange() {
  std::size_t hex = 0;
  while (hex < 7 && IsHex(Peek(2 + hex))) ++hex;
  std::size_t best = 0;
  if (hex >= 1 && hex <= 6 && Peek(2 + hex) == '-') {
    std::size_t second = 0;
    while (second < 6 && IsHex(Peek(3 + hex + second))) ++second;
    if (second > 0) best = 3 + hex + second;
  }
  std::size_t digits = std::min<std::size_t>(hex, 6);
  std::size_t marks = 0;
  while (digits + marks < 6 && Peek(2 + digits + marks) == '?') ++marks;
  if (digits + marks > 0) best = std::max(best, 2 + digits + marks);
  return best;
}

void CssScanner::MatchNumeric(std::size_t& length, int& code) {
  std::size_t num = MatchNum(0);
  if (num == 0) return;
  Best best;
  for (int i = 0; i < static_cast<int>(std::size(kUnits)); ++i) {
    if (LiteralAt(num, kUnits[i])) best.Offer(num + std::strlen(kUnits[i]), CssToken::kEms + i);
  }
  if (std::size_t unit = MatchIdent(num)) best.Offer(num + unit, CssToken::kDimension);
  if (Peek(num) == '%') best.Offer(num + 1, CssToken::kPercentage);
  best.Offer(num, CssToken::kNumber);
  length = best.length;
  code = best.code;
}

void CssScanner::MatchIdentLike(std::size_t& length, int& code) {
  Best best;
  std::size_t ident = MatchIdent(0);
  best.Offer(ident, CssToken::kIdent);
  if (LiteralAt(0, "url(")) best.Offer(MatchUri(), CssToken::kUri);
  if (ident > 0 && Peek(ident) == '(') best.Offer(ident + 1, CssToken::kFunction);
  if (LiteralAt(0, "u+")) best.Offer(MatchUnicodeRange(), CssToken::kUnicodeRange);
  length = best.length;
  code = best.code;
}

void CssScanner::MatchAt(std::size_t& length, int& code) {
  Best best;
  for (int i = 0; i < static_cast<int>(std::size(kAtKeywords)); ++i) {
    if (LiteralAt(1, kAtKeywords[i])) best.Offer(1 + std::strlen(kAtKeywords[i]), CssToken::kImportSym + i);
  }
  if (std::size_t ident = MatchIdent(1)) best.Offer(1 + ident, CssToken::kAtKeyword);
  length = best.length;
  code = best.code;
}

int CssScanner::NextToken() {
  m_tokenStart += m_tokenLength;
  m_tokenLength = 0;
  for (;;) {
    int c = Peek(0);
    if (c < 0) return CssToken::kEnd;
    std::size_t length = 0;
    int code = 0;
    if (IsCssSpace(c)) {
      length = MatchSpace(0);
      code = CssToken::kSpace;
    } else if (c == '/') {
      if (std::size_t comment = MatchComment()) {
        m_line += static_cast<int>(std::count(TokenText(), TokenText() + comment, u'\n'));
        m_tokenStart += comment;
        continue;
      }
    } else if (c == '<' && LiteralAt(0, "<!--")) {
      length = 4;
      code = CssToken::kCdo;
    } else if (c == '-' && LiteralAt(0, "-->")) {
      length = 3;
      code = CssToken::kCdc;
    } else if ((c == '~' || c == '|') && Peek(1) == '=') {
      length = 2;
      code = c == '~' ? CssToken::kIncludes : CssToken::kDashMatch;
    } else if (c == '"' || c == '\'') {
      std::vector<std::size_t> ends = MatchStringEnds(0);
      if (!ends.empty()) {
        length = ends.back();
        code = CssToken::kString;
      }
    } else if (c == '#') {
      if (std::size_t name = MatchName(1)) {
        length = 1 + name;
        code = CssToken::kHash;
      }
    } else if (c == '@') {
      MatchAt(length, code);
    } else if (c == '!') {
      std::size_t space = MatchSpace(1);
      if (LiteralAt(1 + space, "important")) {
        length = 1 + space + 9;
        code = CssToken::kImportant;
      }
    } else if (IsDigit(c) || c == '.') {
      MatchNumeric(length, code);
    } else if (MatchNameChar(0, true) > 0) {
      MatchIdentLike(length, code);
    }
    if (m_overflow) {
      // Longer than the buffer: a comment is skipped like any other, any
      // other token is dropped, and scanning goes on after it.
      const int code = SkipOverlong(c);
      if (code == kSkippedComment) continue;
      return code;
    }
    if (length == 0) {
      length = 1;
      code = c;
    }
    m_tokenLength = length;
    m_line += static_cast<int>(std::count(TokenText(), TokenText() + length, u'\n'));
    return code;
  }
}

int CssScanner::SkipOverlong(int first) {
  m_overflow = false;
  if (first == '/') {
    // Only a comment reads this far from a '/'; an unterminated one runs to the end.
    SkipChars(2);
    for (int c; (c = Peek(0)) >= 0;) {
      SkipChars(1);
      if (c == '*' && Peek(0) == '/') {
        SkipChars(1);
        break;
      }
    }
    return kSkippedComment;
  }
  if (IsCssSpace(first)) {
    while (IsCssSpace(Peek(0))) SkipChars(1);
    return CssToken::kSpace;
  }
  if (first == '"' || first == '\'') {
    SkipChars(1);
    SkipStringBody(first);
  } else if (LiteralAt(0, "url(")) {
    SkipChars(4);
    for (int c; (c = Peek(0)) >= 0 && c != ')';) {
      SkipChars(1);
      if (c == '"' || c == '\'') SkipStringBody(c);
    }
    if (Peek(0) == ')') SkipChars(1);
  } else {
    // Names, numbers and the like: up to the first character none of them holds.
    SkipChars(1);
    for (int c; (c = Peek(0)) >= 0;) {
      if (c == '\\') SkipChars(1);
      else if (!(MatchNameChar(0, false) > 0 || c == '.' || c == '%' || c == '+' || c == '?')) break;
      SkipChars(1);
    }
  }
  return CssToken::kDropped;
}

// Up to and past the closing quote; a raw line break or the end stops it.
void CssScanner::SkipStringBody(int quote) {
  for (int c; (c = Peek(0)) >= 0;) {
    if (c == '\n' || c == '\r' || c == '\f') return;
    SkipChars(1);
    if (c == quote) return;
    if (c == '\\' && Peek(0) >= 0) SkipChars(1);
  }
}

// Consumes characters from the token start without making a token of them.
void CssScanner::SkipChars(std::size_t count) {
  for (std::size_t i = 0; i < count && Peek(0) >= 0; ++i) {
    if (m_buffer[m_tokenStart] == u'\n') ++m_line;
    ++m_tokenStart;
  }
}
