// The busy animation in the top right corner of the screen while the
// browser connects or loads: a 16 x 16 pop-up window owned by the main
// frame that steps through the 44 frames of bitmap 10007 every 50 ms and
// hides when it stops (on frame 43, the resting one).
#pragma once

#include "platform/ui/ui_types.h"

class ProgressView {
 public:
  static constexpr const char16_t* kClassName = u"ProgressView";
  static constexpr UINT kStripBitmap = 10007;
  static constexpr int kFrameSize = 16;
  static constexpr int kFrameCount = 44;
  static constexpr int kRestingFrame = 43;
  static constexpr UINT kTimerPeriod = 50;

  ProgressView() = default;
  ~ProgressView();
  ProgressView(const ProgressView&) = delete;
  ProgressView& operator=(const ProgressView&) = delete;

  // The pop-up window over `owner`'s screen at (x, y); hidden.
  HWND Create(HWND owner, int x, int y);
  // Shows the window and animates it; a running animation goes on as it is.
  // The frames are loaded at the first start: many runs show no page that
  // takes long enough to need them.
  void Start();
  void Stop();

  HWND Window() const { return m_window; }
  int Frame() const { return m_frame; }
  bool Running() const { return m_timer != 0; }

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The strip bitmap and the memory DC to draw it from; once.
  void LoadFrames();
  void Step();
  void Draw(HDC dc);
  void ReleaseDC();

  HWND m_window = nullptr;
  HDC m_memoryDC = nullptr;
  HBITMAP m_strip = nullptr;
  int m_frame = kRestingFrame;
  UINT_PTR m_timer = 0;
};
