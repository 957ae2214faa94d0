// The body encoders of a submission: the fields of a form, or a WML go
// task's postfields, written either as application/x-www-form-urlencoded
// text or as multipart/form-data parts with a random boundary, file
// contents included. Everything a page or the user puts in is bounded: a
// field text, a file and the whole body each have a limit, and an encoder
// that met one stops writing and reports it, so that no body goes out with
// a field left out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "loading/request/page_request.h"
#include "platform/sys/wide_string.h"

enum class FormEncodingError : int {
  kNone = 0,
  kTextTooLong,   // a URL-encoded name or value would take more than kMaxEncodedText
  kFileTooLarge,  // a chosen file is larger than kMaxFileBytes
  kBodyTooLarge,  // the body would grow beyond kMaxBodyBytes
  kAddressTooLong,  // a query would make the address longer than an address may be
};

class FormEncoder {
 public:
  static constexpr const char* kMultipartType = "multipart/form-data";
  static constexpr const char* kUrlEncodedType = "application/x-www-form-urlencoded";
  // The longest URL-encoded form of one name or value, its terminator
  // counted: a text of up to (kMaxEncodedText - 1) / 3 bytes always fits.
  static constexpr std::uint32_t kMaxEncodedText = 0x100000;
  // A body is sent only when the request can carry it whole.
  static constexpr std::uint64_t kMaxBodyBytes = PageRequest::kBodyLimit;
  // A larger file could never be sent: it is refused before it is read.
  static constexpr std::uint32_t kMaxFileBytes = PageRequest::kBodyLimit;

  virtual ~FormEncoder() = default;
  FormEncoder(const FormEncoder&) = delete;
  FormEncoder& operator=(const FormEncoder&) = delete;

  // Whether `contentType`'s type (the text before any blank or ";") is
  // exactly "multipart/form-data".
  static bool IsMultipart(std::string_view contentType);

  // The encoder for `contentType`: multipart when IsMultipart, and then "; boundary="
  // and the boundary are appended to `contentType`; URL encoding for any
  // other type, which stays as it is. Names (and URL-encoded values) are
  // written in `codePage`; the output is appended to `body`.
  static std::unique_ptr<FormEncoder> Create(std::string& contentType, std::uint32_t codePage, std::string& body);

  // Writes one field; a field with an empty name writes nothing. With `file`
  // the value is the path of a file the user chose: a multipart body carries
  // its base name and contents, a URL-encoded one only its base name, never
  // the folders it lies in. After a failure nothing more is written.
  virtual void AddField(WideStringView name, WideStringView value, bool file = false) = 0;
  // A field whose whole text never reached the encoder (a control's text
  // longer than its variable holds): it fails the body as a text too long to
  // encode does, since no field may go out cut or empty. Nothing for an empty
  // name, which no body carries.
  void AddUnsendableField(WideStringView name);
  // Closes the body once every field was added.
  virtual void Finish() {}

  // The first limit met; a body with an error must not be sent.
  FormEncodingError GetError() const { return m_error; }
  bool Failed() const { return m_error != FormEncodingError::kNone; }

 protected:
  FormEncoder(std::uint32_t codePage, std::string& body) : m_codePage(codePage), m_body(body) {}

  // Records the first failure and drops what the failing field wrote.
  void Fail(FormEncodingError error, std::size_t bodySizeBefore);
  // Fails with kBodyTooLarge when the body passed its limit.
  bool CheckBodySize(std::size_t bodySizeBefore);

  std::uint32_t m_codePage;
  std::string& m_body;
  FormEncodingError m_error = FormEncodingError::kNone;
};
