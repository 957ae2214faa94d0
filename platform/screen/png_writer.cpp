// Frames written as PNG through libpng.
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/sys/host_files.h"

namespace platform {

bool WriteFramePng(const Frame& frame, const std::string& path, std::string* error) {
  if (frame.width <= 0 || frame.height <= 0 || !frame.pixels) {
    if (error) *error = "empty frame";
    return false;
  }
  std::vector<png_byte> rgb(std::size_t(frame.width) * std::size_t(frame.height) * 3);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint32_t* row = frame.pixels + std::ptrdiff_t(y) * frame.stride;
    png_byte* out = &rgb[std::size_t(y) * std::size_t(frame.width) * 3];
    for (int x = 0; x < frame.width; ++x) {
      out[3 * x] = png_byte(row[x] >> 16);
      out[3 * x + 1] = png_byte(row[x] >> 8);
      out[3 * x + 2] = png_byte(row[x]);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(frame.width);
  image.height = png_uint_32(frame.height);
  image.format = PNG_FORMAT_RGB;
  // Made in memory and then written as a whole: libpng's own file writing
  // removes the file named when a write fails, whatever was there.
  png_alloc_size_t size = 0;
  std::string picture;
  bool made = png_image_write_get_memory_size(image, size, 0, rgb.data(), frame.width * 3, nullptr);
  if (made) {
    picture.resize(size);
    made = png_image_write_to_memory(&image, picture.data(), &size, 0, rgb.data(), frame.width * 3, nullptr);
    picture.resize(size);
  }
  std::string why;
  if (!made) {
    why = image.message;
    png_image_free(&image);
  }
  if (made && WriteHostFile(path, picture, &why)) return true;
  if (error) *error = "cannot write " + path + ": " + why;
  return false;
}

}  // namespace platform
