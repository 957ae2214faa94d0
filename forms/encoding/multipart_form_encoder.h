// multipart/form-data: one part per field between boundary lines; text in
// UTF-8, files with their base name, type and contents.
#pragma once

#include <cstdint>
#include <string>

#include "forms/encoding/form_encoder.h"

// The charset name of a code page for a part's Content-Type; "us-ascii"
// for a code page without one.
const char* CharsetNameForCodePage(std::uint32_t codePage);

// Appends the text for use inside a quoted header parameter: '"', CR and LF
// become %22, %0D and %0A, so that no name can end the quotes or the line.
void AppendQuotedHeaderText(std::string& out, std::string_view text);

class MultipartFormEncoder : public FormEncoder {
 public:
  MultipartFormEncoder(std::uint32_t codePage, std::string& body, std::string boundary)
      : FormEncoder(codePage, body), m_boundary(std::move(boundary)) {}

  void AddField(WideStringView name, WideStringView value, bool file) override;
  void Finish() override;

 private:
  // The rest of a file part; `before` is where the part began.
  void AddFile(WideStringView path, std::size_t before);

  std::string m_boundary;
};
