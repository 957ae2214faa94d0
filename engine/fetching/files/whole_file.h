// Reading a whole file of the device at once; the loading stores keep their
// files small enough for that and write them back whole (file_commit.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

// Reads at most `limit` bytes; false with *error set (ERROR_FILE_NOT_FOUND,
// ERROR_NOT_ENOUGH_MEMORY for a larger file, ...) when the file cannot be read.
bool ReadWholeFile(const WideString& path, std::string& out, DWORD* error,
                   std::uint32_t limit = 0x1400000);
// Reads the first `limit` bytes of a file, or the whole of a smaller one:
// a store that outgrew its limit still loads what fits.
bool ReadFileStart(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit);

// The directory part of a device path and a name, joined by a backslash.
WideString JoinDevicePath(const WideString& directory, std::u16string_view name);
