// What every tool does with a failure it did not catch: an exception that
// leaves its main, or leaves any of its threads (memory that could not be
// had, a thread that could not be started), ends the tool with its
// documented failure code and a line that names what failed, never with an
// abort; and a standard output that could not take all the tool printed
// ends it with 1 (or the code of a run that failed already) and a line
// that says so.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "tools/common/standard_output.h"

namespace tool_main {

inline const char* g_tool = "";
inline int g_failure = 1;

inline void SayFailure(std::exception_ptr failure) {
  const char* what = "a failure it cannot name";
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    what = "out of memory";
  } catch (const std::exception& caught) {
    what = caught.what();
  } catch (...) {
  }
  std::fprintf(stderr, "%s: stopped: %s\n", g_tool, what);
}

}  // namespace tool_main

// Runs the tool's `body` as its main; `failure` is its exit code when it
// stops on an uncaught exception. What it printed is then written out.
inline int RunTool(const char* tool, int failure, int (*body)(int, char**), int argc, char** argv) {
  tool_main::g_tool = tool;
  tool_main::g_failure = failure;
  // Another thread's exception cannot be caught here: it ends the process.
  std::set_terminate([] {
    tool_main::SayFailure(std::current_exception());
    std::_Exit(tool_main::g_failure);
  });
  CheckStandardOutput();
  int code;
  try {
    code = body(argc, argv);
  } catch (...) {
    tool_main::SayFailure(std::current_exception());
    code = failure;
  }
  if (const std::optional<std::string> why = StandardOutputProblem()) {
    std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", tool, why->empty() ? "" : ": ", why->c_str());
    if (code == 0) code = 1;
  }
  return code;
}
