// Reading the head of a request the server mode received.
#pragma once

#include <cstdint>
#include <string>

#include "stack/whttp/http_head.h"

class ByteBuffer;

// Looks for the end of the head in `data` (the bytes received so far). 0
// with headerLength still 0: the head is incomplete. 0 otherwise: the head's
// text (unchanged) is in `head`, its content length and type in `info`, and
// only the body bytes are left in `data`. 71: not a request head.
int ParseRequestHead(std::string& head, ByteBuffer& data, HttpResponseInfo& info);

// The request line's method (a WpsServerMethod) and URI. Answers 0, or the
// status of the error page: 400 without a URI, 405 for a method not served.
int ParseRequestLine(const std::string& head, std::int32_t* method, std::string* uri);
