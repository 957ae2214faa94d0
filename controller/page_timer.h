// A one-shot window timer of the browser controller: the card timer of a
// WML deck and the meta refresh of a page. The timer's identifier is the
// object's own address, so two timers of one controller never share one.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

class BrowserController;

class PageTimer {
 public:
  explicit PageTimer(BrowserController& controller);
  // Stops the window timer first.
  virtual ~PageTimer();
  PageTimer(const PageTimer&) = delete;
  PageTimer& operator=(const PageTimer&) = delete;

  // Rearms the timer on the view's host window; `task` is the card event
  // index that runs when it fires.
  virtual void Start(std::uint32_t delay, std::int32_t task);
  virtual void Stop();
  virtual bool IsRunning() const;

 private:
  // The window timer's procedure; `id` is the timer object that armed it.
  static void OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

  BrowserController& m_controller;
  std::int32_t m_task = 0;
  std::uint32_t m_delay = 0;  // ms, handed to the task: how soon the page moves on
  UINT_PTR m_id = 0;  // 0 when stopped
  HWND m_window = nullptr;
};
