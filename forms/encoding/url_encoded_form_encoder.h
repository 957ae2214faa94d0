// application/x-www-form-urlencoded: name=value pairs joined by "&", every
// byte but the unreserved ASCII characters written as %xx in lower-case hex
// and a space as "+". The online update sends its fields this way too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "forms/encoding/form_encoder.h"

// Appends the percent-encoded bytes to `out`; false (nothing appended) when
// their encoded form would take more than FormEncoder::kMaxEncodedText.
bool UrlEncode(std::string& out, std::string_view bytes);

// Appends "name=value" (after "&" when `body` is not empty), both converted
// to `codePage` and encoded; nothing for an empty name. False, with `body`
// unchanged, when either text is too long to encode.
bool AppendFormPair(std::string& body, std::uint32_t codePage, WideStringView name, WideStringView value);

class UrlEncodedFormEncoder : public FormEncoder {
 public:
  UrlEncodedFormEncoder(std::uint32_t codePage, std::string& body) : FormEncoder(codePage, body) {}
  void AddField(WideStringView name, WideStringView value, bool file) override;
};
