// A frame decoded by the platform's imaging library (PNG, JPEG, BMP and
// single GIF frames). The library decodes at once and keeps no reference
// to the bytes, so none are kept here.
#pragma once

#include "render/image/image_frame.h"

class IImage;

class ImagingDecoder : public ImageFrame {
 public:
  // The pixels the picture will take once decoded, from its header alone;
  // 0 when the header cannot be read.
  static std::uint64_t PixelsOf(const std::uint8_t* data, std::size_t length);

  ~ImagingDecoder() override;
  bool Decode(const std::uint8_t* data, std::size_t length) override;
  void Draw(HDC dc, const RECT& rect) override;
  void Release() override;

 private:
  IImage* m_image = nullptr;
};
