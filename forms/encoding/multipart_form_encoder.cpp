#include "forms/encoding/multipart_form_encoder.h"

#include "base/text/charset_maps.h"
#include "base/text/text_conversion.h"
#include "forms/encoding/upload_file.h"
#include "platform/sys/codepage.h"

const char* CharsetNameForCodePage(std::uint32_t codePage) {
  const char* name = CharsetMaps::Instance().NameOf(codePage);
  return name != nullptr ? name : "us-ascii";
}

void AppendQuotedHeaderText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '"':
        out += "%22";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
        break;
    }
  }
}

void MultipartFormEncoder::AddField(WideStringView name, WideStringView value, bool file) {
  if (Failed() || name.empty()) return;
  const std::size_t before = m_body.size();
  m_body += "\r\n--";
  m_body += m_boundary;
  m_body += "\r\nContent-Disposition: form-data; name=\"";
  AppendQuotedHeaderText(m_body, WideToNarrow(name, m_codePage));
  if (file) {
    AddFile(value, before);
  } else {
    m_body += "\"\r\nContent-Type: text/plain; charset=";
    m_body += CharsetNameForCodePage(CP_UTF8);
    m_body += "\r\n\r\n";
    m_body += platform::ToUtf8(value);
  }
  if (!Failed()) CheckBodySize(before);
}

void MultipartFormEncoder::AddFile(WideStringView path, std::size_t before) {
  const WideString baseName = UploadBaseName(path);
  m_body += "\"; filename=\"";
  if (baseName.empty()) {
    m_body += "\"\r\n\r\n";
    return;
  }
  AppendQuotedHeaderText(m_body, WideToNarrow(baseName, 0));
  m_body += "\"\r\nContent-Type: ";
  m_body += UploadContentType(baseName);
  m_body += "\r\n\r\n";
  // A missing, unreadable or empty file leaves the part empty; the form is sent.
  if (ReadUploadFile(path, kMaxFileBytes, m_body) == UploadReadResult::kTooLarge) {
    Fail(FormEncodingError::kFileTooLarge, before);
  }
}

void MultipartFormEncoder::Finish() {
  if (Failed()) return;
  m_body += "\r\n--";
  m_body += m_boundary;
  m_body += "--\r\n";
}
