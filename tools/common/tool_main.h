// What every tool does with a failure it did not catch: an exception that
// leaves its main, or leaves any of its threads (memory that could not be
// had, a thread that could not be started), ends the tool with its
// documented failure code and a line that names what failed, never with an
// abort.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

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
// stops on an uncaught exception.
inline int RunTool(const char* tool, int failure, int (*body)(int, char**), int argc, char** argv) {
  tool_main::g_tool = tool;
  tool_main::g_failure = failure;
  // Another thread's exception cannot be caught here: it ends the process.
  std::set_terminate([] {
    tool_main::SayFailure(std::current_exception());
    std::_Exit(tool_main::g_failure);
  });
  try {
    return body(argc, argv);
  } catch (...) {
    tool_main::SayFailure(std::current_exception());
    return failure;
  }
}
