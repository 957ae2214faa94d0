// What a window view shows: its back buffer, or a window as the screen
// shows it (the page with the control windows over it), as pixels and as a
// PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

class WindowView;

struct ViewPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down
};

// The back buffer of the view's size; empty when there is none.
ViewPixels CaptureView(WindowView& view);
bool WriteViewPng(WindowView& view, const std::string& path, std::string* error);
// The window's client area as painted, with the windows inside it; empty
// when it has none.
ViewPixels CaptureWindow(HWND window);
bool WriteWindowPng(HWND window, const std::string& path, std::string* error);
