#include "stack/wbxml/wbxml_decoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "stack/wbxml/wbxml_tables.h"

namespace {

// Global tokens of WBXML.
enum : uint8_t {
  kSwitchPage = 0x00,
  kEnd = 0x01,
  kEntity = 0x02,
  kStrI = 0x03,
  kLiteral = 0x04,
  kExtI0 = 0x40,
  kExtI2 = 0x42,
  kPi = 0x43,
  kExtT0 = 0x80,
  kExtT2 = 0x82,
  kStrT = 0x83,
  kExt0 = 0xC0,
  kExt2 = 0xC2,
  kOpaque = 0xC3,
};

constexpr uint8_t kTagNumberMask = 0x3F;
constexpr uint8_t kHasAttributes = 0x80;
constexpr uint8_t kHasContent = 0x40;
constexpr uint8_t kLiteralTag = 0x04;
constexpr int32_t kDefaultCharset = 106;  // UTF-8
constexpr size_t kMaxRootName = 31;
constexpr std::string_view kDatetimeMarker = "%Datetime";

// Which bytes of document text need more than a plain copy.
enum Escape : uint8_t { kPlain = 0, kDollar = 1, kContentEntity = 2, kAttributeEntity = 3 };

constexpr std::array<uint8_t, 256> MakeEscapeTable() {
  std::array<uint8_t, 256> table{};
  table['$'] = kDollar;
  table['&'] = kContentEntity;
  table['<'] = kContentEntity;
  table['>'] = kContentEntity;
  table['\''] = kAttributeEntity;
  table['"'] = kAttributeEntity;
  return table;
}
constexpr std::array<uint8_t, 256> kEscape = MakeEscapeTable();

std::string_view EntityFor(uint8_t c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\'': return "&apos;";
    default: return "&quot;";
  }
}

struct Text {
  const uint8_t* data = nullptr;
  size_t length = 0;
};

// The document's forms over a byte reader that never leaves the input. An
// mb_u_int32 may take any number of bytes; its value is kept modulo 2^32.
class Reader {
 public:
  Reader(const uint8_t* data, uint32_t length) : in_(data, length) {}

  bool Byte(uint8_t* value) { return Put(in_.Byte(), value); }
  bool MbUint32(uint32_t* value) {
    const auto v = in_.Uintvar(ByteReader::kAnyWidth);
    if (v) *value = static_cast<uint32_t>(*v);
    return v.has_value();
  }
  // Bytes up to (not including) the 0 terminator, which is consumed.
  bool String(Text* text) {
    const auto bytes = in_.UpTo(0);
    if (bytes) *text = {bytes->data(), bytes->size()};
    return bytes.has_value();
  }
  bool Bytes(size_t n, const uint8_t** start) {
    const auto bytes = in_.Bytes(n);
    if (bytes) *start = bytes->data();
    return bytes.has_value();
  }
  size_t Remaining() const { return in_.Remaining(); }

 private:
  template <class T>
  static bool Put(const std::optional<T>& read, T* value) {
    if (read) *value = *read;
    return read.has_value();
  }

  ByteReader in_;
};

// Output into the caller's buffer. Document text needs room for each byte and
// one more (the terminator); markup the decoder adds needs only its own room.
class Writer {
 public:
  Writer(char* out, uint32_t capacity) : out_(out), capacity_(out ? capacity : 0) {}

  uint32_t Count() const { return count_; }
  void Terminate() {
    if (count_ < capacity_) out_[count_] = 0;
  }

  bool Fixed(std::string_view text) {
    if (text.size() > capacity_ - count_) return false;
    std::memcpy(out_ + count_, text.data(), text.size());
    count_ += static_cast<uint32_t>(text.size());
    return true;
  }

  bool Number(uint32_t value) {
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%u", value);
    if (static_cast<uint32_t>(n) + 1 > capacity_ - count_) return false;
    std::memcpy(out_ + count_, digits, static_cast<size_t>(n));
    count_ += static_cast<uint32_t>(n);
    return true;
  }

  // Whether "$" doubles in text (for document types with variables).
  void SetDollarEscape(bool on) { dollarEscape_ = on; }

  // Text from the document or the tables: "$" doubles when it escapes, and
  // with an escape level the entity characters of that level become entities.
  bool Text(const uint8_t* data, size_t length, uint8_t level) {
    const uint8_t* end = data + length;
    while (data < end) {
      const uint8_t* run = data;
      while (data < end &&
             (kEscape[*data] == kPlain || kEscape[*data] > level || (kEscape[*data] == kDollar && !dollarEscape_))) {
        ++data;
      }
      if (!Copy(run, static_cast<size_t>(data - run))) return false;
      if (data == end) break;
      uint8_t c = *data++;
      if (kEscape[c] == kDollar) {
        if (!Copy(&c, 1) || !Copy(&c, 1)) return false;
      } else if (!Fixed(EntityFor(c))) {
        return false;
      }
    }
    return true;
  }
  bool Text(std::string_view text) {
    return Text(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kDollar);
  }
  // Opaque data in content: characters the document holds as they are (an
  // encoder writes a CDATA section so), so only the markup characters
  // become entities; 0 bytes, which no text can hold, are left out.
  bool Verbatim(const uint8_t* data, size_t length) {
    const uint8_t* end = data + length;
    while (data < end) {
      const uint8_t* run = data;
      while (data < end && *data != 0 && kEscape[*data] != kContentEntity) ++data;
      if (!Copy(run, static_cast<size_t>(data - run))) return false;
      if (data == end) break;
      const uint8_t c = *data++;
      if (c != 0 && !Fixed(EntityFor(c))) return false;
    }
    return true;
  }

 private:
  // A run of single-character writes: each needs room for one more byte.
  bool Copy(const uint8_t* data, size_t length) {
    size_t room = capacity_ - count_;
    room = room > 0 ? room - 1 : 0;
    size_t n = length < room ? length : room;
    std::memcpy(out_ + count_, data, n);
    count_ += static_cast<uint32_t>(n);
    return n == length;
  }

  char* out_;
  uint32_t capacity_;
  uint32_t count_ = 0;
  bool dollarEscape_ = false;
};

// The name of an open element, for its end tag.
struct OpenElement {
  const char* name;
  uint32_t length;
  bool fromDocument;  // literal names are document text, table names markup
};

// Open elements kept off the thread's stack, so nesting depth is bounded only
// by the output buffer (every open element has written at least "<x>").
class OpenElements {
 public:
  bool Push(const OpenElement& element) {
    if (depth_ < inline_.size()) {
      inline_[depth_++] = element;
      return true;
    }
    try {
      spilled_.push_back(element);
    } catch (const std::bad_alloc&) {
      return false;
    }
    ++depth_;
    return true;
  }
  OpenElement Pop() {
    --depth_;
    if (depth_ < inline_.size()) return inline_[depth_];
    OpenElement element = spilled_.back();
    spilled_.pop_back();
    return element;
  }
  bool Empty() const { return depth_ == 0; }

 private:
  std::array<OpenElement, 64> inline_;
  std::vector<OpenElement> spilled_;
  size_t depth_ = 0;
};

class Decoder {
 public:
  Decoder(const uint8_t* input, uint32_t inputLength, char* output, uint32_t capacity)
      : in_(input, inputLength), out_(output, capacity) {}

  WbxmlResult Decode() {
    WbxmlResult result = Header();
    if (result == kWbxmlOk) result = Body();
    out_.Terminate();
    return result;
  }
  uint32_t Written() const { return out_.Count(); }
  int32_t Charset() const { return charset_; }

 private:
  WbxmlResult Header() {
    uint8_t version;
    if (!in_.Byte(&version)) return kWbxmlTruncated;
    if (version < 0x01 || version > 0x03) return kWbxmlBadVersion;

    uint32_t publicId, publicIdOffset = 0;
    if (!in_.MbUint32(&publicId)) return kWbxmlTruncated;
    const WbxmlPublicId* known = nullptr;
    if (publicId == 0) {
      if (!in_.MbUint32(&publicIdOffset)) return kWbxmlTruncated;
    } else if (publicId == 1) {
      return kWbxmlUnknownPublicId;
    } else {
      known = FindWbxmlPublicId(publicId);
      if (!known) return kWbxmlUnsupportedPublicId;
    }

    uint32_t charset;
    if (!in_.MbUint32(&charset)) return kWbxmlTruncated;
    if (charset != 0) charset_ = static_cast<int32_t>(charset);

    uint32_t tableLength;
    if (!in_.MbUint32(&tableLength)) return kWbxmlTruncated;
    if (tableLength >= in_.Remaining()) return kWbxmlTruncated;
    in_.Bytes(tableLength, &table_);
    tableLength_ = tableLength;
    if (tableLength > 0 && table_[tableLength - 1] != 0) return kWbxmlBadStringTable;

    std::string_view identifier;
    if (!known) {
      Text text;
      if (WbxmlResult r = TableString(publicIdOffset, &text); r != kWbxmlOk) return r;
      identifier = {reinterpret_cast<const char*>(text.data), text.length};
      // A document type named by its text still gets its token tables.
      known = FindWbxmlPublicIdByText(identifier);
    } else {
      identifier = known->text;
    }
    if (known) {
      tables_ = known->tables;
      out_.SetDollarEscape(known->variables);
    }
    return DocumentType(identifier);
  }

  WbxmlResult DocumentType(std::string_view identifier) {
    size_t blank = identifier.find(' ');
    if (blank == std::string_view::npos) return kWbxmlOk;
    std::string_view rest = identifier.substr(blank + 1);
    size_t wordEnd = rest.find(' ');
    std::string_view word = rest.substr(0, std::min({wordEnd, rest.size(), kMaxRootName}));
    char root[kMaxRootName];
    for (size_t i = 0; i < word.size(); ++i) {
      char c = word[i];
      root[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (!out_.Fixed("<!DOCTYPE ") || !out_.Text({root, word.size()}) ||
        !out_.Fixed(" PUBLIC \"") || !out_.Text(identifier) || !out_.Fixed("\" \"\">")) {
      return kWbxmlOutputFull;
    }
    return kWbxmlOk;
  }

  WbxmlResult Body() {
    uint8_t token;
    if (!in_.Byte(&token)) return kWbxmlTruncated;
    while (token == kPi) {
      if (WbxmlResult r = ProcessingInstruction(); r != kWbxmlOk) return r;
      if (!in_.Byte(&token)) return kWbxmlTruncated;
    }
    if (WbxmlResult r = Element(token); r != kWbxmlOk) return r;
    while (in_.Byte(&token)) {
      if (token != kPi) return kWbxmlBadTag;
      if (WbxmlResult r = ProcessingInstruction(); r != kWbxmlOk) return r;
    }
    return kWbxmlOk;
  }

  WbxmlResult ProcessingInstruction() {
    if (!out_.Fixed("<?")) return kWbxmlOutputFull;
    if (WbxmlResult r = AttributeList(); r != kWbxmlOk) return r;
    return out_.Fixed(">") ? kWbxmlOk : kWbxmlOutputFull;
  }

  // The root element and everything below it, without recursion.
  WbxmlResult Element(uint8_t token) {
    OpenElements open;
    for (;;) {
      OpenElement element;
      if (WbxmlResult r = StartTag(token, &element); r != kWbxmlOk) return r;
      if (token & kHasContent) {
        if (!out_.Fixed(">")) return kWbxmlOutputFull;
        if (!open.Push(element)) return kWbxmlOutputFull;
      } else if (!out_.Fixed("/>")) {
        return kWbxmlOutputFull;
      }
      if (open.Empty()) return kWbxmlOk;
      // Content of the innermost open element, up to the next child element.
      for (;;) {
        WbxmlResult r = Content(&token);
        if (r == kWbxmlOk) break;  // `token` starts a child element
        if (r != kEndOfContent) return r;
        OpenElement done = open.Pop();
        if (!out_.Fixed("</") || !Name(done) || !out_.Fixed(">")) return kWbxmlOutputFull;
        if (open.Empty()) return kWbxmlOk;
      }
    }
  }

  // Writes "<name" and the attributes of the element `token` opens.
  WbxmlResult StartTag(uint8_t token, OpenElement* element) {
    if (!out_.Fixed("<")) return kWbxmlOutputFull;
    uint8_t tag = token & kTagNumberMask;
    if (tag == kLiteralTag) {
      Text name;
      if (WbxmlResult r = TableStringAt(&name); r != kWbxmlOk) return r;
      *element = {reinterpret_cast<const char*>(name.data), static_cast<uint32_t>(name.length),
                  true};
    } else {
      std::string_view name = tables_ ? tables_->tags[tag] : std::string_view();
      if (name.empty()) return kWbxmlBadTag;
      *element = {name.data(), static_cast<uint32_t>(name.size()), false};
    }
    if (!Name(*element)) return kWbxmlOutputFull;
    if (token & kHasAttributes) return AttributeList();
    return kWbxmlOk;
  }

  bool Name(const OpenElement& element) {
    if (element.fromDocument) {
      return out_.Text(reinterpret_cast<const uint8_t*>(element.name), element.length, kDollar);
    }
    return out_.Fixed({element.name, element.length});
  }

  // Internal result of Content: the current element's END was read.
  static constexpr WbxmlResult kEndOfContent = static_cast<WbxmlResult>(1);

  // Handles content tokens until END (kEndOfContent) or a child element's
  // token (kWbxmlOk, token in *child).
  WbxmlResult Content(uint8_t* child) {
    for (;;) {
      uint8_t token;
      if (!in_.Byte(&token)) return kWbxmlTruncated;
      WbxmlResult r;
      switch (token) {
        case kEnd:
          return kEndOfContent;
        case kEntity:
          r = Entity();
          break;
        case kStrI:
          r = InlineString(kContentEntity);
          break;
        case kStrT:
          r = TableStringText(kContentEntity);
          break;
        case kPi:
          r = ProcessingInstruction();
          break;
        case kOpaque:
          r = OpaqueText();
          break;
        default:
          if ((token >= kExtI0 && token <= kExtI2) || (token >= kExtT0 && token <= kExtT2)) {
            r = Variable(token);
          } else if (token >= kExt0 && token <= kExt2) {
            return kWbxmlBadAttributeValue;
          } else {
            *child = token;
            return kWbxmlOk;
          }
      }
      if (r != kWbxmlOk) return r;
    }
  }

  WbxmlResult AttributeList() {
    bool open = false;
    for (;;) {
      uint8_t token;
      if (!in_.Byte(&token)) return kWbxmlTruncated;
      WbxmlResult r = kWbxmlOk;
      switch (token) {
        case kEnd:
          if (open && !out_.Fixed("\"")) return kWbxmlOutputFull;
          return kWbxmlOk;
        case kEntity:
          r = Entity();
          break;
        case kStrI:
          r = InlineString(kAttributeEntity);
          break;
        case kStrT:
          r = TableStringText(kAttributeEntity);
          break;
        case kLiteral: {
          Text name;
          if (WbxmlResult s = TableStringAt(&name); s != kWbxmlOk) return s;
          if ((open && !out_.Fixed("\"")) || !out_.Fixed(" ") ||
              !out_.Text(name.data, name.length, kAttributeEntity) || !out_.Fixed("=\"")) {
            return kWbxmlOutputFull;
          }
          open = true;
          marker_ = {};
          break;
        }
        case kOpaque:
          r = Opaque();
          break;
        default:
          if ((token >= kExtI0 && token <= kExtI2) || (token >= kExtT0 && token <= kExtT2)) {
            r = Variable(token);
          } else if (token >= kExt0 && token <= kExt2) {
            return kWbxmlBadAttributeValue;
          } else if (token < 0x80) {
            const WbxmlAttrEntry* entry = tables_ ? &tables_->attributeStarts[token] : nullptr;
            if (!entry || entry->text.empty()) return kWbxmlBadAttributeStart;
            if ((open && !out_.Fixed("\"")) || !out_.Fixed(" ") || !out_.Text(entry->text)) {
              return kWbxmlOutputFull;
            }
            open = true;
            marker_ = entry->marker;
          } else {
            const WbxmlAttrEntry* entry =
                tables_ ? &tables_->attributeValues[token - 0x80] : nullptr;
            if (!entry || entry->text.empty()) return kWbxmlBadAttributeValue;
            if (!out_.Text(entry->text)) return kWbxmlOutputFull;
            marker_ = entry->marker;
          }
      }
      if (r != kWbxmlOk) return r;
    }
  }

  WbxmlResult Entity() {
    uint32_t value;
    if (!in_.MbUint32(&value)) return kWbxmlTruncated;
    if (!out_.Fixed("&#") || !out_.Number(value) || !out_.Fixed(";")) return kWbxmlOutputFull;
    return kWbxmlOk;
  }

  WbxmlResult InlineString(uint8_t escape) {
    Text text;
    if (!in_.String(&text)) return kWbxmlTruncated;
    return out_.Text(text.data, text.length, escape) ? kWbxmlOk : kWbxmlOutputFull;
  }

  WbxmlResult TableStringText(uint8_t escape) {
    Text text;
    if (WbxmlResult r = TableStringAt(&text); r != kWbxmlOk) return r;
    return out_.Text(text.data, text.length, escape) ? kWbxmlOk : kWbxmlOutputFull;
  }

  // Reads a string-table offset and finds the string there.
  WbxmlResult TableStringAt(Text* text) {
    uint32_t offset;
    if (!in_.MbUint32(&offset)) return kWbxmlTruncated;
    return TableString(offset, text);
  }

  WbxmlResult TableString(uint32_t offset, Text* text) {
    if (offset >= tableLength_) return kWbxmlBadStringOffset;
    // The table ends with a 0 byte, so every string inside it is terminated.
    const uint8_t* start = table_ + offset;
    *text = {start, std::strlen(reinterpret_cast<const char*>(start))};
    return kWbxmlOk;
  }

  WbxmlResult Variable(uint8_t token) {
    Text name;
    if (token < 0x80) {
      if (!in_.String(&name)) return kWbxmlTruncated;
    } else if (WbxmlResult r = TableStringAt(&name); r != kWbxmlOk) {
      return r;
    }
    static constexpr std::string_view kSuffix[] = {":E)", ":U)", ")"};
    if (!out_.Fixed("$(") || !out_.Text(name.data, name.length, kContentEntity) ||
        !out_.Fixed(kSuffix[token & 0x03])) {
      return kWbxmlOutputFull;
    }
    return kWbxmlOk;
  }

  // OPAQUE's length (an mb_u_int32, as every encoder writes it) and bytes.
  WbxmlResult OpaqueData(const uint8_t** bytes, uint32_t* length) {
    if (!in_.MbUint32(length) || !in_.Bytes(*length, bytes)) return kWbxmlTruncated;
    return kWbxmlOk;
  }

  WbxmlResult OpaqueText() {
    const uint8_t* bytes;
    uint32_t length;
    if (WbxmlResult r = OpaqueData(&bytes, &length); r != kWbxmlOk) return r;
    return out_.Verbatim(bytes, length) ? kWbxmlOk : kWbxmlOutputFull;
  }

  WbxmlResult Opaque() {
    const uint8_t* bytes;
    uint32_t length;
    if (WbxmlResult r = OpaqueData(&bytes, &length); r != kWbxmlOk) return r;
    if (marker_ != kDatetimeMarker) return kWbxmlOk;
    marker_ = {};
    int field[7] = {};
    for (size_t i = 0; i < 7 && i < length; ++i) {
      field[i] = (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    }
    char date[64];
    int n = std::snprintf(date, sizeof date, "%02i%02i-%02i-%02iT%02i:%02i:%02iZ", field[0],
                          field[1], field[2], field[3], field[4], field[5], field[6]);
    return out_.Fixed({date, static_cast<size_t>(n)}) ? kWbxmlOk : kWbxmlOutputFull;
  }

  Reader in_;
  Writer out_;
  int32_t charset_ = kDefaultCharset;
  const uint8_t* table_ = nullptr;
  uint32_t tableLength_ = 0;
  const WbxmlTokenTables* tables_ = nullptr;
  std::string_view marker_;
};

}  // namespace

WbxmlResult DecodeWbxml(const uint8_t* input, uint32_t inputLength, char* output,
                        uint32_t* outputLength, int32_t* charset) {
  uint32_t capacity = outputLength ? *outputLength : 0;
  if (!input || inputLength == 0) {
    if (output && capacity != 0) output[0] = 0;
    if (outputLength) *outputLength = 0;
    return kWbxmlOk;
  }
  Decoder decoder(input, inputLength, output, capacity);
  WbxmlResult result = decoder.Decode();
  if (outputLength) *outputLength = decoder.Written();
  if (charset) *charset = decoder.Charset();
  return result;
}

const char* WbxmlResultText(WbxmlResult result) {
  switch (result) {
    case kWbxmlOk: return "success";
    case kWbxmlTruncated: return "the document ends before it is complete";
    case kWbxmlOutputFull: return "the output buffer is full";
    case kWbxmlBadVersion: return "unsupported WBXML version";
    case kWbxmlUnsupportedPublicId: return "unsupported public identifier";
    case kWbxmlBadStringTable: return "the string table does not end with a 0 byte";
    case kWbxmlBadStringOffset: return "string table offset out of range";
    case kWbxmlBadTag: return "unknown or misplaced tag token";
    case kWbxmlBadAttributeStart: return "unknown attribute start token";
    case kWbxmlBadAttributeValue: return "unknown attribute value token";
    case kWbxmlUnknownPublicId: return "unknown public identifier";
  }
  return "unknown error";
}
