// The request and response facts of loader events 7 (request started) and
// 8 (response arrived). Every text is a copy; the body is a copy that the
// page's source event may share.
#pragma once

#include <cstdint>

#include "base/text/inline_buffer.h"
#include "loading/events/loader_event.h"

class ResponseInfo {
 public:
  static constexpr std::uint32_t kTextLimit = 0x100000;
  static constexpr std::uint32_t kBodyLimit = 0x1400000;

  // `requested` is kept only when it differs from `url`; a body above the
  // limit, or one that could not be copied, is held empty.
  ResponseInfo(bool subResource, const char* url, const char* requested, EventBytes body, const char* contentType,
               const char* headers, bool last, bool fromCache);
  virtual ~ResponseInfo() = default;
  ResponseInfo(const ResponseInfo&) = delete;
  ResponseInfo& operator=(const ResponseInfo&) = delete;

  bool IsSubResource() const { return subResource_ != 0; }
  const char* Url() const { return url_.Data(); }
  const char* RequestedUrl() const { return requested_.Data(); }
  const std::uint8_t* Body() const { return body_.Data(); }
  std::uint32_t BodyLength() const { return body_.Length(); }
  const char* ContentType() const { return contentType_.Data(); }
  const char* Headers() const { return headers_.Data(); }
  bool IsLast() const { return last_ != 0; }
  bool IsFromCache() const { return fromCache_ != 0; }

 private:
  std::int32_t subResource_;
  InlineBuffer<char, 64> url_;
  InlineBuffer<char, 4> requested_;
  EventBytes body_;
  InlineBuffer<char, 32> contentType_;
  InlineBuffer<char, 128> headers_;
  std::uint8_t last_;
  std::uint8_t fromCache_;
};
