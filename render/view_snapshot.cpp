#include "render/view_snapshot.h"

#include "platform/gdi/gdi.h"
#include "platform/screen/screen.h"
#include "render/window_view.h"

ViewPixels CaptureView(WindowView& view) {
  ViewPixels captured;
  const int width = view.GetViewWidth();
  const int height = view.GetViewHeight();
  if (view.GetMemoryDC() == nullptr || width <= 0 || height <= 0) return captured;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) return captured;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, section);
  BitBlt(dc, 0, 0, width, height, view.GetMemoryDC(), 0, 0, SRCCOPY);
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  captured.width = width;
  captured.height = height;
  captured.pixels.reserve(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
    captured.pixels.push_back(pixels[i] & 0xFFFFFF);
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(section);
  return captured;
}

bool WriteViewPng(WindowView& view, const std::string& path, std::string* error) {
  const ViewPixels captured = CaptureView(view);
  if (captured.pixels.empty()) {
    if (error != nullptr) *error = "the view has nothing painted";
    return false;
  }
  platform::Frame frame;
  frame.width = captured.width;
  frame.height = captured.height;
  frame.pixels = captured.pixels.data();
  frame.stride = captured.width;
  return platform::WriteFramePng(frame, path, error);
}
