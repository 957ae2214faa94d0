// What a window view shows: its back buffer as pixels and as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WindowView;

struct ViewPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down
};

// The back buffer of the view's size; empty when there is none.
ViewPixels CaptureView(WindowView& view);
bool WriteViewPng(WindowView& view, const std::string& path, std::string* error);
