#include "forms/encoding/url_encoded_form_encoder.h"

#include <array>

#include "base/text/text_conversion.h"
#include "base/url/unreserved.h"
#include "forms/encoding/upload_file.h"

namespace {

// What each byte becomes: itself, "+" or %xx.
enum ByteClass : std::uint8_t { kKeep, kPlus, kEscape };

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    classes[c] = c == ' ' ? kPlus : IsUrlUnreserved(static_cast<char32_t>(c)) ? kKeep : kEscape;
  }
  return classes;
}();

bool EncodeFormText(std::string& out, std::uint32_t codePage, WideStringView text) {
  return UrlEncode(out, WideToNarrow(text, codePage));
}

}  // namespace

bool UrlEncode(std::string& out, std::string_view bytes) {
  if (bytes.size() > (FormEncoder::kMaxEncodedText - 1) / 3) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 3);
  char* at = out.data() + start;
  for (unsigned char c : bytes) {
    switch (kByteClasses[c]) {
      case kKeep:
        *at++ = static_cast<char>(c);
        break;
      case kPlus:
        *at++ = '+';
        break;
      default:
        *at++ = '%';
        *at++ = kHex[c >> 4];
        *at++ = kHex[c & 15];
        break;
    }
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
  return true;
}

bool AppendFormPair(std::string& body, std::uint32_t codePage, WideStringView name, WideStringView value) {
  if (name.empty()) return true;
  const std::size_t before = body.size();
  if (!body.empty()) body += '&';
  if (EncodeFormText(body, codePage, name)) {
    body += '=';
    if (EncodeFormText(body, codePage, value)) return true;
  }
  body.resize(before);
  return false;
}

void UrlEncodedFormEncoder::AddField(WideStringView name, WideStringView value, bool file) {
  if (Failed()) return;
  const std::size_t before = m_body.size();
  const WideString baseName = file ? UploadBaseName(value) : WideString();
  if (!AppendFormPair(m_body, m_codePage, name, file ? WideStringView(baseName) : value)) {
    Fail(FormEncodingError::kTextTooLong, before);
    return;
  }
  CheckBodySize(before);
}
