// Feeds arbitrary bytes to the picture decoders and draws what decodes.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/gdi/imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static IImagingFactory* factory = [] {
    IImagingFactory* made = nullptr;
    CreateImagingFactory(&made);
    return made;
  }();
  static HDC dc = [] {
    HDC made = CreateCompatibleDC(nullptr);
    SelectObject(made, CreateCompatibleBitmap(nullptr, 64, 64));
    return made;
  }();
  IImage* image = nullptr;
  if (size == 0 || size > 1 << 20 || FAILED(factory->CreateImageFromBuffer(data, UINT(size), &image))) return 0;
  RECT target{-3, 2, 70, 40};
  image->Draw(dc, &target, nullptr);
  image->Release();
  return 0;
}
