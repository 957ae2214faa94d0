// Files of the host named by the user on a command line (a script, a tool's
// input, a picture to write), not device paths: read as the user named them,
// with the system's calls and up to a bound, so that a file that cannot be
// read, or one of gigabytes, ends in a line that says so, never in an
// exception or in all of the machine's memory; and written so that a write
// that fails leaves what was there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class HostFileRead { kRead, kUnreadable, kTooLarge };

// Reads all the open file holds into *bytes, up to `limit` bytes; kUnreadable
// leaves errno saying why. *bytes is empty unless the read is whole.
HostFileRead ReadHostDescriptor(int file, std::size_t limit, std::string* bytes);

// The same for the file at `path`.
HostFileRead ReadHostFile(const std::string& path, std::size_t limit, std::string* bytes);

// Writes `bytes` as the file at `path`, whole or not at all: into a new file
// beside it that takes its place once it is written and closed, so that a
// write that fails (a full disk) leaves `path` as it was and removes only
// that new file. A file in its place gives the new one its permissions, and
// one this process may not write is refused as it was before. A device or a
// FIFO in its place is no file to replace: it is written to as it stands
// (a FIFO that no one reads fails at once) and never removed. A symbolic
// link in its place is neither followed nor replaced, and a folder neither:
// both are refused. False with `why` saying why.
bool WriteHostFile(const std::string& path, std::string_view bytes, std::string* why);

}  // namespace platform
