// The request-header side of a request: where it goes, its credentials,
// Cookie line and no-cache flag, and the header block built from them and
// from three texts shared by every request (user agent, Accept, extra
// header lines).
#pragma once

#include <cstdint>
#include <string>

#include "base/text/inline_buffer.h"
#include "base/url/url.h"

class RequestInfo {
 public:
  static constexpr std::uint32_t kTextLimit = 0x100000;

  RequestInfo();
  RequestInfo(const RequestInfo& other);
  RequestInfo& operator=(const RequestInfo& other);
  virtual ~RequestInfo() = default;

  virtual bool IsPost() const { return false; }
  // The header lines, built when a field changed since the last build. The
  // last line has no line end of its own; the transport ends the block.
  virtual const std::string& BuildHeaders();

  Url& GetUrl() { return url_; }
  const Url& GetUrl() const { return url_; }

  // Each empties the header block; a text above 1 MB leaves the field empty.
  void SetUserName(const char* text);
  void SetPassword(const char* text);
  // The whole line, "Cookie: " and the pairs, without line end.
  void SetCookieLine(const char* text);
  // No navigation sets a Referer; the field serves a caller that wants one.
  void SetReferer(const char* text);
  void SetNoCache(bool noCache);

  const char* UserName() const { return userName_.Data(); }
  const char* Password() const { return password_.Data(); }
  const char* CookieLine() const { return cookieLine_.Data(); }
  const char* Referer() const { return referer_.Data(); }
  bool NoCache() const { return noCache_ != 0; }

  // The shared texts: replacing one affects every request built afterwards
  // and empties this request's block; other requests keep their blocks
  // until one of their own fields changes.
  void SetUserAgent(const char* text);
  void SetAccept(const char* text);
  void SetExtraHeaders(const char* text);
  static std::string UserAgent();
  static std::string Accept();
  static std::string ExtraHeaders();

 protected:
  void InvalidateHeaders() { headers_.clear(); }

 private:
  Url url_;
  InlineBuffer<char, 12> userName_;
  InlineBuffer<char, 12> password_;
  InlineBuffer<char, 64> referer_;
  InlineBuffer<char, 64> cookieLine_;
  std::int32_t noCache_ = 0;
  std::string headers_;
};
