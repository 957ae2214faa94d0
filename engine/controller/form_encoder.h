// The body encoders of a submission, as far as WML go tasks need them:
// postfields written either as application/x-www-form-urlencoded pairs or
// as multipart/form-data text parts, the two encodings a go task's enctype
// can ask for. (File parts are the forms subsystem's.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sys/wide_string.h"

class FormEncoder {
 public:
  static constexpr const char* kMultipartType = "multipart/form-data";

  virtual ~FormEncoder() = default;

  // The encoder for `contentType`: multipart when its type (the text before
  // any blank or ";") is exactly "multipart/form-data" (then "; boundary="
  // and the boundary are appended to `contentType`),
  // URL encoding for anything else. Names (and URL-encoded values) are
  // written in `codePage`; the output goes to `body`.
  static std::unique_ptr<FormEncoder> Create(std::string& contentType, std::uint32_t codePage,
                                                  std::string& body);

  // Writes one field; a field with an empty name writes nothing.
  virtual void AddField(WideStringView name, WideStringView value) = 0;
  // Closes the body once every field was added.
  virtual void Finish() {}

 protected:
  FormEncoder(std::uint32_t codePage, std::string& body) : codePage_(codePage), body_(body) {}

  std::uint32_t codePage_;
  std::string& body_;
};
