// The headers whose values never reach the log, in text and in WSP bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Authorization, Proxy-Authorization, Cookie and Set-Cookie, in any case.
bool IsSecretHeaderName(std::string_view name);

// A copy of WSP bytes (a datagram, a PDU or a header block) for a dump, in
// which the values of those headers read '*': their binary forms (a field
// code with a value length) and their text forms (name, NUL, value, NUL).
// Bytes that only look like one are masked too: the log shows less, never a
// secret.
std::vector<std::uint8_t> MaskWspSecrets(const std::uint8_t* data, std::size_t size);
