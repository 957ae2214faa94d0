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

// Answered when the decoded bytes would pass the caller's limit.
constexpr int kDecodedOverLimit = 32;

// 0 on success, 71 corrupt data, 12 another failure (memory), 22 unknown
// coding, kDecodedOverLimit once the output would grow past `limit` bytes
// (0: no limit; decoding stops there, so a bomb never takes more).
// "deflate" accepts both the zlib-wrapped form that servers send and raw deflate.
int Decompress(std::int32_t coding, const ByteBuffer& input, ByteBuffer& output, std::uint32_t limit = 0);

// Replaces the body with its decoded form; answers the Decompress result and
// leaves the body as received when decoding fails.
int DecodeBody(ByteBuffer& data, std::int32_t coding, std::uint32_t limit = 0);
