#include "render/image/imaging_decoder.h"

#include <limits>

#include "platform/gdi/imaging.h"

namespace {

// The program's one factory, taken on first use.
IImagingFactory* Factory() {
  static IImagingFactory* factory = [] {
    IImagingFactory* made = nullptr;
    return SUCCEEDED(CreateImagingFactory(&made)) ? made : nullptr;
  }();
  return factory;
}

}  // namespace

std::uint64_t ImagingDecoder::PixelsOf(const std::uint8_t* data, std::size_t length) {
  ImageInfo info{};
  if (data == nullptr || length == 0 || length > std::numeric_limits<UINT>::max() ||
      FAILED(GetImageInfoFromBuffer(data, static_cast<UINT>(length), &info))) {
    return 0;
  }
  return std::uint64_t(info.Width) * info.Height;
}

ImagingDecoder::~ImagingDecoder() { Release(); }

bool ImagingDecoder::Decode(const std::uint8_t* data, std::size_t length) {
  IImagingFactory* factory = Factory();
  if (factory == nullptr || data == nullptr || length == 0 || length > std::numeric_limits<UINT>::max()) return false;
  IImage* image = nullptr;
  if (FAILED(factory->CreateImageFromBuffer(data, static_cast<UINT>(length), &image)) || image == nullptr) return false;
  ImageInfo info{};
  if (FAILED(image->GetImageInfo(&info))) {
    image->Release();
    return false;
  }
  Release();
  m_image = image;
  m_pictureWidth = static_cast<int>(info.Width);
  m_pictureHeight = static_cast<int>(info.Height);
  return true;
}

void ImagingDecoder::Draw(HDC dc, const RECT& rect) {
  if (m_image != nullptr) m_image->Draw(dc, &rect, nullptr);
}

void ImagingDecoder::Release() {
  if (m_image != nullptr) m_image->Release();
  m_image = nullptr;
}
