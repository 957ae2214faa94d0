#include "stack/wsp/header_decoder.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "stack/sys/byte_buffer.h"
#include "stack/wsp/header_encoder.h"
#include "stack/wsp/wsp_tables.h"
#include "stack/wsp/uintvar.h"
#include "stack/wsp/wsp_text.h"

namespace {

constexpr uint8_t kShiftDelimiter = 0x7F;
constexpr uint8_t kMaxLongIntegerLength = 30;
constexpr uint8_t kLengthQuote = 31;

constexpr WspCode kAcceptRanges[] = {{"none", 0x80}, {"bytes", 0x81}};
constexpr WspCode kDispositions[] = {{"form-data", 0x80}, {"attachment", 0x81}, {"inline", 0x82}};
struct Warning {
  uint8_t code;
  std::string_view digits;
  std::string_view text;
};
constexpr Warning kWarnings[] = {
    {10, "110", "Response is stale"},      {11, "111", "Revalidation failed"},
    {12, "112", "Disconnected operation"}, {13, "113", "Heuristic expiration"},
    {14, "214", "Transformation applied"}, {99, "199", "Miscellaneous warning"},
    {99, "299", "Miscellaneous persistent warning"},
};
constexpr WspCode kCacheDirectiveNames[] = {
    {"no-cache", 0x80},     {"no-store", 0x81},        {"public", 0x86},           {"private", 0x87},
    {"no-transform", 0x88}, {"must-revalidate", 0x89}, {"proxy-revalidate", 0x8A},
};

using Decoder = WspFieldDecoder;

std::string Decimal(uint64_t value) { return std::to_string(value); }

// The WSP value forms over a byte reader that never leaves its span. A form
// that fails keeps what it took before the fault showed (the length octet of
// a Value-length or Long-integer that promises more than there is), so that
// the offset a fault is reported at lies behind it.
class WspReader {
 public:
  explicit WspReader(ByteSpan bytes = {}) : m_in(bytes) {}

  bool Empty() const { return m_in.AtEnd(); }
  int Peek() const { return m_in.Peek().value_or(-1); }
  std::size_t Position() const { return m_in.Position(); }
  ByteSpan Rest() const { return m_in.Rest(); }
  // The octet Peek() showed.
  uint8_t Take() { return m_in.Byte().value_or(0); }
  bool Byte(uint8_t* b) { return Put(m_in.Byte(), b); }
  bool Bytes(std::size_t n, ByteSpan* bytes) { return Put(m_in.Bytes(n), bytes); }
  bool Uintvar(uint64_t* value) { return Put(m_in.Uintvar(kUintvarOctets), value); }

  bool LongInteger(uint64_t* value) {
    const int n = Peek();
    ByteSpan bytes;
    if (n < 0 || n > kMaxLongIntegerLength) return false;
    Take();
    if (!Bytes(static_cast<std::size_t>(n), &bytes)) return false;
    uint64_t v = 0;
    for (const uint8_t b : bytes) v = (v << 8) | b;
    *value = v;
    return true;
  }
  bool IntegerValue(uint64_t* value) {
    const int b = Peek();
    if (b >= 0x80) {
      *value = static_cast<uint64_t>(Take() & 0x7F);
      return true;
    }
    if (b >= 1 && b <= kMaxLongIntegerLength) return LongInteger(value);
    return false;
  }
  // A Value-length and the value it covers, taken off this reader.
  bool ValueLength(WspReader* value) {
    const int b = Peek();
    if (b < 0 || b > kLengthQuote) return false;
    Take();
    uint64_t length = static_cast<uint64_t>(b);
    if (b == kLengthQuote && !Uintvar(&length)) return false;
    ByteSpan bytes;
    if (!Bytes(length, &bytes)) return false;
    *value = WspReader(bytes);
    return true;
  }
  // Bytes up to a 0 byte (consumed); a leading 0x7F is dropped.
  bool TextString(std::string_view* text) {
    ByteSpan bytes;
    if (!Put(m_in.UpTo(0), &bytes)) return false;
    if (!bytes.empty() && bytes[0] == kShiftDelimiter) bytes = bytes.subspan(1);
    *text = {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    return true;
  }

 private:
  template <class T, class V>
  static bool Put(const std::optional<T>& read, V* value) {
    if (read) *value = *read;
    return read.has_value();
  }

  ByteReader m_in;
};

class HeaderDecoder {
 public:
  HeaderDecoder(const WspVersionTables& tables, std::string* out) : t_(tables), out_(*out) {}

  // 0, 1 or 2 as DecodeWspHeaders answers, or -1 for a fault at *stop.
  int32_t Headers(WspReader in, std::size_t* stop) {
    while (!in.Empty()) {
      const uint8_t first = static_cast<uint8_t>(in.Peek());
      if (first == kShiftDelimiter) {
        const ByteSpan shift = in.Rest();
        if (shift.size() < 2 || shift[1] != 1) return 2;
        in.Take();
        in.Take();
        continue;
      }
      if (first == 1) {
        in.Take();
        continue;
      }
      if (first >= 2 && first <= 32) return 1;
      bool ok = first & 0x80 ? Field(&in) : ApplicationHeader(&in);
      if (!ok) {
        *stop = in.Position();
        return -1;
      }
      out_ += "\r\n";
    }
    out_ += "\r\n";
    return 0;
  }

  bool ContentType(WspReader* in) {
    int b = in->Peek();
    if (b < 0) return false;
    if (b >= 0x20) {
      if (b >= 0x80) {
        in->Take();
        const WspCode* type = FindWspCode(t_.contentTypes, static_cast<uint32_t>(b & 0x7F));
        out_ += type ? type->name : "Unknown_constrained_encoding";
        return true;
      }
      return Text(in);
    }
    WspReader value;
    if (!in->ValueLength(&value)) return false;
    if (value.Empty()) return true;
    uint64_t code;
    bool related = false;
    if (value.IntegerValue(&code)) {
      const WspCode* type = FindWspCode(t_.contentTypes, static_cast<uint32_t>(code));
      if (!type) type = FindWspCode(WspRegisteredContentTypes(), static_cast<uint32_t>(code));
      out_ += type ? type->name : "Unknown_media_type";
      related = code == kWspMultipartRelated;
    } else if (!Text(&value)) {
      return false;
    }
    return Parameters(&value, related ? t_.relatedParams : t_.params);
  }

 private:
  bool ApplicationHeader(WspReader* in) {
    std::string_view name, value;
    if (!in->TextString(&name)) return false;
    out_ += name;
    out_ += ": ";
    if (!in->TextString(&value)) return false;
    out_ += value;
    return true;
  }

  bool Field(WspReader* in) {
    uint8_t code = in->Take() & 0x7F;
    const WspField* field = FindWspFieldCode(t_.fields, code);
    if (!field) return false;
    out_ += field->name;
    out_ += ": ";
    switch (field->decoder) {
      case Decoder::kAcceptRanges: return ByteOrText(in, kAcceptRanges, "Unknown_range");
      case Decoder::kInteger: return Integer(in);
      case Decoder::kAllow: return Allow(in);
      case Decoder::kCacheControl: return CacheControl(in);
      case Decoder::kConnection: return Connection(in);
      case Decoder::kContentEncoding:
        return ByteOrText(in, WspContentEncodings(), "Unkown_content_encoding");
      case Decoder::kContentLanguage: return ContentLanguage(in);
      case Decoder::kText: return Text(in);
      case Decoder::kContentMd5: return ContentMd5(in);
      case Decoder::kContentRange: return ContentRange(in);
      case Decoder::kContentType: return ContentType(in);
      case Decoder::kDate: return Date(in);
      case Decoder::kPragma: return Pragma(in);
      case Decoder::kChallenge: return Challenge(in);
      case Decoder::kRetryAfter: return RetryAfter(in);
      case Decoder::kTransferEncoding: return TransferEncoding(in);
      case Decoder::kVary: return FieldName(in);
      case Decoder::kWarning: return WarningValue(in);
      case Decoder::kContentDisposition: return ContentDisposition(in);
      case Decoder::kApplicationId: return IntegerOrText(in);
      case Decoder::kAcceptApplication: return AcceptApplication(in);
      case Decoder::kPushFlag: return PushFlag(in);
      case Decoder::kProfileDiff: return ProfileDiff(in);
      case Decoder::kProfileWarning: return ProfileWarning(in);
      case Decoder::kContentId: return ContentId(in);
      case Decoder::kSetCookie: return SetCookie(in);
      case Decoder::kEncodingVersion: return EncodingVersion(in);
      case Decoder::kSecurity: return Security(in);
      case Decoder::kNone: break;
    }
    return false;
  }

  // --- Values -------------------------------------------------------------
  // A Text-value: nothing for a 0 byte, a quoted string with both quotes.
  bool Text(WspReader* in) {
    if (in->Peek() == 0) {
      in->Take();
      return true;
    }
    std::string_view text;
    if (!in->TextString(&text)) return false;
    out_ += text;
    if (!text.empty() && text[0] == '"') out_ += '"';
    return true;
  }

  bool Integer(WspReader* in) {
    uint64_t value;
    if (!in->IntegerValue(&value)) return false;
    out_ += Decimal(value);
    return true;
  }

  bool IntegerOrText(WspReader* in) {
    uint64_t value;
    if (in->IntegerValue(&value)) {
      out_ += Decimal(value);
      return true;
    }
    return Text(in);
  }

  // A well-known byte from 0x80 named by `table` (or `unknown`), else a text.
  bool ByteOrText(WspReader* in, std::span<const WspCode> table, std::string_view unknown) {
    if (in->Peek() >= 0x80) {
      const WspCode* known = FindWspCode(table, in->Take());
      out_ += known ? known->name : unknown;
      return true;
    }
    return Text(in);
  }

  bool Allow(WspReader* in) {
    if (in->Peek() < 0xC0) return false;
    const WspCode* method = FindWspCode(WspMethods(), in->Take() & 0x7F);
    out_ += method ? method->name : "Unknown_method";
    return true;
  }

  bool CacheControl(WspReader* in) {
    int b = in->Peek();
    if (b >= 0x80) {
      const WspCode* directive = FindWspCode(kCacheDirectiveNames, static_cast<uint32_t>(b));
      if (!directive) return false;
      in->Take();
      out_ += directive->name;
      return true;
    }
    if (b >= 32) return Text(in);
    WspReader value;
    if (!in->ValueLength(&value)) return false;
    int code = value.Peek();
    if (code == 0x80 || code == 0x87) {
      value.Take();
      out_ += code == 0x80 ? "no-cache=" : "private=";
      for (bool first = true; !value.Empty(); first = false) {
        if (!first) out_ += ", ";
        out_ += '"';
        if (!FieldName(&value)) return false;
        out_ += '"';
      }
      return true;
    }
    if (code == 0x82 || code == 0x8B) {
      value.Take();
      out_ += code == 0x82 ? "max-age=" : "s-maxage=";
      return Integer(&value);
    }
    if (code >= 32 && code < 0x80) {
      std::string_view name;
      if (!value.TextString(&name)) return false;
      out_ += name;
      if (value.Peek() == 0 || value.Empty()) return true;
      out_ += '=';
      return IntegerOrText(&value);
    }
    return false;
  }

  bool Connection(WspReader* in) {
    int b = in->Peek();
    if (b == 0x80) {
      in->Take();
      out_ += "close";
      return true;
    }
    if (b > 0x80) return false;
    return Text(in);
  }

  bool ContentLanguage(WspReader* in) {
    if (in->Peek() == 0x80) {
      in->Take();
      out_ += '*';
      return true;
    }
    uint64_t code;
    if (in->IntegerValue(&code)) {
      const WspCode* language = FindWspCode(WspLanguages(), static_cast<uint32_t>(code));
      out_ += language ? language->name : "Unkown_language";
      return true;
    }
    return Text(in);
  }

  void Base64(ByteSpan data) {
    std::string text(data.size() / 3 * 4 + 5, '\0');
    uint32_t size = static_cast<uint32_t>(text.size());
    if (Base64Encode(data.data(), static_cast<uint32_t>(data.size()), text.data(), &size)) {
      out_.append(text.c_str());
    }
  }

  bool ContentMd5(WspReader* in) {
    constexpr size_t kDigest = 16;
    ByteSpan digest;
    if (!in->Bytes(kDigest, &digest)) return false;
    Base64(digest);
    return true;
  }

  bool ContentRange(WspReader* in) {
    WspReader value;
    uint64_t first, length;
    if (!in->ValueLength(&value) || !value.Uintvar(&first)) return false;
    out_ += "bytes " + Decimal(first) + "-0/";
    if (value.Peek() == 0x80) {
      value.Take();
      out_ += '*';
      return true;
    }
    if (!value.Uintvar(&length)) return false;
    out_ += Decimal(length);
    return true;
  }

  bool Date(WspReader* in) {
    uint64_t seconds;
    if (!in->LongInteger(&seconds)) return false;
    out_ += FormatHttpDate(seconds);
    return true;
  }

  bool Pragma(WspReader* in) {
    int b = in->Peek();
    if (b == 0x80) {
      in->Take();
      out_ += "no-cache";
      return true;
    }
    WspReader value;
    if (b < 0 || b > kLengthQuote || !in->ValueLength(&value)) return false;
    return Parameter(&value, t_.params);
  }

  // Basic (0x80) or a scheme text, the realm, then the parameters.
  bool Challenge(WspReader* in) {
    WspReader value;
    if (!in->ValueLength(&value)) return false;
    std::string_view scheme, realm;
    if (value.Peek() == 0x80) {
      value.Take();
      scheme = "Basic";
    } else if (!value.TextString(&scheme)) {
      return false;
    }
    if (!value.TextString(&realm)) return false;
    out_ += scheme;
    out_ += " realm=\"";
    out_ += realm;
    out_ += '"';
    while (!value.Empty()) {
      out_ += ", ";
      if (!Parameter(&value, t_.params)) return false;
    }
    return true;
  }

  bool RetryAfter(WspReader* in) {
    WspReader value;
    uint8_t kind;
    if (!in->ValueLength(&value) || !value.Byte(&kind)) return false;
    if (kind == 0x80) {
      if (!Date(&value)) return false;
    } else if (kind == 0x81) {
      if (!Integer(&value)) return false;
    } else {
      return false;
    }
    return value.Empty();
  }

  bool TransferEncoding(WspReader* in) {
    if (in->Peek() == 0x80) {
      in->Take();
      out_ += "chunked";
      return true;
    }
    return Text(in);
  }

  // A field name: a well-known code from 0x80 or a text.
  bool FieldName(WspReader* in) {
    if (in->Peek() >= 0x80) {
      const WspField* field = FindWspFieldCode(t_.fields, in->Take() & 0x7F);
      out_ += field ? field->name : "Unknown_fieldname";
      return true;
    }
    return Text(in);
  }

  static const Warning* FindWarning(uint8_t code) {
    for (const Warning& w : kWarnings) {
      if (w.code == code) return &w;
    }
    return nullptr;
  }

  bool WarningValue(WspReader* in) {
    int b = in->Peek();
    if (b >= 32) {
      const Warning* warning = FindWarning(static_cast<uint8_t>(b & 0x7F));
      if (!warning) return false;
      in->Take();
      out_ += warning->digits;
      out_ += " localhost ";
      out_ += warning->text;
      return true;
    }
    WspReader value;
    uint8_t code;
    if (!in->ValueLength(&value) || !value.Byte(&code)) return false;
    const Warning* warning = FindWarning(code & 0x7F);
    if (!warning) return false;
    out_ += warning->digits;
    out_ += ' ';
    if (!Text(&value)) return false;
    out_ += ' ';
    return Text(&value);
  }

  bool ContentDisposition(WspReader* in) {
    WspReader value;
    if (!in->ValueLength(&value)) return false;
    if (!ByteOrText(&value, kDispositions, "Unknown_disposition")) return false;
    return Parameters(&value, t_.params);
  }

  bool AcceptApplication(WspReader* in) {
    if (in->Peek() == 0x80) {
      in->Take();
      out_ += '*';
      return true;
    }
    return IntegerOrText(in);
  }

  bool PushFlag(WspReader* in) {
    uint8_t b;
    if (!in->Byte(&b)) return false;
    out_ += Decimal(b & 0x7F);
    return true;
  }

  bool ProfileDiff(WspReader* in) {
    WspReader value;
    if (!in->ValueLength(&value)) return false;
    Base64(value.Rest());
    return true;
  }

  bool ProfileWarning(WspReader* in) {
    auto code = [this](uint8_t b) {
      out_ += static_cast<char>('0' + ((b >> 4) & 0x07));
      out_ += '0';
      out_ += Decimal(b & 0x0F);
    };
    int b = in->Peek();
    if (b >= 32) {
      code(in->Take());
      return true;
    }
    WspReader value;
    uint8_t c;
    if (!in->ValueLength(&value) || !value.Byte(&c)) return false;
    code(c);
    out_ += ' ';
    if (!Text(&value)) return false;
    while (!value.Empty()) {
      out_ += ' ';
      if (!Date(&value)) return false;
    }
    return true;
  }

  bool ContentId(WspReader* in) {
    std::string_view text;
    if (in->Peek() != '"' || !in->TextString(&text)) return false;
    out_ += text.substr(1);
    return true;
  }

  bool SetCookie(WspReader* in) {
    WspReader value;
    if (!in->ValueLength(&value)) return false;
    if (value.Peek() >= 0x80) {
      value.Take();
    } else {
      std::string_view version;
      if (!value.TextString(&version)) return false;
    }
    if (!Text(&value)) return false;
    out_ += '=';
    if (!Text(&value)) return false;
    return Parameters(&value, t_.params);
  }

  bool EncodingVersion(WspReader* in) {
    int b = in->Peek();
    if (b >= 0x80) {
      in->Take();
      return true;
    }
    if (b >= 0 && b <= kLengthQuote) {
      WspReader value;
      return in->ValueLength(&value);
    }
    return Text(in);
  }

  bool Security(WspReader* in) {
    if (in->Peek() != 0x80) return false;
    in->Take();
    out_ += "close-subordinate";
    return true;
  }

  // --- Parameters ---------------------------------------------------------
  bool Parameters(WspReader* value, std::span<const WspParam> table) {
    while (!value->Empty()) {
      out_ += "; ";
      if (!Parameter(value, table)) return false;
    }
    return true;
  }

  bool Parameter(WspReader* in, std::span<const WspParam> table) {
    int b = in->Peek();
    if (b >= 32 && b <= 127) {
      std::string_view name;
      if (!in->TextString(&name)) return false;
      out_ += name;
      // A name that ends the value (as an encoded Pragma extension does) has
      // no value either.
      if (in->Empty()) return true;
      if (in->Peek() == 0) {
        in->Take();
        return true;
      }
      out_ += '=';
      return IntegerOrText(in);
    }
    uint64_t code;
    if (!in->IntegerValue(&code)) return false;  // 0, 31 or the end
    const WspParam* param = FindWspParamCode(table, static_cast<uint32_t>(code));
    out_ += param ? param->name : "Unknown_parameter";
    if (in->Peek() == 0) {
      in->Take();
      return true;
    }
    if (!param) return false;
    out_ += '=';
    return TypedValue(in, param->type);
  }

  bool TypedValue(WspReader* in, WspParamType type) {
    int b = in->Peek();
    switch (type) {
      case WspParamType::kQuality: {
        uint64_t q;
        if (!in->Uintvar(&q)) return false;
        out_ += Quality(q);
        return true;
      }
      case WspParamType::kCharset: {
        if (b == 0x80) {
          in->Take();
          out_ += '*';
          return true;
        }
        uint64_t mib;
        if (in->IntegerValue(&mib)) {
          const WspCode* charset = FindWspCode(WspCharsets(), static_cast<uint32_t>(mib));
          out_ += charset ? charset->name : "Unknown_charset";
          return true;
        }
        return Text(in);
      }
      case WspParamType::kVersion:
        if (b >= 0x80) {
          in->Take();
          out_ += static_cast<char>('0' + ((b >> 4) & 0x07));
          if ((b & 0x0F) != 15) out_ += "." + Decimal(b & 0x0F);
          return true;
        }
        return Text(in);
      case WspParamType::kInteger:
        return IntegerOrText(in);
      case WspParamType::kShortInteger:
        if (b >= 0x80) {
          in->Take();
          out_ += Decimal(b & 0x7F);
          return true;
        }
        return Text(in);
      case WspParamType::kFieldName:
        return FieldName(in);
      case WspParamType::kContentType:
        if (b >= 0x80) {
          in->Take();
          const WspCode* t = FindWspCode(t_.contentTypes, static_cast<uint32_t>(b & 0x7F));
          out_ += t ? t->name : "Unknown_constrained_encoding";
          return true;
        }
        return Text(in);
      case WspParamType::kDate:
        if (b >= 1 && b <= kMaxLongIntegerLength) return Date(in);
        return Text(in);
      case WspParamType::kText:
        return Text(in);
      case WspParamType::kNoValue:
        return true;
    }
    return false;
  }

  // The Uintvar of a quality as a decimal fraction: 1-100 are hundredths
  // plus one, 101-1099 thousandths plus 100.
  static std::string Quality(uint64_t q) {
    char text[16];
    if (q >= 1 && q <= 100) {
      std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(q - 1));
    } else if (q > 100 && q <= 1099) {
      std::snprintf(text, sizeof text, "%03u", static_cast<unsigned>(q - 100));
    } else {
      return "0.0";
    }
    std::string digits = text;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return "0." + digits;
  }

  const WspVersionTables& t_;
  std::string& out_;
};

bool Flush(const std::string& text, bool terminate, ByteBuffer* buffer) {
  uint32_t size = static_cast<uint32_t>(text.size());
  if (size && buffer->Append(text.data(), size) != size) return false;
  return !terminate || buffer->AppendByte(0);
}

}  // namespace

int32_t DecodeWspHeaders(const uint8_t* data, uint32_t length, ByteBuffer* buffer, int version) {
  const WspVersionTables* tables = WspTablesFor(version);
  if (!data || length < 2 || !buffer || !tables) return 1;
  std::string text;
  std::size_t stop = 0;
  int32_t result;
  try {
    HeaderDecoder decoder(*tables, &text);
    result = decoder.Headers(WspReader(ByteSpan(data, length)), &stop);
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  // Only a refused block (1, 2) goes without the 0 byte; a fault is the
  // offset where decoding stopped (never 0), and its text is terminated even
  // when that offset is 1 or 2.
  bool terminate = result <= 0;
  if (result < 0) result = std::max<int32_t>(static_cast<int32_t>(stop), 1);
  if (!Flush(text, terminate, buffer)) return 1;
  return result;
}

int32_t DecodeWspContentType(const uint8_t* data, uint32_t length, ByteBuffer* buffer,
                             int version) {
  const WspVersionTables* tables = WspTablesFor(version);
  if (!data || length == 0 || !buffer || !tables) return 0;
  std::string text;
  WspReader in(ByteSpan(data, length));
  try {
    HeaderDecoder decoder(*tables, &text);
    if (!decoder.ContentType(&in)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!Flush(text, true, buffer)) return 0;
  return static_cast<int32_t>(in.Position());
}
