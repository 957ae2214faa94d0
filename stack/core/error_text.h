// The named failures of a request (WpsError) that a server or its bytes
// cause, and of a push that could not be read, in a short English phrase
// for the tools and diagnostics; the
// browser's pages take theirs from its own string table, and the gateway's
// own failures are told with the gateway's address by whoever knows it.
#pragma once

#include <cstdint>

// "" for 0, for a gateway's own failure and for a number that names none.
const char* WpsErrorText(std::uint32_t error);
