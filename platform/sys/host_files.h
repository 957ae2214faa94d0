// Files of the host named by the user on a command line (a script, a tool's
// input), not device paths: read as the user named them, with the system's
// calls and up to a bound, so that a file that cannot be read, or one of
// gigabytes, ends in a line that says so, never in an exception or in all of
// the machine's memory.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class HostFileRead { kRead, kUnreadable, kTooLarge };

// Reads all the open file holds into *bytes, up to `limit` bytes; kUnreadable
// leaves errno saying why. *bytes is empty unless the read is whole.
HostFileRead ReadHostDescriptor(int file, std::size_t limit, std::string* bytes);

// The same for the file at `path`.
HostFileRead ReadHostFile(const std::string& path, std::size_t limit, std::string* bytes);

}  // namespace platform
