// A bound on opening the display. A display that takes the connection and
// never answers (a stale forwarding, a stopped server) holds the X11 or
// Wayland library's first reads for ever, and so does a display whose host
// name cannot be looked up, for as long as the resolver takes; the program
// takes no termination signal yet at that point of its start, so nothing
// else would end it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class OpeningDeadline {
 public:
  // From now: once `limit` has passed with the object still there, `line`
  // goes to the error output and the process ends with `code`.
  OpeningDeadline(std::chrono::seconds limit, std::string line, int code);
  ~OpeningDeadline();
  OpeningDeadline(const OpeningDeadline&) = delete;
  OpeningDeadline& operator=(const OpeningDeadline&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable opened_;
  bool done_ = false;
  std::thread watch_;
};

}  // namespace platform
