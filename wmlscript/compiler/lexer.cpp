#include "wmlscript/compiler/lexer.h"

#include <cstring>

namespace wsc {

namespace {

constexpr const char* kKeywords[] = {
    "var", "function", "use", "url", "if", "else", "for", "true", "false", "while", "access", "equiv", "meta", "agent",
    "extern", "name", "break", "path", "continue", "return", "div", "header", "typeof", "http", "domain", "user",
    "invalid", "isvalid"};
constexpr const char* kReserved[] = {"case", "default", "finally", "struct", "catch", "do", "import",
                                     "super", "class", "enum", "private", "switch", "const", "export",
                                     "public", "throw", "debugger", "extends", "sizeof", "try"};
// Longest match first, in table order.
constexpr const char* kOperators[] = {
    "==", "=", ">>>=", ">>>", ">>=", ">>", ">=", ">", "<<=", "<<", "<=", "<", "!=", "!", ",", "~", "?",
    ":",  ".", "&&",   "&=",  "&",   "||", "|=", "|", "++", "+=", "+",  "--", "-=", "-", "*=", "*", "//",
    "/*", "/=", "/",   "^=",  "^",   "%=", "%",  "(", ")",  "{",  "}",  "[",  "]",  ";", "#", "\\"};

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHex(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(unsigned char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
// Bytes of 0x80 and above continue identifiers (UTF-8 letters).
bool IsIdentifierChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c >= 0x80; }

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

Lexer::Lexer(const char* text, size_t length) : text_(text), length_(length) {}

void Lexer::PushBack(Token token) { pushed_.push_back(std::move(token)); }

Token Lexer::Next() {
  if (!pushed_.empty()) {
    Token t = std::move(pushed_.back());
    pushed_.pop_back();
    return t;
  }
  Token t = Read();
  previous_ = t.kind;
  return t;
}

std::string Lexer::LineText(int line) const {
  size_t start = 0;
  for (int l = 0; l < line && start < length_; ++start)
    if (text_[start] == '\n') ++l;
  size_t end = start;
  while (end < length_ && text_[end] != '\n' && text_[end] != '\r') ++end;
  return std::string(text_ + start, end - start);
}

bool Lexer::ReadEscape(std::string& out) {
  if (pos_ >= length_) return false;
  unsigned char c = static_cast<unsigned char>(text_[pos_++]);
  switch (c | 0x20) {
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'x':
    case 'u': {
      int digits = (c | 0x20) == 'x' ? 2 : 4;
      uint32_t value = 0;
      int read = 0;
      while (read < digits && pos_ < length_ && IsHex(static_cast<unsigned char>(text_[pos_]))) {
        value = value * 16 + static_cast<uint32_t>(HexValue(static_cast<unsigned char>(text_[pos_++])));
        ++read;
      }
      if (read == 0) return false;
      if (digits == 2) out += static_cast<char>(value);
      else AppendUtf8(out, value);
      return true;
    }
    default: break;
  }
  if (c >= '0' && c <= '7') {
    uint32_t value = c - '0';
    for (int k = 0; k < 2 && pos_ < length_ && text_[pos_] >= '0' && text_[pos_] <= '7'; ++k) {
      uint32_t next = value * 8 + static_cast<uint32_t>(text_[pos_] - '0');
      if (next > 0xFF) break;
      value = next;
      ++pos_;
    }
    out += static_cast<char>(value);
    return true;
  }
  if (c == '"' || c == '\'' || c == '\\' || c == '/') {
    out += static_cast<char>(c);
    return true;
  }
  return false;
}

Token Lexer::Read() {
  for (;;) {
    while (pos_ < length_ && static_cast<unsigned char>(text_[pos_]) <= ' ') {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
    Token t;
    t.line = line_;
    if (pos_ >= length_) return t;
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c >= 0x80 && c <= 0xBF) {
      pos_ = length_;  // a stray continuation byte ends the input
      return t;
    }
    size_t start = pos_;
    if (IsLetter(c) || c >= 0xC0) {
      while (pos_ < length_ && IsIdentifierChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      t.text.assign(text_ + start, pos_ - start);
      t.kind = Tok::kIdentifier;
      for (int i = 0; i < static_cast<int>(std::size(kKeywords)); ++i)
        if (t.text == kKeywords[i]) {
          t.kind = Tok::kKeyword;
          t.code = i;
        }
      for (int i = 0; i < static_cast<int>(std::size(kReserved)); ++i)
        if (t.text == kReserved[i]) {
          t.kind = Tok::kReserved;
          t.code = i;
        }
      if (t.kind == Tok::kKeyword && t.code == kKwDiv && pos_ < length_ && text_[pos_] == '=') {
        ++pos_;
        t.kind = Tok::kOperator;
        t.code = kOpIdivAssign;
        t.text = "div=";
      }
      return t;
    }
    bool leadingDot = c == '.' && previous_ != Tok::kIdentifier && pos_ + 1 < length_ &&
                      IsDigit(static_cast<unsigned char>(text_[pos_ + 1]));
    if (IsDigit(c) || leadingDot) {
      t.kind = Tok::kDecimal;
      if (c == '0' && pos_ + 1 < length_ && (text_[pos_ + 1] | 0x20) == 'x') {
        pos_ += 2;
        size_t digits = pos_;
        while (pos_ < length_ && IsHex(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ == digits) throw LexError{36};
        t.kind = Tok::kHex;
        for (size_t i = digits; i < pos_; ++i)
          t.text += static_cast<char>(text_[i] >= 'a' && text_[i] <= 'f' ? text_[i] - 32 : text_[i]);
        return t;
      }
      if (c == '0' && !leadingDot) {
        ++pos_;
        if (pos_ < length_ && text_[pos_] != '.' && (text_[pos_] | 0x20) != 'e') {
          while (pos_ < length_ && text_[pos_] >= '0' && text_[pos_] <= '7') ++pos_;
          if (pos_ - start > 1) t.kind = Tok::kOctal;
          t.text.assign(text_ + start, pos_ - start);
          return t;
        }
      }
      while (pos_ < length_ && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ < length_ && text_[pos_] == '.') {  // "1." is a float too
        t.kind = Tok::kFloat;
        ++pos_;
        while (pos_ < length_ && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      }
      if (pos_ < length_ && (text_[pos_] | 0x20) == 'e') {
        size_t save = pos_++;
        if (pos_ < length_ && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        size_t digits = pos_;
        while (pos_ < length_ && IsDigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ == digits) pos_ = save;  // no exponent after all
        else t.kind = Tok::kFloat;
      }
      t.text = leadingDot ? "0" : "";
      t.text.append(text_ + start, pos_ - start);
      return t;
    }
    if (c == '"' || c == '\'') {
      ++pos_;
      t.kind = Tok::kString;
      for (;;) {
        if (pos_ >= length_ || text_[pos_] == '\n' || text_[pos_] == '\r') throw LexError{34};
        char ch = text_[pos_++];
        if (ch == static_cast<char>(c)) break;
        if (ch == '\\') {
          if (!ReadEscape(t.text)) throw LexError{34};
        } else {
          t.text += ch;
        }
      }
      return t;
    }
    for (int i = 0; i < static_cast<int>(std::size(kOperators)); ++i) {
      size_t n = std::strlen(kOperators[i]);
      if (pos_ + n <= length_ && std::memcmp(text_ + pos_, kOperators[i], n) == 0) {
        pos_ += n;
        if (i == kOpLineComment) {
          while (pos_ < length_ && text_[pos_] != '\n') ++pos_;
        } else if (i == kOpBlockComment) {
          while (pos_ < length_ && !(text_[pos_] == '*' && pos_ + 1 < length_ && text_[pos_ + 1] == '/')) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
          }
          pos_ = pos_ < length_ ? pos_ + 2 : length_;
        } else {
          t.kind = Tok::kOperator;
          t.code = i;
          t.text = kOperators[i];
          return t;
        }
        goto next_token;
      }
    }
    throw LexError{36};
  next_token:;
  }
}

}  // namespace wsc
