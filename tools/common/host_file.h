// A file of the host read as the tools read their input: with the system's
// calls and up to a bound, so that a file that cannot be read, or one of
// gigabytes, ends in a line that says so, never in an exception or in all
// of the machine's memory.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

enum class HostFileRead { kRead, kUnreadable, kTooLarge };

// Reads all of `path` ("-": standard input) into *bytes, up to `limit`
// bytes; kUnreadable leaves errno saying why.
inline HostFileRead ReadHostFile(const std::string& path, std::size_t limit, std::string* bytes) {
  const bool standardInput = path == "-";
  const int file = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return HostFileRead::kUnreadable;
  bytes->clear();
  HostFileRead outcome = HostFileRead::kRead;
  char block[65536];
  for (;;) {
    const ssize_t got = read(file, block, sizeof block);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      outcome = HostFileRead::kUnreadable;
      break;
    }
    if (static_cast<std::size_t>(got) > limit - bytes->size()) {
      outcome = HostFileRead::kTooLarge;
      break;
    }
    bytes->append(block, static_cast<std::size_t>(got));
  }
  const int cause = errno;
  if (!standardInput) close(file);
  errno = cause;
  if (outcome != HostFileRead::kRead) bytes->clear();
  return outcome;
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
