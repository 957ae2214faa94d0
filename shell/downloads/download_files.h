// The file steps of a download: writing a whole file (the online update
// writes its package with it too), the temporary file that a DRM message is
// wrapped in, and moving a file to a free name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/wide_string.h"

// Creates or truncates the file and writes every byte; false otherwise
// (the last error says why).
bool WriteWholeFile(const WideString& path, const void* bytes, std::size_t length);

// Creates an empty file that did not exist: path + ".tmp", else path +
// a lower-case hexadecimal counter (0 to fffe) + ".tmp". Empty when none
// can be made.
WideString CreateTemporaryFile(const WideString& path);

// Moves the file to folder + base + extension, or when that fails to
// folder + base + a decimal counter (0 to 65534) + extension while the
// names are taken. The path it moved to, or empty when no move was made.
WideString MoveToFreeName(const WideString& from, WideStringView folder, WideStringView base,
                          WideStringView extension);
