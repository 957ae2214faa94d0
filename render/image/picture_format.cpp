#include "render/image/picture_format.h"

#include <cstring>

namespace {

bool StartsWith(const std::uint8_t* data, std::size_t length, const char* prefix, std::size_t count) {
  return length >= count && std::memcmp(data, prefix, count) == 0;
}

}  // namespace

PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t length) {
  if (data == nullptr) return PictureFormat::kUnknown;
  if (StartsWith(data, length, "\x89PNG\r\n\x1a\n", 8)) return PictureFormat::kPng;
  if (StartsWith(data, length, "\xFF\xD8\xFF", 3)) return PictureFormat::kJpeg;
  if (StartsWith(data, length, "GIF89a", 6) || StartsWith(data, length, "GIF87a", 6)) return PictureFormat::kGif;
  if (length >= 5 && StartsWith(data, length, "BM", 2)) return PictureFormat::kBmp;
  if (length >= 3 && data[0] == 0 && data[1] == 0) return PictureFormat::kWbmp;
  return PictureFormat::kUnknown;
}
