// HTTP header text to WSP binary headers, plus the Base64 and HTTP date helpers
// that the browser shares with the codec.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "stack/wsp/wsp_version.h"

class ByteBuffer;

// Encodes the header lines of `text` (NUL-terminated) into `buffer` for the
// given encoding version (kWspEncoding12..15). Returns 0 when every line was
// encoded, -1 when an argument is missing, the version is not supported or
// the buffer cannot grow to take the bytes, otherwise the 1-based position in
// `text` of the character that could not be encoded. What was encoded before
// the fault stays in the buffer.
int32_t EncodeWspHeaders(const char* text, ByteBuffer* buffer, int version);

// Encodes one Content-Type value (without field code), as a Post PDU carries
// it. Same results as EncodeWspHeaders; trailing blanks and line breaks may
// be left over.
int32_t EncodeWspContentType(const char* text, ByteBuffer* buffer, int version);

// What EncodeWspHeaderBytes encodes: header lines; header lines where a value
// the tables cannot encode goes as a text header (name and value as text, as
// WSP carries application headers), so that only a line without a name and
// colon faults; or one Content-Type value.
enum class WspHeaderForm { kHeaders, kHeadersOrText, kContentType };

// As the two above, straight into `out`, which gets the bytes only when the
// result is 0.
int32_t EncodeWspHeaderBytes(const char* text, int version, WspHeaderForm form, std::vector<uint8_t>* out);

// Standard Base64 with padding and a terminating 0. *destinationLength is the
// capacity on entry and always receives the size needed (terminator
// included). Returns 1 on success, 0 (writing nothing) when it does not fit.
int Base64Encode(const uint8_t* source, uint32_t sourceLength, char* destination,
                 uint32_t* destinationLength);

// Parses an HTTP date (RFC 1123, RFC 850 or asctime layout, always UTC) at
// *cursor. Returns 1 and moves *cursor behind the date, else 0 and changes
// nothing.
int ParseHttpDate(const char** cursor, time_t* time);
