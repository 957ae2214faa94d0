// What a tool prints reaches its standard output, or the tool says that it
// did not: a full disk or a pipe that failed ends it with a line naming the
// standard output and why, never with 0 as if all had been printed.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace standard_output {

// Why the first write of the standard output seen to fail failed: the
// buffer it could not write is dropped, so the end of the tool may find
// nothing left to write, and errno says something else by then.
inline std::atomic<int> g_why{0};

inline void Keep(int why) {
  int none = 0;
  g_why.compare_exchange_strong(none, why);
}

}  // namespace standard_output

// Writes `bytes` on the standard output (from any thread); false when they,
// or anything written before, could not be written.
inline bool WriteStandardOutput(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) standard_output::Keep(errno);
  return !std::ferror(stdout);
}

// Writes out what the standard output holds (from any thread); false when
// that, or anything written before, could not be written.
inline bool FlushStandardOutput() {
  if (std::fflush(stdout) != 0) standard_output::Keep(errno);
  return !std::ferror(stdout);
}

namespace standard_output {

// std::cout's way to the standard output: into stdout's buffer, in step with
// what C's functions print there, through WriteStandardOutput.
class Buffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    return WriteStandardOutput(std::string_view(text, static_cast<std::size_t>(size))) ? size : 0;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    return WriteStandardOutput(std::string_view(&one, 1)) ? c : traits_type::eof();
  }
  int sync() override { return FlushStandardOutput() ? 0 : -1; }
};

}  // namespace standard_output

// Sends std::cout through WriteStandardOutput for the rest of the program.
// The buffer is never destroyed: the runtime flushes std::cout after the
// program's own static objects are gone.
inline void CheckStandardOutput() {
  static auto* buffer = new standard_output::Buffer;
  std::cout.rdbuf(buffer);
}

// Once the tool is done: nothing when everything it printed was written,
// else why not ("" when that is no longer known).
inline std::optional<std::string> StandardOutputProblem() {
  bool written = FlushStandardOutput();
  // A file system may report only when a file is closed what it could not
  // store; closing a copy asks it while the standard output stays open for
  // the program's end. None is made when the tool was started without one.
  const int copy = dup(STDOUT_FILENO);
  if (copy >= 0 && close(copy) != 0 && written) {
    standard_output::Keep(errno);
    written = false;
  }
  if (written) return std::nullopt;
  const int why = standard_output::g_why;
  return why != 0 ? std::strerror(why) : "";
}
