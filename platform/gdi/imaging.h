// The imaging library: pictures (PNG, JPEG, GIF, BMP) decoded from memory
// that draw themselves stretched into a device context. A GIF gives its
// first frame on its logical screen, at the frame's offset, with its
// transparent colour kept. Corrupt, truncated and oversized pictures fail
// with an error code; nothing is read outside the buffer.
#pragma once

#include "platform/gdi/gdi_types.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
// Not a picture this library decodes, or one that is damaged.
constexpr HRESULT E_IMAGE_FORMAT = HRESULT(0x88982F07);
// Larger than the library accepts.
constexpr HRESULT E_IMAGE_TOO_LARGE = HRESULT(0x88982F08);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Pictures larger than this on either side, or with more pixels than this
// in all, are refused before any pixel memory is taken.
constexpr UINT kMaxPictureSide = 8192;
constexpr ULONGLONG kMaxPicturePixels = 16ull * 1024 * 1024;

enum class ImageFormat { Png, Jpeg, Gif, Bmp };

struct ImageInfo {
  ImageFormat Format;
  UINT Width;
  UINT Height;
  BOOL HasAlpha;  // some pixels are transparent or partly so
};

// Reference counted, as the device's imaging objects are: Release at the end.
class IImage {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
  // Draws the picture (or the part `source` names, in picture pixels) into
  // `destination`, stretched; transparent pixels leave the DC alone.
  virtual HRESULT Draw(HDC dc, const RECT* destination, const RECT* source) = 0;

 protected:
  virtual ~IImage() = default;
};

class IImagingFactory {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Decodes at once; the buffer is not kept.
  virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, IImage** image) = 0;

 protected:
  virtual ~IImagingFactory() = default;
};

// The program's one imaging factory (AddRef'd for the caller).
HRESULT CreateImagingFactory(IImagingFactory** factory);

// What GetImageInfo would tell of the picture in the buffer, read from its
// header alone: a caller learns the pixels a picture takes before it is
// decoded. The size limits above are not applied.
HRESULT GetImageInfoFromBuffer(const void* buffer, UINT size, ImageInfo* info);

// COM apartments. The imaging factory is the only COM class here and serves
// every thread as it is, so a thread needs no set-up: CoInitializeEx answers
// S_OK whatever the model (E_INVALIDARG for a reserved pointer that is not
// null), and CoUninitialize does nothing.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
