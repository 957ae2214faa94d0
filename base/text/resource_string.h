// Strings of the program's string table, read in place.
#pragma once

#include "platform/sys/win_types.h"

// The terminated string `id` of the program's string table, or null when
// there is no such string. The pointer stays valid for the program's life.
LPCWSTR LoadResourceString(UINT id);
