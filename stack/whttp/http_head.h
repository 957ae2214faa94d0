// Parsing a response head: status, framing (length, chunked, close), content
// type and content coding, and the header text handed to the client.
#pragma once

#include <cstdint>
#include <string>

class ByteBuffer;

struct HttpResponseInfo {
  static constexpr std::int32_t kChunked = 1;
  static constexpr std::int32_t kClose = 2;
  static constexpr std::int32_t kKeepAlive = 4;

  std::int32_t flags = 0;
  std::int32_t headerLength = 0;  // 0 while the head is incomplete
  std::int64_t contentLength = -1;
  std::int64_t bodyBytes = 0;
  std::int32_t status = 0;
  std::string contentType;  // lower case; empty when none
  std::int32_t coding = 0;
  // Neither a length nor chunked coding: the body ends when the peer closes.
  bool untilClose = false;

  void Reset() { *this = HttpResponseInfo(); }
};

// Looks for the end of the head in `data`, from `*scanned` on (the bytes
// before it were searched already; it moves on, so that a head arriving in
// many pieces is searched once). 0 with headerLength still 0: the head is
// incomplete. 0 otherwise: the head's text is in `head`, the first body bytes
// are at the start of `data`. 71: not an HTTP response, or a head naming both
// keep-alive and close.
int ParseHead(std::string& head, ByteBuffer& data, HttpResponseInfo& info, std::uint32_t* scanned);

// Reads the head's facts into `info` and removes the framing lines the
// client must not see (the chunked Transfer-Encoding and its Content-Length lines).
int AnalyseHeaders(std::string& head, HttpResponseInfo& info);

// Removes every line of the header (name compared without case), with its line end.
void RemoveHeaderLines(std::string& head, const char* name);

// The status number of a status line "HTTP/d.d nnn", 0 for another form.
std::int32_t ParseStatusLine(const std::string& head);
