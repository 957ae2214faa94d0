// The text of one HTTP request: request line, Host, the session's and the
// request's header texts, the body's length and type, and the body.
#pragma once

#include <cstdint>

class ByteBuffer;

enum HttpMethod : int { kMethodGet = 0, kMethodPost, kMethodHead, kMethodConnect, kMethodOptions };
extern const char* const kHttpMethodTexts[5];

struct HttpRequestSpec {
  int method = kMethodGet;
  bool secure = false;  // selects "https://" and the default port 443
  const char* sessionHeaders = nullptr;
  const char* requestHeaders = nullptr;
  const void* body = nullptr;
  std::uint32_t bodySize = 0;
  const char* contentType = nullptr;
  const char* path = nullptr;  // the request target: the path and any query; null for "/"
  const char* host = nullptr;
  std::uint16_t port = 0;  // 0 when the URL has none
};

// 0, or 12 when the buffer cannot take the text.
int BuildRequestText(const HttpRequestSpec& spec, bool absolute, ByteBuffer& out);

// Whether a header text names the header in one of its lines (no case).
bool HasHeaderLine(const char* text, const char* name);
