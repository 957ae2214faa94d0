// The width of the uintvars in WSP and WTP PDUs, capability blocks and
// header values: they carry values up to 64 bits (session ids), readers take
// at most this many octets and writers refuse a value that would need more,
// so that everything the stack writes reads back.
#pragma once

#include <cstddef>

constexpr std::size_t kUintvarOctets = 8;
