#include "forms/encoding/form_encoder.h"

#include "forms/encoding/form_boundary.h"
#include "forms/encoding/multipart_form_encoder.h"
#include "forms/encoding/url_encoded_form_encoder.h"

bool FormEncoder::IsMultipart(std::string_view contentType) {
  return contentType.substr(0, contentType.find_first_of(" \t;")) == kMultipartType;
}

std::unique_ptr<FormEncoder> FormEncoder::Create(std::string& contentType, std::uint32_t codePage,
                                                 std::string& body) {
  if (IsMultipart(contentType)) {
    std::string boundary = MakeBoundary();
    contentType += "; boundary=" + boundary;
    return std::make_unique<MultipartFormEncoder>(codePage, body, std::move(boundary));
  }
  return std::make_unique<UrlEncodedFormEncoder>(codePage, body);
}

void FormEncoder::AddUnsendableField(WideStringView name) {
  if (!name.empty()) Fail(FormEncodingError::kTextTooLong, m_body.size());
}

void FormEncoder::Fail(FormEncodingError error, std::size_t bodySizeBefore) {
  if (m_error == FormEncodingError::kNone) m_error = error;
  m_body.resize(bodySizeBefore);
}

bool FormEncoder::CheckBodySize(std::size_t bodySizeBefore) {
  if (m_body.size() <= kMaxBodyBytes) return true;
  Fail(FormEncodingError::kBodyTooLarge, bodySizeBefore);
  return false;
}
