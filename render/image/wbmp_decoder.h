// A WBMP (type 0) decoded here into a one-bit bitmap. Its two colours are
// the settings "user/wbmp_color" (WBMP black) and "user/wbmp_bgcolor"
// (WBMP white), read when it is drawn.
#pragma once

#include "render/image/dib_section.h"
#include "render/image/image_frame.h"

class WbmpDecoder : public ImageFrame {
 public:
  bool Decode(const std::uint8_t* data, std::size_t length) override;
  void Draw(HDC dc, const RECT& rect) override;
  void Release() override;

 private:
  DibSection m_bitmap;
};
