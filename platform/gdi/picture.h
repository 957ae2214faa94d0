// Inside the platform layer: a decoded picture and the decoders.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/imaging.h"

namespace platform {

struct Picture {
  ImageFormat format = ImageFormat::Png;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top-down, not premultiplied
};

// Whether a picture of this size may be decoded.
HRESULT CheckPictureSize(std::uint64_t width, std::uint64_t height);
// Allocates the pixels after the size check; E_OUTOFMEMORY when that fails.
HRESULT AllocatePicture(Picture& picture, std::uint64_t width, std::uint64_t height);

HRESULT DecodePng(const std::uint8_t* data, std::size_t size, Picture& out);
HRESULT DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out);
HRESULT DecodeGif(const std::uint8_t* data, std::size_t size, Picture& out);
HRESULT DecodeBmp(const std::uint8_t* data, std::size_t size, Picture& out);
// Picks the decoder from the first bytes.
HRESULT DecodePicture(const std::uint8_t* data, std::size_t size, Picture& out);
// The format and size DecodePicture would give, from the header alone: no
// pixel is decoded and no pixel memory taken. The size is not checked.
HRESULT ReadPictureInfo(const std::uint8_t* data, std::size_t size, ImageInfo& info);

}  // namespace platform
