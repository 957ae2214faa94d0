// Picture decoding through libpng, libjpeg, giflib and stb_image (BMP).
#include <gif_lib.h>
#include <png.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "platform/gdi/picture.h"

namespace platform {

HRESULT CheckPictureSize(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return E_IMAGE_FORMAT;
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    return E_IMAGE_TOO_LARGE;
  return S_OK;
}

HRESULT AllocatePicture(Picture& picture, std::uint64_t width, std::uint64_t height) {
  HRESULT hr = CheckPictureSize(width, height);
  if (FAILED(hr)) return hr;
  try {
    picture.pixels.assign(std::size_t(width * height), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  picture.width = int(width);
  picture.height = int(height);
  return S_OK;
}

namespace {

std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

void FromRgba(const std::vector<std::uint8_t>& rgba, Picture& out) {
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    out.pixels[i] = Argb(p[3], p[0], p[1], p[2]);
    if (p[3] != 255) out.hasAlpha = true;
  }
}

// libjpeg reports fatal errors through error_exit: jump back instead of
// ending the program.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated;
};

void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings are not shown; a picture that ends early counts as damaged.
void JpegMessage(j_common_ptr info, int level) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF) error->truncated = true;
}

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

struct GifReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  if (length < 0) return 0;
  std::size_t n = std::min<std::size_t>(std::size_t(length), reader->size - reader->at);
  std::memcpy(buffer, reader->data + reader->at, n);
  reader->at += n;
  return int(n);
}

}  // namespace

HRESULT DecodePng(const std::uint8_t* data, std::size_t size, Picture& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return E_IMAGE_FORMAT;
  HRESULT hr = CheckPictureSize(image.width, image.height);
  if (FAILED(hr)) {
    png_image_free(&image);
    return hr;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba;
  try {
    rgba.resize(PNG_IMAGE_SIZE(image));
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    return E_OUTOFMEMORY;
  }
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return E_IMAGE_FORMAT;
  hr = AllocatePicture(out, image.width, image.height);
  if (FAILED(hr)) return hr;
  out.format = ImageFormat::Png;
  FromRgba(rgba, out);
  return S_OK;
}

HRESULT DecodeJpeg(const std::uint8_t* data, std::size_t size, Picture& out) {
  jpeg_decompress_struct info;
  JpegError error;
  std::vector<std::uint8_t> row;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegMessage;
  error.truncated = false;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return E_IMAGE_FORMAT;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return E_IMAGE_FORMAT;
  }
  HRESULT hr = AllocatePicture(out, info.image_width, info.image_height);
  if (FAILED(hr)) {
    jpeg_destroy_decompress(&info);
    return hr;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  row.resize(std::size_t(info.output_width) * std::size_t(info.output_components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    const int y = int(info.output_scanline);
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* p = &row[std::size_t(x) * 3];
      out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = Argb(255, p[0], p[1], p[2]);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (error.truncated) return E_IMAGE_FORMAT;
  out.format = ImageFormat::Jpeg;
  return S_OK;
}

HRESULT DecodeGif(const std::uint8_t* data, std::size_t size, Picture& out) {
  GifReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
  if (!gif) return E_IMAGE_FORMAT;
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int ignored = 0;
      DGifCloseFile(gif, &ignored);
    }
  } closer{gif};
  HRESULT hr = CheckPictureSize(std::uint64_t(gif->SWidth), std::uint64_t(gif->SHeight));
  if (FAILED(hr)) return hr;
  // Walk the records up to the first image; its size is checked before any
  // row is read, so a huge frame in a tiny file takes no memory.
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return E_IMAGE_FORMAT;
    if (type == TERMINATE_RECORD_TYPE) return E_IMAGE_FORMAT;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return E_IMAGE_FORMAT;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &control);
      while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return E_IMAGE_FORMAT;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return E_IMAGE_FORMAT;
    if (DGifGetImageDesc(gif) != GIF_OK) return E_IMAGE_FORMAT;
    break;
  }
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* colors = d.ColorMap ? d.ColorMap : gif->SColorMap;
  hr = CheckPictureSize(std::uint64_t(d.Width), std::uint64_t(d.Height));
  if (FAILED(hr)) return hr;
  if (!colors) return E_IMAGE_FORMAT;
  std::vector<GifPixelType> rows(std::size_t(d.Width) * std::size_t(d.Height));
  if (d.Interlace) {
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
        if (DGifGetLine(gif, &rows[std::size_t(y) * std::size_t(d.Width)], d.Width) != GIF_OK) return E_IMAGE_FORMAT;
  } else {
    for (int y = 0; y < d.Height; ++y)
      if (DGifGetLine(gif, &rows[std::size_t(y) * std::size_t(d.Width)], d.Width) != GIF_OK) return E_IMAGE_FORMAT;
  }
  hr = AllocatePicture(out, std::uint64_t(gif->SWidth), std::uint64_t(gif->SHeight));
  if (FAILED(hr)) return hr;
  // The logical screen starts transparent; the frame lies at its offset.
  out.format = ImageFormat::Gif;
  out.hasAlpha = d.Left != 0 || d.Top != 0 || d.Width != gif->SWidth || d.Height != gif->SHeight;
  for (int y = 0; y < d.Height; ++y) {
    const int sy = d.Top + y;
    if (sy < 0 || sy >= out.height) continue;
    for (int x = 0; x < d.Width; ++x) {
      const int sx = d.Left + x;
      if (sx < 0 || sx >= out.width) continue;
      const int index = rows[std::size_t(y) * std::size_t(d.Width) + std::size_t(x)];
      if (index == control.TransparentColor) {
        out.hasAlpha = true;
        continue;
      }
      if (index >= colors->ColorCount) continue;
      const GifColorType& c = colors->Colors[index];
      out.pixels[std::size_t(sy) * std::size_t(out.width) + std::size_t(sx)] = Argb(255, c.Red, c.Green, c.Blue);
    }
  }
  return S_OK;
}

HRESULT DecodeBmp(const std::uint8_t* data, std::size_t size, Picture& out) {
  if (size > std::size_t(0x7FFFFFFF)) return E_IMAGE_TOO_LARGE;
  // Uncompressed pixels must all be there: a short file is damaged, not
  // a picture with a black end.
  if (size < 34) return E_IMAGE_FORMAT;
  const std::uint64_t offset = Le32(data + 10);
  const std::int32_t w = std::int32_t(Le32(data + 18)), h = std::int32_t(Le32(data + 22));
  const unsigned bits = unsigned(data[28]) | (unsigned(data[29]) << 8);
  const std::uint32_t compression = Le32(data + 30);
  if (Le32(data + 14) >= 40 && (compression == 0 || compression == 3) && w > 0 && h != 0 && bits > 0 && bits <= 32) {
    const std::uint64_t stride = ((std::uint64_t(bits) * std::uint64_t(w) + 31) / 32) * 4;
    const std::uint64_t rows = h < 0 ? std::uint64_t(-std::int64_t(h)) : std::uint64_t(h);
    if (offset + stride * rows > size) return E_IMAGE_FORMAT;
  }
  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(data, int(size), &width, &height, &components)) return E_IMAGE_FORMAT;
  HRESULT hr = CheckPictureSize(std::uint64_t(width), std::uint64_t(height));
  if (FAILED(hr)) return hr;
  stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &components, 4);
  if (!pixels) return E_IMAGE_FORMAT;
  hr = AllocatePicture(out, std::uint64_t(width), std::uint64_t(height));
  if (SUCCEEDED(hr)) {
    std::vector<std::uint8_t> rgba(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    FromRgba(rgba, out);
    out.format = ImageFormat::Bmp;
  }
  stbi_image_free(pixels);
  return hr;
}

namespace {

std::optional<ImageFormat> FormatOf(const std::uint8_t* data, std::size_t size) {
  auto starts = [&](const char* magic, std::size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
  if (starts("\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormat::Gif;
  if (starts("BM", 2)) return ImageFormat::Bmp;
  return std::nullopt;
}

bool ReadJpegSize(const std::uint8_t* data, std::size_t size, UINT& width, UINT& height) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
  width = info.image_width;
  height = info.image_height;
  jpeg_destroy_decompress(&info);
  return read;
}

}  // namespace

HRESULT DecodePicture(const std::uint8_t* data, std::size_t size, Picture& out) {
  if (!data || size == 0) return E_INVALIDARG;
  const std::optional<ImageFormat> format = FormatOf(data, size);
  if (!format) return E_IMAGE_FORMAT;
  switch (*format) {
    case ImageFormat::Png:
      return DecodePng(data, size, out);
    case ImageFormat::Jpeg:
      return DecodeJpeg(data, size, out);
    case ImageFormat::Gif:
      return DecodeGif(data, size, out);
    case ImageFormat::Bmp:
      return DecodeBmp(data, size, out);
  }
  return E_IMAGE_FORMAT;
}

HRESULT ReadPictureInfo(const std::uint8_t* data, std::size_t size, ImageInfo& info) {
  if (!data || size == 0) return E_INVALIDARG;
  const std::optional<ImageFormat> format = FormatOf(data, size);
  if (!format) return E_IMAGE_FORMAT;
  info = ImageInfo{*format, 0, 0, FALSE};
  bool read = false;
  switch (*format) {
    case ImageFormat::Png: {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      read = png_image_begin_read_from_memory(&image, data, size) != 0;
      info.Width = image.width;
      info.Height = image.height;
      png_image_free(&image);
      break;
    }
    case ImageFormat::Jpeg:
      read = ReadJpegSize(data, size, info.Width, info.Height);
      break;
    case ImageFormat::Gif: {
      // The decoded picture is the logical screen.
      GifReader reader{data, size, 0};
      int error = 0;
      if (GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error)) {
        read = gif->SWidth > 0 && gif->SHeight > 0;
        info.Width = UINT(std::max(gif->SWidth, 0));
        info.Height = UINT(std::max(gif->SHeight, 0));
        DGifCloseFile(gif, &error);
      }
      break;
    }
    case ImageFormat::Bmp: {
      int width = 0, height = 0, components = 0;
      read = size <= std::size_t(0x7FFFFFFF) && stbi_info_from_memory(data, int(size), &width, &height, &components);
      info.Width = UINT(std::max(width, 0));
      info.Height = UINT(std::max(height, 0));
      break;
    }
  }
  return read && info.Width > 0 && info.Height > 0 ? S_OK : E_IMAGE_FORMAT;
}

}  // namespace platform
