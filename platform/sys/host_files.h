// Files of the host named by the user on a command line (a script, say),
// not device paths: read as the user named them.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads the whole file into `bytes`; false when it cannot be read whole or
// holds more than `limit` bytes, with `why` saying which ("Is a directory",
// "No such file or directory", "larger than 16 MB", ...).
bool ReadHostFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why);

}  // namespace platform
