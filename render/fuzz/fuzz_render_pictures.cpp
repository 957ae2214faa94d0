// Feeds arbitrary bytes to the picture sniffing, the GIF frame split and
// the WBMP header, and loads what they accept into an animated picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/image/animated_image.h"
#include "render/image/gif_frames.h"
#include "render/image/picture_format.h"
#include "render/image/wbmp_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  SniffPictureFormat(data, size);
  GifLayout layout;
  if (SplitGif(data, size, picture_limits::kMaxFrames, layout)) {
    std::vector<std::uint8_t> single;
    for (const GifFrameSpan& frame : layout.frames) BuildFrameGif(data, layout, frame, single);
  }
  WbmpHeader header;
  ReadWbmpHeader(data, size, header);
  static HDC dc = [] {
    HDC made = CreateCompatibleDC(nullptr);
    SelectObject(made, CreateBitmap(32, 32, 1, 32, nullptr));
    return made;
  }();
  AnimatedImage image(nullptr);
  if (image.Load(data, size, 0)) {
    image.SetDisplaySize(24, -1);
    image.Draw(dc, RECT{2, 2, 26, 26});
    image.DrawTile(dc, RECT{0, 0, 32, 32}, 1, 1);
  }
  return 0;
}
