#include "render/view_snapshot.h"

#include "platform/gdi/gdi.h"
#include "platform/screen/screen.h"
#include "platform/ui/windows.h"
#include "render/window_view.h"

namespace {

// The pixels of `width` x `height` from the top-left of the device context.
ViewPixels CopyPixels(HDC source, int width, int height) {
  ViewPixels captured;
  if (source == nullptr || width <= 0 || height <= 0) return captured;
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
  BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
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

bool WritePng(const ViewPixels& captured, const std::string& path, std::string* error) {
  if (captured.pixels.empty()) {
    if (error != nullptr) *error = "nothing is painted";
    return false;
  }
  platform::Frame frame;
  frame.width = captured.width;
  frame.height = captured.height;
  frame.pixels = captured.pixels.data();
  frame.stride = captured.width;
  return platform::WriteFramePng(frame, path, error);
}

}  // namespace

ViewPixels CaptureView(WindowView& view) {
  return CopyPixels(view.GetMemoryDC(), view.GetViewWidth(), view.GetViewHeight());
}

bool WriteViewPng(WindowView& view, const std::string& path, std::string* error) {
  return WritePng(CaptureView(view), path, error);
}

ViewPixels CaptureWindow(HWND window) {
  RECT client{};
  if (window == nullptr || !GetClientRect(window, &client)) return ViewPixels{};
  // Child windows paint into the surface their top-level window owns, so
  // the window's device context reads them too.
  HDC dc = GetDC(window);
  ViewPixels captured = CopyPixels(dc, client.right - client.left, client.bottom - client.top);
  ReleaseDC(window, dc);
  return captured;
}

bool WriteWindowPng(HWND window, const std::string& path, std::string* error) {
  return WritePng(CaptureWindow(window), path, error);
}
