/*
 * Turns HTTP header text into WSP binary headers. The functions at the end look up the tables for
 * the version, then run one HeaderEncoder over a 0-terminated text with a scratch vector as
 * output. Its steps share one cursor and that output: Line reads a name and picks the field's
 * encoder, Value calls the routine for it, and that routine reads the value and writes its bytes.
 * A step that faults leaves the bytes it has already written, so its caller decides whether to
 * keep or drop them. Values with a length in front are written first, and InsertValueLength is
 * called with their start once they are complete.
 */
#include "stack/wsp/header_encoder.h"

#include <new>
#include <string_view>
#include <vector>

#include "stack/sys/byte_buffer.h"
#include "stack/wsp/wsp_tables.h"
#include "stack/wsp/wsp_text.h"
#include "stack/wsp/wsp_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The cast keeps bytes from 0x80 up out of the control range where char is signed. Tab, CR, LF and
// the ending 0 all count as controls, so scans that stop here also stop at the end of a line.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
// End of a blank-free value: a blank, tab, line break or the end of the text.
bool EndsValue(char c) { return c == 0 || IsBlank(c) || IsLineBreak(c); }

// HTTP separators; media types allow the slash inside their token.
bool IsSeparator(char c, bool mediaType) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '@': case ',': case ';': case ':':
    case '\\': case '[': case ']': case '?': case '=': case '{': case '}': case '"':
    case ' ': case '\t':
      return true;
    case '/':
      return !mediaType;
    default:
      return false;
  }
}

// False for the ending 0 and for bytes above 0x7E, so a token scan cannot run past the text.
bool IsTokenChar(char c, bool mediaType) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u <= 0x7E && !IsSeparator(c, mediaType);
}

using Encoder = WspFieldEncoder;

// One encoding call: the text, the cursor and the output. Every step answers
// 0 or the 1-based position of the character it could not encode.
class HeaderEncoder : private WspWriter {
 public:
  // Keeps pointers and a reference only: the text, the tables and the vector must outlive the
  // encoder.
  HeaderEncoder(const char* text, const WspVersionTables& tables, Bytes* out)
      : WspWriter(out), start_(text), p_(text), t_(tables) {}

  // Every successful Line has passed at least a colon, so the loop always advances. Line does not
  // ask for a line break after a value: what a value leaves behind is read as the next line, and
  // faults there if no colon follows its first token.
  int32_t Headers() {
    SkipWhitespace();
    while (*p_) {
      if (int32_t fault = Line()) return fault;
      SkipWhitespace();
    }
    return 0;
  }

  // As Headers, but a line whose value the tables cannot encode goes as an
  // application header, name and value as text: WSP carries any header so.
  // Only a line that is no header line at all (no name and colon) faults.
  int32_t HeadersOrText() {
    SkipWhitespace();
    while (*p_) {
      const char* lineStart = p_;
      // A failing Line may already have written a field code, part of a value or whole earlier
      // elements of a comma list. Cutting back to this size drops them all, so the line is sent
      // once, as text.
      const size_t kept = out_.size();
      if (int32_t fault = Line()) {
        out_.resize(kept);
        p_ = lineStart;
        std::string_view name = Token();
        SkipBlanks();
        // The fault handed back is the one Line reported, not the place where this second reading
        // stopped.
        if (name.empty() || *p_ != ':') return fault;
        ++p_;
        SkipBlanks();
        TextString(name);
        TextString(RestOfLine());
      }
      SkipWhitespace();
    }
    return 0;
  }

  // Takes one value and nothing else: in "text/html x" the type is encoded, then the x gives fault
  // 11. Blanks and line breaks at the end are accepted.
  int32_t ContentType() {
    SkipBlanks();
    if (int32_t fault = MediaType(false)) return fault;
    SkipWhitespace();
    return *p_ ? Fault(p_) : 0;
  }

  // The position of the cursor, for faults that interrupt a step.
  int32_t Here() const { return Fault(p_); }

 private:
  // Counting from 1 keeps a fault at the very first character apart from 0, which means success.
  int32_t Fault(const char* at) const { return static_cast<int32_t>(at - start_ + 1); }

  // --- Text scanning ------------------------------------------------------
  void SkipBlanks() {
    while (IsBlank(*p_)) ++p_;
  }
  // Crosses line breaks, so it belongs between header lines. Inside a value SkipBlanks is used,
  // which cannot slide into the next header.
  void SkipWhitespace() {
    while (IsBlank(*p_) || IsLineBreak(*p_)) ++p_;
  }
  std::string_view Token(bool mediaType = false) {
    const char* begin = p_;
    while (IsTokenChar(*p_, mediaType)) ++p_;
    return {begin, static_cast<size_t>(p_ - begin)};
  }
  // The end of the line at `from`: its line break, unless the next line
  // continues it with a blank or tab (folding).
  static const char* LineEnd(const char* from) {
    // In "a\r\n b\r\nc" the first break is followed by a blank, so the scan goes on and the result
    // points at the second \r. Folded breaks stay inside the text that RestOfLine returns.
    const char* p = from;
    for (;;) {
      while (*p && !IsLineBreak(*p)) ++p;
      if (!*p) return p;
      const char* next = p + 1;
      if (*p == '\r' && *next == '\n') ++next;
      if (!IsBlank(*next)) return p;
      p = next;
    }
  }
  std::string_view RestOfLine() {
    const char* begin = p_;
    p_ = LineEnd(p_);
    return {begin, static_cast<size_t>(p_ - begin)};
  }
  // Unlike Token, this does not stop at separators such as "=" and "/", which Base64 text
  // contains.
  std::string_view UpToBlank() {
    const char* begin = p_;
    while (!EndsValue(*p_)) ++p_;
    return {begin, static_cast<size_t>(p_ - begin)};
  }

  // A decimal number as the platform's unsigned conversion reads it (blanks
  // and a sign first); false when no digit was read, it overflows 32 bits or
  // a letter follows it directly. Moves the cursor only on success.
  bool Number(uint32_t* value) {
    const char* p = p_;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!IsDigit(*p)) return false;
    // v is at most UINT32_MAX before each step, so the 64-bit product cannot overflow before the
    // check below catches it.
    uint64_t v = 0;
    while (IsDigit(*p)) {
      v = v * 10 + static_cast<uint64_t>(*p++ - '0');
      if (v > UINT32_MAX) return false;
    }
    // "-0" is still read as 0, while "-5" is refused.
    if (negative && v != 0) return false;  // wraps far beyond 32 bits
    // "10x" is no number, so callers with a text fallback send it whole. Other characters just end
    // the number: "10;" gives 10 and leaves the cursor on the semicolon.
    if (IsLetter(*p)) return false;
    *value = static_cast<uint32_t>(v);
    p_ = p;
    return true;
  }

  // --- Header lines -------------------------------------------------------
  int32_t Line() {
    std::string_view name = Token();
    const char* nameEnd = p_;
    SkipBlanks();
    // Points right behind the name, before any blanks: "Host x" gives 5.
    if (*p_ != ':') return Fault(nameEnd);
    ++p_;
    SkipBlanks();
    const WspField* field = name.empty() ? nullptr : FindWspField(t_.fields, name);
    const Encoder encoder = field ? field->encoder : Encoder::kNone;
    // Fields without a table entry, or without an encoder of their own, go as name and value text.
    // The whole line is taken, so commas in it do not split it.
    if (encoder == Encoder::kNone) {
      TextString(name);
      TextString(RestOfLine());
      return 0;
    }
    // A comma-separated list becomes one header per element.
    for (;;) {
      // The field code is written again for each element, so "Accept: a/b, c/d" becomes two
      // complete headers. Encoders that consume the rest of the line leave no comma for this loop.
      ShortInteger(field->code);
      if (int32_t fault = Value(encoder)) return fault;
      SkipBlanks();
      if (*p_ != ',') return 0;
      ++p_;
      SkipBlanks();
    }
  }

  int32_t Value(Encoder encoder) {
    // Each routine starts with the cursor on the first non-blank character of the value. Line has
    // already handled kNone, so the fault at the end is not reached from there.
    switch (encoder) {
      case Encoder::kAccept: return MediaType(true);
      case Encoder::kAcceptCharset: return AcceptWithQuality(WspCharsets());
      case Encoder::kAcceptLanguage: return AcceptWithQuality(WspLanguages());
      case Encoder::kAcceptEncoding: return AcceptEncoding();
      case Encoder::kAllow: return Allow();
      case Encoder::kCredentials: return Credentials();
      case Encoder::kCacheControl: return CacheControl();
      case Encoder::kConnection: return Keyword("close");
      case Encoder::kTransferEncoding: return Keyword("chunked");
      case Encoder::kContentEncoding: ContentEncoding(); return 0;
      case Encoder::kContentLanguage: return ContentLanguage();
      case Encoder::kInteger: return IntegerField();
      case Encoder::kText: TextString(RestOfLine()); return 0;
      case Encoder::kContentMd5: return ContentMd5();
      case Encoder::kContentRange: return ContentRange();
      case Encoder::kContentType: return MediaType(false);
      case Encoder::kDate: return DateField();
      case Encoder::kIfRange: return IfRange();
      case Encoder::kPragma: return Pragma();
      case Encoder::kRange: return Range();
      case Encoder::kApplicationId: ApplicationId(); return 0;
      case Encoder::kAcceptApplication: return AcceptApplication();
      case Encoder::kProfileDiff: return ProfileDiff();
      case Encoder::kExpect: return Expect();
      case Encoder::kContentId: return ContentId();
      case Encoder::kNone: break;
    }
    return Fault(p_);
  }

  // Accept and Content-Type: a short form for a known type without
  // parameters, else Value-length, the type and the parameters.
  int32_t MediaType(bool accept) {
    std::string_view type = Token(true);
    const WspCode* known = FindWspName(t_.contentTypes, type);
    // The registered types are searched only when the version's own table has no match, so the
    // version table wins.
    const WspCode* registered = known ? nullptr : FindWspNameExact(WspRegisteredContentTypes(), type);
    const char* afterType = p_;
    SkipBlanks();
    // A registered type takes the long form even without parameters; Parameters then returns at
    // once.
    if (*p_ != ';' && !registered) {
      p_ = afterType;
      if (known) {
        ShortInteger(known->code);
      } else {
        TextString(type);
      }
      return 0;
    }
    // Start of the value proper. If a parameter faults, the method returns before the length is
    // inserted and the output ends with an incomplete value.
    size_t mark = out_.size();
    if (known || registered) {
      IntegerValue((known ? known : registered)->code);
    } else {
      TextString(type);
    }
    // Only a Content-Type of this kind uses the related parameter table; the same type in Accept
    // keeps the ordinary one.
    bool related = !accept && known && known->code == kWspMultipartRelated;
    if (int32_t fault = Parameters(related ? t_.relatedParams : t_.params, ';')) return fault;
    InsertValueLength(mark);
    return 0;
  }

  // Accept-Charset and Accept-Language: the short form when possible, else
  // Value-length, the value and an optional quality.
  int32_t AcceptWithQuality(std::span<const WspCode> table) {
    std::string_view token = Token();
    bool any = token == "*";
    const WspCode* known = any ? nullptr : FindWspName(table, token);
    const char* afterToken = p_;
    SkipBlanks();
    bool quality = *p_ == ';';
    // A known code above kMaxShortInteger does not fit the short form, so it takes the long one
    // even without a quality.
    if (!quality && (!known || known->code <= kMaxShortInteger)) {
      p_ = afterToken;
      if (any) {
        Byte(0x80);
      } else if (known) {
        ShortInteger(known->code);
      } else {
        TextString(token);
      }
      return 0;
    }
    size_t mark = out_.size();
    if (any) {
      Byte(0x80);
    } else if (known) {
      IntegerValue(known->code);
    } else {
      TextString(token);
    }
    if (quality) {
      if (int32_t fault = RequiredQuality()) return fault;
    }
    InsertValueLength(mark);
    return 0;
  }

  int32_t AcceptEncoding() {
    // The token is read once to see whether a ";" follows, then the cursor goes back so that
    // ContentEncoding can read and write it. A "*" gets the byte 0x83 only when a quality follows;
    // otherwise it is treated like any other token.
    const char* begin = p_;
    std::string_view token = Token();
    SkipBlanks();
    if (*p_ != ';') {
      p_ = begin;
      ContentEncoding();
      return 0;
    }
    size_t mark = out_.size();
    if (token == "*") {
      Byte(0x83);
    } else {
      p_ = begin;
      ContentEncoding();
      SkipBlanks();
    }
    if (int32_t fault = RequiredQuality()) return fault;
    InsertValueLength(mark);
    return 0;
  }

  // ";" then "q", "=" and a quality value, which is written without a code.
  int32_t RequiredQuality() {
    // The cursor must stand on the ";" here. For a quality of 1 nothing is written, so the
    // caller's value then holds just the length and the encoding, charset or language.
    ++p_;  // the ";"
    SkipBlanks();
    const char* name = p_;
    if (!EqualsNoCaseAscii(Token(), "q")) return Fault(name);
    SkipBlanks();
    if (*p_ != '=') return Fault(p_);
    ++p_;
    SkipBlanks();
    Quality();
    return 0;
  }

  // The value of "q": 1 (the default) is not written; 0.x and 0.xx become
  // hundredths + 1, 0.xxx thousandths + 100, as a Uintvar.
  void Quality() {
    if (*p_ == '1') {
      SkipQualityRest();
      return;
    }
    while (IsDigit(*p_)) ++p_;
    // Stays 1 when there is no fraction, which is 0 hundredths plus 1: "0" is written as 1.
    uint32_t value = 1;
    if (*p_ == '.') {
      ++p_;
      uint32_t digits = 0, n = 0;
      while (n < 3 && IsDigit(*p_)) {
        digits = digits * 10 + static_cast<uint32_t>(*p_++ - '0');
        ++n;
      }
      // "0.5" gives 5 * 10 + 1 = 51, "0.25" gives 25 + 1 = 26 and "0.333" gives 333 + 100 = 433.
      // Digits after the third are skipped below without rounding.
      value = n == 3 ? digits + 100 : (n == 1 ? digits * 10 : digits) + 1;
    }
    SkipQualityRest();
    Uintvar(value);
  }
  void SkipQualityRest() {
    while (IsDigit(*p_) || *p_ == '.') ++p_;
  }

  int32_t Allow() {
    const char* begin = p_;
    const WspCode* method = FindWspName(WspMethods(), Token());
    // Table entries with a code of 63 or less are refused like unknown names, with the fault at
    // the start of the method.
    if (!method || method->code <= 63) return Fault(begin);
    ShortInteger(method->code);
    return 0;
  }

  int32_t Credentials() {
    const char* begin = p_;
    std::string_view scheme = Token();
    if (scheme.empty()) return Fault(begin);
    size_t mark = out_.size();
    if (EqualsNoCaseAscii(scheme, "Basic")) {
      Byte(0x80);
      // The test keeps the cursor on the ending 0 when the text stops right after the scheme.
      if (*p_) ++p_;  // the one character after the scheme
      const char* credentials = p_;
      std::vector<uint8_t> decoded;
      if (!Base64Decode(UpToBlank(), &decoded)) return Fault(credentials);
      std::string_view pair(reinterpret_cast<const char*>(decoded.data()), decoded.size());
      // Only the first colon separates the two parts: "user:a:b" gives "user" and "a:b". Both are
      // views into decoded, so they must be written before it goes out of scope.
      size_t colon = pair.find(':');
      if (colon == std::string_view::npos) return Fault(credentials);
      TextString(pair.substr(0, colon));
      size_t password = colon + 1;
      while (password < pair.size() && IsBlank(pair[password])) ++password;
      size_t end = password;
      while (end < pair.size() && !IsLineBreak(pair[end])) ++end;
      TextString(pair.substr(password, end - password));
    } else {
      TextString(scheme);
      SkipBlanks();
      // A scheme alone is valid. Otherwise the first parameter follows it without a separator and
      // the others come behind commas, which Parameters consumes before the list loop in Line
      // could take them for new headers.
      if (*p_ && !IsLineBreak(*p_)) {
        if (int32_t fault = Parameter(t_.params)) return fault;
        if (int32_t fault = Parameters(t_.params, ',')) return fault;
      }
    }
    InsertValueLength(mark);
    return 0;
  }

  int32_t CacheControl() {
    const char* begin = p_;
    const WspCode* directive = FindWspName(WspCacheDirectives(), Token());
    // An unknown directive takes the rest of the line with it, commas included, so later
    // directives on that line are not encoded separately.
    if (!directive) {
      p_ = begin;
      size_t mark = out_.size();
      TextString(RestOfLine());
      InsertValueLength(mark);
      return 0;
    }
    if (*p_ != '=') {
      Byte(static_cast<uint8_t>(directive->code));
      return 0;
    }
    ++p_;
    size_t mark = out_.size();
    Byte(static_cast<uint8_t>(directive->code));
    uint32_t seconds;
    // A directive with "=" must have a number. Number leaves the cursor alone on failure, so the
    // fault points at the start of the value.
    if (!Number(&seconds)) return Fault(p_);
    IntegerValue(seconds);
    InsertValueLength(mark);
    return 0;
  }

  // Connection and Transfer-Encoding: one well-known word (0x80) or a token.
  int32_t Keyword(std::string_view word) {
    // Has no fault: any other token, even an empty one, is written as text.
    std::string_view token = Token();
    if (EqualsNoCaseAscii(token, word)) {
      Byte(0x80);
    } else {
      TextString(token);
    }
    return 0;
  }

  void ContentEncoding() {
    std::string_view token = Token();
    if (const WspCode* known = FindWspName(WspContentEncodings(), token)) {
      Byte(static_cast<uint8_t>(known->code));
    } else {
      TextString(token);
    }
  }

  int32_t ContentLanguage() {
    std::string_view token = Token();
    if (token == "*") {
      Byte(0x80);
    } else if (const WspCode* known = FindWspName(WspLanguages(), token)) {
      IntegerValue(known->code);
    } else {
      TextString(token);
    }
    return 0;
  }

  int32_t IntegerField() {
    uint32_t value;
    if (!Number(&value)) return Fault(p_);
    IntegerValue(value);
    return 0;
  }

  int32_t ContentMd5() {
    const char* begin = p_;
    std::string_view text = UpToBlank();
    std::vector<uint8_t> digest;
    // 16 bytes make 24 Base64 characters including two of padding. Other texts of 24 characters
    // can decode to 17 or 18 bytes, hence the second size check. The digest is written raw, with
    // no length in front.
    if (text.size() != 24 || !Base64Decode(text, &digest) || digest.size() != 16) {
      return Fault(begin);
    }
    out_.insert(out_.end(), digest.begin(), digest.end());
    return 0;
  }

  int32_t ContentRange() {
    const char* begin = p_;
    if (!EqualsNoCaseAscii(Token(), "bytes")) return Fault(begin);
    // "bytes 0-499/1234" is written as a length, then 0 and 1234.
    size_t mark = out_.size();
    uint32_t first;
    if (!Number(&first)) return Fault(p_);
    Uintvar(first);
    SkipBlanks();
    if (*p_ != '-') return Fault(p_);
    while (*p_ && *p_ != '/' && !IsLineBreak(*p_)) ++p_;  // the last position is not carried
    if (*p_ != '/') return Fault(p_);
    ++p_;
    // The star counts only when the value ends behind it; "*5" goes to Number and faults.
    if (*p_ == '*' && EndsValue(p_[1])) {
      Byte(0x80);
      ++p_;
    } else {
      uint32_t length;
      if (!Number(&length)) return Fault(p_);
      Uintvar(length);
    }
    InsertValueLength(mark);
    return 0;
  }

  int32_t DateField() {
    time_t time;
    if (!ParseHttpDate(&p_, &time)) return Fault(p_);
    LongInteger(static_cast<uint32_t>(time));
    return 0;
  }

  int32_t IfRange() {
    time_t time;
    // The text fallback reads from the same cursor, so it relies on a failed ParseHttpDate leaving
    // p_ at the start of the value.
    if (ParseHttpDate(&p_, &time)) {
      LongInteger(static_cast<uint32_t>(time));
    } else {
      TextString(RestOfLine());
    }
    return 0;
  }

  int32_t Pragma() {
    const char* begin = p_;
    if (EqualsNoCaseAscii(Token(), "no-cache")) {
      Byte(0x80);
      return 0;
    }
    // Back to the start, since Token has consumed the first word and the text must include it.
    p_ = begin;
    size_t mark = out_.size();
    TextString(RestOfLine());
    InsertValueLength(mark);
    return 0;
  }

  int32_t Range() {
    const char* begin = p_;
    if (!EqualsNoCaseAscii(Token(), "bytes")) return Fault(begin);
    SkipBlanks();
    if (*p_ != '=') return Fault(p_);
    ++p_;
    SkipBlanks();
    // "bytes=0-499" gives 0x80, 0 and 499; "bytes=-500" gives 0x81 and 500. The length goes in
    // front of either.
    size_t mark = out_.size();
    uint32_t value;
    if (*p_ == '-') {
      ++p_;
      Byte(0x81);
      if (!Number(&value)) return Fault(p_);
      Uintvar(value);
    } else {
      Byte(0x80);
      if (!Number(&value)) return Fault(p_);
      Uintvar(value);
      SkipBlanks();
      if (*p_ != '-') return Fault(p_);
      ++p_;
      // The last position is required in this form: "bytes=500-" faults behind the dash, and
      // HeadersOrText then sends the line as text.
      if (!Number(&value)) return Fault(p_);
      Uintvar(value);
    }
    InsertValueLength(mark);
    // Without this step the list loop in Line would see the comma and try to encode the second
    // range as a header of its own.
    p_ = LineEnd(p_);  // only the first range of a list is understood
    return 0;
  }

  void ApplicationId() {
    uint32_t value;
    // A failed Number has not moved the cursor, so the text form gets the value from its first
    // character.
    if (Number(&value)) {
      IntegerValue(value);
    } else {
      TextString(RestOfLine());
    }
  }

  int32_t AcceptApplication() {
    if (*p_ == '*' && EndsValue(p_[1])) {
      ++p_;
      Byte(0x80);
    } else {
      ApplicationId();
    }
    return 0;
  }

  int32_t ProfileDiff() {
    const char* begin = p_;
    std::vector<uint8_t> decoded;
    // Decoding comes before any output, so a bad value adds nothing behind the field code.
    if (!Base64Decode(UpToBlank(), &decoded)) return Fault(begin);
    size_t mark = out_.size();
    out_.insert(out_.end(), decoded.begin(), decoded.end());
    InsertValueLength(mark);
    return 0;
  }

  int32_t Expect() {
    const char* begin = p_;
    if (EqualsNoCaseAscii(Token(), "100-continue")) {
      Byte(0x80);
      return 0;
    }
    p_ = begin;
    size_t mark = out_.size();
    // Any other expectation is written in parameter form, a name with an optional value, and may
    // be followed by more parameters behind ";".
    if (int32_t fault = Parameter(t_.params)) return fault;
    if (int32_t fault = Parameters(t_.params, ';')) return fault;
    InsertValueLength(mark);
    return 0;
  }

  int32_t ContentId() {
    if (*p_ != '<') return Fault(p_);
    const char* begin = p_;
    // Limits the search to this header, so a ">" in a later line cannot close the identifier.
    const char* end = LineEnd(p_);
    const char* close = begin;
    while (close < end && *close != '>') ++close;
    if (close == end) return Fault(begin);
    p_ = close + 1;
    // The angle brackets are part of what is written.
    QuotedString({begin, static_cast<size_t>(p_ - begin)});
    return 0;
  }

  // --- Parameters ---------------------------------------------------------
  // Further parameters, each behind `separator`.
  int32_t Parameters(std::span<const WspParam> table, char separator) {
    for (;;) {
      SkipBlanks();
      // Anything but the separator ends the list without a fault; the cursor stays on it for the
      // caller to judge.
      if (*p_ != separator) return 0;
      ++p_;
      SkipBlanks();
      if (int32_t fault = Parameter(table)) return fault;
    }
  }

  int32_t Parameter(std::span<const WspParam> table) {
    std::string_view name = Token();
    const WspParam* param = FindWspParam(table, name);
    SkipBlanks();
    bool hasValue = *p_ == '=';
    if (hasValue) {
      ++p_;
      SkipBlanks();
    }
    // A quality of 1 is the default and has no encoding of its own: leave
    // the whole parameter out rather than write its code without a value.
    if (param && param->type == WspParamType::kQuality && hasValue && *p_ == '1') {
      SkipQualityRest();
      return 0;
    }
    if (param) {
      IntegerValue(param->code);
    } else {
      TextString(name);
    }
    // A parameter without "=" is its code or name followed by a 0 byte.
    if (!hasValue) {
      Byte(0);
      return 0;
    }
    if (!param) {
      // With no table entry the value decides its own form: "x=10" is written as an integer,
      // "x=10a" as text.
      uint32_t value;
      if (Number(&value)) {
        IntegerValue(value);
        return 0;
      }
      return TextValue();
    }
    return TypedValue(param->type);
  }

  int32_t TypedValue(WspParamType type) {
    // Values that do not fit their type are mostly sent as text instead of faulting. Cases that
    // have consumed a token first put the cursor back, or the text would lose its beginning.
    switch (type) {
      case WspParamType::kQuality:
        Quality();
        return 0;
      case WspParamType::kCharset: {
        const char* begin = p_;
        std::string_view token = Token();
        if (token == "*") {
          Byte(0x80);
          return 0;
        }
        if (const WspCode* known = FindWspName(WspCharsets(), token)) {
          IntegerValue(known->code);
          return 0;
        }
        p_ = begin;
        return TextValue();
      }
      case WspParamType::kVersion:
        if (Version()) return 0;
        return TextValue();
      case WspParamType::kInteger:
      case WspParamType::kShortInteger: {
        uint32_t value;
        if (Number(&value)) {
          IntegerValue(value);
          return 0;
        }
        return TextValue();
      }
      case WspParamType::kText:
        return TextValue();
      case WspParamType::kFieldName: {
        const char* begin = p_;
        if (const WspField* field = FindWspField(t_.fields, Token())) {
          ShortInteger(field->code);
          return 0;
        }
        p_ = begin;
        return TextValue();
      }
      case WspParamType::kContentType: {
        // Token without its media type flag would stop at the slash, so the name is taken up to
        // the next ";" or control character.
        const char* begin = p_;
        while (*p_ && *p_ != ';' && !IsControl(*p_)) ++p_;
        if (const WspCode* known =
                FindWspName(t_.contentTypes, {begin, static_cast<size_t>(p_ - begin)})) {
          IntegerValue(known->code);
          return 0;
        }
        p_ = begin;
        return TextValue();
      }
      case WspParamType::kNoValue:
        return 0;
      case WspParamType::kDate: {
        time_t time;
        if (ParseHttpDate(&p_, &time)) {
          LongInteger(static_cast<uint32_t>(time));
          return 0;
        }
        return TextValue();
      }
    }
    return 0;
  }

  // "major[.minor]" with a major digit 0-7 and a minor number 0-14.
  bool Version() {
    const char* p = p_;
    if (*p < '0' || *p > '7') return false;
    uint32_t major = static_cast<uint32_t>(*p++ - '0');
    // 15 marks a missing minor number, which is why a written one may be 14 at most. "1" gives
    // 0x1F, "1.2" gives 0x12 and "1.14" gives 0x1E; the largest result, 0x7F, fits 7 bits.
    uint32_t minor = 15;
    if (*p == '.') {
      ++p;
      if (!IsDigit(*p)) return false;
      minor = static_cast<uint32_t>(*p++ - '0');
      if (IsDigit(*p)) minor = minor * 10 + static_cast<uint32_t>(*p++ - '0');
      if (minor > 14) return false;
    }
    // Refuses "1.2.3" and "1.2b" as a whole. The cursor has not moved yet, so TextValue can send
    // them unchanged.
    if (IsTokenChar(*p, false) || *p == '.') return false;
    p_ = p;
    ShortInteger((major << 4) | minor);
    return true;
  }

  // A Quoted-string when the value starts with a double quote, else a
  // Text-string up to the next ";" or control character.
  int32_t TextValue() {
    if (*p_ == '"') {
      const char* open = p_++;
      const char* begin = p_;
      while (*p_ && *p_ != '"' && !IsLineBreak(*p_)) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. It never steps over the ending 0 or a line break.
        p_ += (*p_ == '\\' && p_[1] && !IsLineBreak(p_[1])) ? 2 : 1;
      }
      // An unclosed string is reported at its opening quote, not at the end of the line.
      if (*p_ != '"') return Fault(open);
      // The surrounding quotes are left out, while backslashes inside are passed on as they stand.
      QuotedString({begin, static_cast<size_t>(p_ - begin)});
      ++p_;
      return 0;
    }
    const char* begin = p_;
    while (*p_ && *p_ != ';' && !IsControl(*p_)) ++p_;
    TextString({begin, static_cast<size_t>(p_ - begin)});
    return 0;
  }

  const char* start_;
  const char* p_;
  // Holds the fields, content types and parameters, which depend on the version. Charsets,
  // languages, methods and the other lists come from functions that take no version.
  const WspVersionTables& t_;
};

// Runs one encoding into a scratch vector and hands the bytes to `buffer`,
// whatever the result, as the caller may use what came before a fault.
template <typename Step>
int32_t Encode(const char* text, ByteBuffer* buffer, int version, Step step) {
  const WspVersionTables* tables = WspTablesFor(version);
  // -1 cannot be mistaken for a fault position, as those start at 1.
  if (!text || !buffer || !tables) return -1;
  Bytes out;
  HeaderEncoder encoder(text, *tables, &out);
  int32_t result;
  try {
    result = step(encoder);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported like a fault at the cursor, and the bytes collected so far
    // are still handed over below.
    result = encoder.Here();
  }
  // An empty result skips Append. A short append replaces even a fault position with -1.
  if (!out.empty() && buffer->Append(out.data(), static_cast<uint32_t>(out.size())) != out.size()) {
    return -1;  // the buffer could not take the bytes
  }
  return result;
}

}  // namespace

int32_t EncodeWspHeaders(const char* text, ByteBuffer* buffer, int version) {
  return Encode(text, buffer, version, [](HeaderEncoder& e) { return e.Headers(); });
}

int32_t EncodeWspContentType(const char* text, ByteBuffer* buffer, int version) {
  return Encode(text, buffer, version, [](HeaderEncoder& e) { return e.ContentType(); });
}

int32_t EncodeWspHeaderBytes(const char* text, int version, WspHeaderForm form, std::vector<uint8_t>* out) {
  const WspVersionTables* tables = WspTablesFor(version);
  if (!text || !out || !tables) return -1;
  Bytes scratch;
  HeaderEncoder encoder(text, *tables, &scratch);
  try {
    const int32_t result = form == WspHeaderForm::kContentType ? encoder.ContentType()
                           : form == WspHeaderForm::kHeadersOrText ? encoder.HeadersOrText()
                                                                   : encoder.Headers();
    // Unlike Encode, this adds to the caller's vector only on full success. If growing that vector
    // fails, its contents stay as they were and the result is -1.
    if (result == 0) out->insert(out->end(), scratch.begin(), scratch.end());
    return result;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
