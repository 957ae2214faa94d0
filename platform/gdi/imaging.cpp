// The imaging factory and its pictures, drawn stretched (nearest pixel)
// into device contexts with their transparency.
#include "platform/gdi/imaging.h"

#include <algorithm>
#include <atomic>

#include "platform/gdi/device_context.h"
#include "platform/gdi/picture.h"

namespace platform {
namespace {

class PictureImage : public IImage {
 public:
  explicit PictureImage(Picture picture) : picture_(std::move(picture)) {}

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetImageInfo(ImageInfo* info) override {
    if (!info) return E_POINTER;
    *info = ImageInfo{picture_.format, UINT(picture_.width), UINT(picture_.height), picture_.hasAlpha};
    return S_OK;
  }

  HRESULT Draw(HDC handle, const RECT* destination, const RECT* source) override {
    auto dc = LookupDC(handle);
    if (!dc || !destination) return E_INVALIDARG;
    Bitmap* surface = dc->Surface();
    if (!surface) return E_FAIL;
    RECT from = source ? *source : RECT{0, 0, picture_.width, picture_.height};
    RECT whole{0, 0, picture_.width, picture_.height};
    if (!IntersectRect(&from, &from, &whole)) return S_OK;
    const RECT target{dc->DeviceX(destination->left), dc->DeviceY(destination->top), dc->DeviceX(destination->right),
                      dc->DeviceY(destination->bottom)};
    const int width = target.right - target.left, height = target.bottom - target.top;
    if (width <= 0 || height <= 0) return S_OK;
    RECT clip = dc->ClipBox(), r;
    if (!IntersectRect(&r, &target, &clip)) return S_OK;
    const int fw = from.right - from.left, fh = from.bottom - from.top;
    for (int y = r.top; y < r.bottom; ++y) {
      const int sy = from.top + int(std::int64_t(y - target.top) * fh / height);
      const std::uint32_t* row = &picture_.pixels[std::size_t(sy) * std::size_t(picture_.width)];
      for (int x = r.left; x < r.right; ++x) {
        if (dc->HasExcludes() && !dc->Visible(x, y)) continue;
        const std::uint32_t s = row[from.left + int(std::int64_t(x - target.left) * fw / width)];
        const unsigned a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
          surface->Set(x, y, s & 0xFFFFFF);
          continue;
        }
        const Pixel d = surface->Get(x, y);
        Pixel mixed = 0;
        for (int shift = 0; shift < 24; shift += 8)
          mixed |= Pixel((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
        surface->Set(x, y, mixed);
      }
    }
    return S_OK;
  }

 private:
  ~PictureImage() override = default;
  Picture picture_;
  std::atomic<ULONG> references_{1};
};

class ImagingFactory : public IImagingFactory {
 public:
  // One factory for the whole run: counting is kept for callers' symmetry.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return references_ > 1 ? --references_ : ULONG(1); }

  HRESULT CreateImageFromBuffer(const void* buffer, UINT size, IImage** image) override {
    if (!image) return E_POINTER;
    *image = nullptr;
    if (!buffer || size == 0) return E_INVALIDARG;
    Picture picture;
    HRESULT hr = DecodePicture(static_cast<const std::uint8_t*>(buffer), size, picture);
    if (FAILED(hr)) return hr;
    *image = new PictureImage(std::move(picture));
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace
}  // namespace platform

HRESULT CreateImagingFactory(IImagingFactory** factory) {
  if (!factory) return E_POINTER;
  static auto* instance = new platform::ImagingFactory;
  instance->AddRef();
  *factory = instance;
  return S_OK;
}

HRESULT GetImageInfoFromBuffer(const void* buffer, UINT size, ImageInfo* info) {
  if (!info) return E_POINTER;
  return platform::ReadPictureInfo(static_cast<const std::uint8_t*>(buffer), size, *info);
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD /*flags*/) { return reserved ? E_INVALIDARG : S_OK; }

void CoUninitialize() {}
