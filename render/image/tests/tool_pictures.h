// Pictures made at test time by real tools (ImageMagick, netpbm,
// gifsicle), and a 32-bit canvas to draw them on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

using Bytes = std::vector<std::uint8_t>;

// Runs the tool in a fresh folder after writing `inputs` (name, bytes)
// there, and answers the bytes of the file `output`. A tool that is
// missing or fails fails the test and answers nothing.
Bytes RunPictureTool(const std::vector<std::string>& argv, const std::string& output,
                     const std::vector<std::pair<std::string, Bytes>>& inputs = {},
                     std::string* standardOutput = nullptr);
// A committed file of render/image/tests/data.
Bytes ReadPictureData(const std::string& name);

// A memory DC with a 32-bit bitmap, filled with `background`.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF background);
  ~Canvas();
  HDC dc() const { return m_dc; }
  COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_previous;
};
