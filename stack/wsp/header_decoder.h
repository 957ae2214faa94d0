// WSP binary headers to HTTP header text.
#pragma once

#include <cstdint>

#include "stack/wsp/wsp_version.h"

class ByteBuffer;

// Appends "Name: value\r\n" lines for the WSP header block, an empty line and
// a 0 byte. Returns 0 on success; 1 when length < 2, the buffer is missing,
// the version is not supported or a header starts with a shift to a code page
// other than 1; 2 when a shift delimiter names another page (both without a
// 0 byte); otherwise the offset at which decoding stopped, at least 1 (the
// text so far stays, always ended by a 0 byte, also when that offset is 1 or 2).
int32_t DecodeWspHeaders(const uint8_t* data, uint32_t length, ByteBuffer* buffer, int version);

// Appends the text of one Content-Type value and a 0 byte. Returns the number
// of bytes the value took, 0 on failure.
int32_t DecodeWspContentType(const uint8_t* data, uint32_t length, ByteBuffer* buffer,
                             int version);
