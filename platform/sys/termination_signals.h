// The system's requests to end the program (SIGTERM, and SIGINT from a
// terminal). They are taken on a thread of their own, so that a request
// reaches the program whatever its other threads do at that moment: a
// screen that reads no input, a modal loop, a page that loads. A program
// too busy to take one in time is ended all the same.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Keeps the requests from the calling thread and from every thread it
// starts afterwards, so that only the watcher below takes them; call it in
// main before anything starts a thread. Programs started later get them
// back (process.h).
void HoldTerminationSignals();

// Starts the thread that takes the held requests and calls `request` on
// that thread for each one. When the program still runs `grace` after the
// first request, that thread ends it between two saves (save_guard.h),
// whatever its other threads are doing: with the code given to
// EndingInOrder when the program's own end had begun, else with 128 and
// the signal's number, as a shell reports a program that the signal ended,
// after a line on the error output that says so.
void WatchTerminationSignals(std::function<void()> request, std::chrono::seconds grace);

// The program has done what it does before it ends, and ends with `code`:
// an end forced from now on keeps that code.
void EndingInOrder(int code);

}  // namespace platform
