#include "platform/screen/opening_deadline.h"

#include <cstdio>
#include <utility>

#include "platform/sys/save_guard.h"

namespace platform {

OpeningDeadline::OpeningDeadline(std::chrono::seconds limit, std::string line, int code)
    : watch_([this, limit, line = std::move(line), code] {
        std::unique_lock guard(lock_);
        if (opened_.wait_for(guard, limit, [this] { return done_; })) return;
        std::fprintf(stderr, "%s\n", line.c_str());
        EndBetweenSaves(code);
      }) {}

OpeningDeadline::~OpeningDeadline() {
  {
    std::lock_guard guard(lock_);
    done_ = true;
  }
  opened_.notify_all();
  watch_.join();
}

}  // namespace platform
