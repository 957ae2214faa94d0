// The system's requests to end the program (SIGTERM, and SIGINT from a
// terminal). They are taken on a thread of their own, so that a request
// reaches the program whatever its other threads do at that moment: a
// screen that reads no input, a modal loop, a page that loads.
#pragma once

#include <functional>

namespace platform {

// Keeps the requests from the calling thread and from every thread it
// starts afterwards, so that only the watcher below takes them; call it in
// main before anything starts a thread. Programs started later get them
// back (process.h).
void HoldTerminationSignals();

// Starts the thread that takes the held requests and calls `request` on
// that thread for each one.
void WatchTerminationSignals(std::function<void()> request);

}  // namespace platform
