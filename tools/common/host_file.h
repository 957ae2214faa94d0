// A file of the host read as the tools read their input: as the browser
// reads a file named on its command line (platform/sys/host_files.h), and
// "-" for the standard input; and a file a tool is told to write its output
// to, written whole or not at all, and said not to be.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/sys/host_files.h"

using platform::HostFileRead;

// Reads all of `path` ("-": standard input) into *bytes, up to `limit`
// bytes; kUnreadable leaves errno saying why.
inline HostFileRead ReadInputFile(const std::string& path, std::size_t limit, std::string* bytes) {
  return path == "-" ? platform::ReadHostDescriptor(STDIN_FILENO, limit, bytes)
                     : platform::ReadHostFile(path, limit, bytes);
}

// What a read that failed says: "cannot read PATH: WHY", where a file too
// large says that it holds more than `limit` bytes and what those bytes are
// ("the browser reads of a page file").
inline std::string HostFileProblem(const std::string& path, HostFileRead read, std::size_t limit,
                                   const std::string& bound) {
  const std::string name = path == "-" ? "the standard input" : path;
  if (read == HostFileRead::kTooLarge) {
    return "cannot read " + name + ": it holds more than the " + std::to_string(limit) + " bytes " + bound;
  }
  return "cannot read " + name + ": " + std::strerror(errno);
}

// Writes `bytes` as the output file at `path` as a picture is written
// (platform::WriteHostFile): a write that fails leaves the file there as it
// was. False with *problem saying "cannot write PATH: WHY".
inline bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* problem) {
  std::string why;
  if (platform::WriteHostFile(path, bytes, &why)) return true;
  *problem = "cannot write " + path + ": " + why;
  return false;
}
