// Undoing the gzip, deflate and zlib content codings of a complete body.
#pragma once

#include <cstdint>

class ByteBuffer;

enum ContentCoding : std::int32_t {
  kCodingNone = 0,
  kCodingDeflate = 1,
  kCodingGzip = 2,
  kCodingZlib = 3,
};

// 0 on success, 71 corrupt data, 12 another failure (memory), 22 unknown coding.
// "deflate" accepts both the zlib-wrapped form that servers send and raw deflate.
int Decompress(std::int32_t coding, const ByteBuffer& input, ByteBuffer& output);

// Replaces the body with its decoded form; answers the Decompress result and
// leaves the body as received when decoding fails.
int DecodeBody(ByteBuffer& data, std::int32_t coding);
