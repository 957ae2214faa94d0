// Undoing the chunked transfer coding in place, as the data arrives.
#pragma once

#include <cstdint>

class ByteBuffer;

// The bytes before `*decodePos` are decoded body, the rest received but not
// yet decoded. 0: the last chunk was decoded; 1: more data needed; -1: bad chunk.
int DecodeChunks(std::int64_t* decodePos, ByteBuffer& data);
