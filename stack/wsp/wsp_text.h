// Base64 decoding and HTTP date formatting for the WSP header codec.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Standard alphabet; "=" ends the data. False for any other character or a
// length that is not a multiple of four.
bool Base64Decode(std::string_view text, std::vector<uint8_t>* out);

// "Sun, 06 Nov 1994 08:49:37 GMT" for a time in seconds since 1970 (UTC).
std::string FormatHttpDate(uint64_t seconds);
