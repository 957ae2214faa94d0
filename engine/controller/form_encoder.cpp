#include "engine/controller/form_encoder.h"

#include <random>

#include "base/text/text_conversion.h"

namespace {

bool IsUnreserved(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
      return true;
    default:
      return false;
  }
}

// Percent-encodes every byte that is not unreserved (lower-case hex); a
// space becomes "+".
void AppendFormText(std::string& out, const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    if (c == ' ') {
      out += '+';
    } else if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

class UrlEncodedEncoder : public FormEncoder {
 public:
  UrlEncodedEncoder(std::uint32_t codePage, std::string& body) : FormEncoder(codePage, body) {}

  void AddField(WideStringView name, WideStringView value) override {
    if (name.empty()) return;
    if (!body_.empty()) body_ += '&';
    AppendFormText(body_, WideToNarrow(name, codePage_));
    body_ += '=';
    AppendFormText(body_, WideToNarrow(value, codePage_));
  }
};

class MultipartEncoder : public FormEncoder {
 public:
  MultipartEncoder(std::uint32_t codePage, std::string& body, std::string boundary)
      : FormEncoder(codePage, body), boundary_(std::move(boundary)) {}

  void AddField(WideStringView name, WideStringView value) override {
    if (name.empty()) return;
    body_ += "\r\n--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"";
    body_ += WideToNarrow(name, codePage_);
    body_ += "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    body_ += platform::ToUtf8(value);
  }

  void Finish() override { body_ += "\r\n--" + boundary_ + "--\r\n"; }

 private:
  std::string boundary_;
};

// Seven hyphens and 24 characters of the 64-letter boundary alphabet, drawn
// at random so that no field value is likely to contain the boundary.
std::string MakeBoundary() {
  static constexpr char kAlphabet[] = "_-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static std::mt19937 generator{std::random_device{}()};
  std::string boundary = "-------";
  std::uniform_int_distribution<int> digit(0, 63);
  for (int i = 0; i < 24; ++i) boundary += kAlphabet[digit(generator)];
  return boundary;
}

}  // namespace

std::unique_ptr<FormEncoder> FormEncoder::Create(std::string& contentType, std::uint32_t codePage,
                                                           std::string& body) {
  const std::string mime = contentType.substr(0, contentType.find_first_of(" ;"));
  if (mime == kMultipartType) {
    std::string boundary = MakeBoundary();
    contentType += "; boundary=" + boundary;
    return std::make_unique<MultipartEncoder>(codePage, body, std::move(boundary));
  }
  return std::make_unique<UrlEncodedEncoder>(codePage, body);
}
