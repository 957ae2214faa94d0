// Runs this (the UI) thread's messages while a test waits for something
// the program does in answer to them.
#pragma once

#include <chrono>
#include <functional>

#include "platform/ui/windows.h"

// Runs the UI thread's messages until `done` holds (true) or `milliseconds` passed (false).
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
  }
}

// Runs the UI thread's messages for that long.
inline void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}
