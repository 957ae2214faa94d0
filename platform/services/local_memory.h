// Local memory blocks: what the system allocates for a caller to free with
// LocalFree (the output of data protection).
#pragma once

#include "platform/sys/win_types.h"

using HLOCAL = void*;

constexpr UINT LMEM_FIXED = 0x0;
constexpr UINT LMEM_ZEROINIT = 0x40;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
// Answers null when freed; a null block is accepted.
HLOCAL LocalFree(HLOCAL memory);
