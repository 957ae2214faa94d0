// Bitmaps and icons from the program's BITMAP and ICON resources (PNG or
// BMP files), scaled to the size asked for, and the shared ones.
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/device_context.h"
#include "platform/gdi/picture.h"
#include "platform/sys/resources.h"
#include "platform/ui/windows.h"

namespace platform {
namespace {

constexpr UINT kKnownFlags = LR_DEFAULTCOLOR | LR_DEFAULTSIZE | LR_CREATEDIBSECTION | LR_SHARED;
// An icon pixel at least this opaque is drawn; fainter ones let the background through.
constexpr std::uint32_t kIconOpaqueFrom = 128;

// Shared pictures by (type, resource, width, height); they live as long as the program.
using SharedKey = std::tuple<UINT, const void*, int, int>;
std::mutex sharedLock;
std::map<SharedKey, HANDLE>& SharedImages() {
  static auto* images = new std::map<SharedKey, HANDLE>;
  return *images;
}

// The picture pixel shown at (x, y) of a width x height copy (nearest pixel).
std::uint32_t Sample(const Picture& picture, int x, int y, int width, int height) {
  const int sx = int(std::int64_t(x) * picture.width / width);
  const int sy = int(std::int64_t(y) * picture.height / height);
  return picture.pixels[std::size_t(sy) * std::size_t(picture.width) + std::size_t(sx)];
}

// Mixes a picture pixel over the background by its alpha.
Pixel Over(std::uint32_t argb, Pixel background) {
  const std::uint32_t a = argb >> 24;
  Pixel mixed = 0;
  for (int shift = 0; shift < 24; shift += 8)
    mixed |= Pixel((((argb >> shift) & 0xFF) * a + ((background >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
  return mixed;
}

HANDLE MakeBitmap(const Picture& picture, int width, int height) {
  auto bitmap = Bitmap::Create(width, height, 32, true);
  if (!bitmap) return nullptr;
  const Pixel background = ToPixel(GetSysColor(COLOR_WINDOW));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->Set(x, y, Over(Sample(picture, x, y, width, height), background));
  return RegisterHandle(bitmap);
}

// An icon's colour is black where its mask keeps the destination, so that
// drawing (AND with the mask, then XOR with the colour) leaves it alone.
HANDLE MakeIcon(const Picture& picture, int width, int height) {
  auto icon = std::make_shared<Icon>();
  icon->color = Bitmap::Create(width, height, 32, true);
  icon->mask = Bitmap::Create(width, height, 1, true);
  if (!icon->color || !icon->mask) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = Sample(picture, x, y, width, height);
      const bool opaque = (argb >> 24) >= kIconOpaqueFrom;
      icon->color->Set(x, y, opaque ? (argb & 0xFFFFFF) : 0);
      icon->mask->Set(x, y, opaque ? 0 : 0xFFFFFF);
    }
  }
  return RegisterHandle(icon);
}

void MarkShared(HANDLE image, UINT type) {
  if (type == IMAGE_BITMAP) {
    if (auto bitmap = LookupHandleAs<Bitmap>(image)) bitmap->stock = true;
  } else if (auto icon = LookupHandleAs<Icon>(image)) {
    icon->shared = true;
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  if ((type != IMAGE_BITMAP && type != IMAGE_ICON) || (flags & ~kKnownFlags) || width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HRSRC resource = FindResourceW(nullptr, name, type == IMAGE_BITMAP ? RT_BITMAP() : RT_ICON());
  if (!resource) return nullptr;  // FindResourceW said why
  const void* data = LockResource(LoadResource(nullptr, resource));
  const DWORD size = SizeofResource(nullptr, resource);
  Picture picture;
  if (FAILED(DecodePicture(static_cast<const std::uint8_t*>(data), size, picture))) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (type == IMAGE_ICON && (flags & LR_DEFAULTSIZE)) {
    if (width == 0) width = GetSystemMetrics(SM_CXICON);
    if (height == 0) height = GetSystemMetrics(SM_CYICON);
  }
  if (width == 0) width = picture.width;
  if (height == 0) height = picture.height;
  const bool shared = flags & LR_SHARED;
  const SharedKey key{type, data, width, height};
  std::lock_guard guard(sharedLock);
  if (shared) {
    auto found = SharedImages().find(key);
    if (found != SharedImages().end()) return found->second;
  }
  HANDLE image = type == IMAGE_BITMAP ? MakeBitmap(picture, width, height) : MakeIcon(picture, width, height);
  if (!image) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (shared) {
    MarkShared(image, type);
    SharedImages()[key] = image;
  }
  return image;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  return reinterpret_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return reinterpret_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}
