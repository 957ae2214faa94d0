// Brushes, pens and bitmaps: creation, deletion and description.
#include <cstring>

#include "platform/gdi/device_context.h"

using namespace platform;

namespace {

template <typename H>
H Register(std::shared_ptr<GdiObject> object) {
  return static_cast<H>(reinterpret_cast<HGDIOBJ>(RegisterHandle(std::move(object))));
}

std::shared_ptr<Bitmap> CopyBitmap(const Bitmap& source) {
  auto copy = Bitmap::Create(source.Width(), source.Height(), source.BitsPerPixel(), source.TopDown());
  if (!copy) return nullptr;
  std::memcpy(copy->Bits(), source.Bits(), source.ByteCount());
  copy->ColorTable() = source.ColorTable();
  return copy;
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_shared<Brush>();
  brush->color = ToPixel(color);
  return Register<HBRUSH>(brush);
}

HBRUSH CreatePatternBrush(HBITMAP handle) {
  auto bitmap = LookupGdi<Bitmap>(handle);
  if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_shared<Brush>();
  brush->style = BS_PATTERN;
  brush->pattern = CopyBitmap(*bitmap);
  if (!brush->pattern) return nullptr;
  return Register<HBRUSH>(brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* description) {
  if (!description) return nullptr;
  switch (description->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(description->lbColor);
    case BS_NULL: {
      auto brush = std::make_shared<Brush>();
      brush->style = BS_NULL;
      return Register<HBRUSH>(brush);
    }
    case BS_PATTERN:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(description->lbHatch));
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<Pen>();
  pen->style = style;
  pen->width = width < 1 ? 1 : width;
  pen->color = ToPixel(color);
  return Register<HPEN>(pen);
}

HPEN CreatePenIndirect(const LOGPEN* description) {
  if (!description) return nullptr;
  return CreatePen(int(description->lopnStyle), description->lopnWidth.x, description->lopnColor);
}

BOOL DeleteObject(HGDIOBJ object) {
  auto gdi = LookupGdi<GdiObject>(object);
  if (!gdi) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (gdi->stock) return TRUE;
  // A DC that still has the object selected keeps it alive until it lets go.
  return ReleaseHandle(reinterpret_cast<HANDLE>(object)) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  auto gdi = LookupGdi<GdiObject>(object);
  if (!gdi) return 0;
  auto copyOut = [&](const void* data, int length) {
    if (!buffer) return length;
    if (size < length) return 0;
    std::memcpy(buffer, data, std::size_t(length));
    return length;
  };
  switch (gdi->Kind()) {
    case OBJ_BITMAP: {
      auto& b = static_cast<Bitmap&>(*gdi);
      BITMAP info{0, b.Width(), b.Height(), b.Stride(), 1, WORD(b.BitsPerPixel()), b.Bits()};
      return copyOut(&info, sizeof info);
    }
    case OBJ_PEN: {
      auto& p = static_cast<Pen&>(*gdi);
      LOGPEN info{UINT(p.style), POINT{p.width, 0}, ToColorRef(p.color)};
      return copyOut(&info, sizeof info);
    }
    case OBJ_BRUSH: {
      auto& b = static_cast<Brush&>(*gdi);
      LOGBRUSH info{b.style, ToColorRef(b.color), 0};
      return copyOut(&info, sizeof info);
    }
    case OBJ_FONT:
      return copyOut(&static_cast<Font&>(*gdi).logFont, sizeof(LOGFONTW));
    default:
      return 0;
  }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Device-dependent bitmaps have rows top-down, each padded to 16 bits.
  auto bitmap = Bitmap::Create(width, height, int(bitsPerPixel), true);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bits) {
    const int sourceStride = ((int(bitsPerPixel) * width + 15) / 16) * 2;
    const int rowBytes = (int(bitsPerPixel) * width + 7) / 8;
    for (int y = 0; y < height; ++y) {
      std::memcpy(bitmap->Bits() + std::size_t(y) * std::size_t(bitmap->Stride()),
                  static_cast<const BYTE*>(bits) + std::size_t(y) * std::size_t(sourceStride),
                  std::size_t(rowBytes));
    }
  }
  return Register<HBITMAP>(bitmap);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  // As on the device: compatible with what the DC holds, so a fresh memory DC
  // (with its monochrome bitmap) gives a monochrome bitmap.
  int bpp = 32;
  if (auto dc = LookupDC(handle); dc && dc->memory && dc->state.bitmap) bpp = dc->state.bitmap->BitsPerPixel();
  if (bpp != 1) bpp = 32;
  auto bitmap = Bitmap::Create(width, height, bpp, true);
  if (!bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return Register<HBITMAP>(bitmap);
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD /*offset*/) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == LONG(0x80000000)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = Bitmap::Create(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight < 0);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& table = bitmap->ColorTable();
  if (!table.empty()) {
    std::size_t used = h.biClrUsed && h.biClrUsed < table.size() ? h.biClrUsed : table.size();
    std::memcpy(table.data(), info->bmiColors, used * sizeof(RGBQUAD));
  }
  if (bits) *bits = bitmap->Bits();
  return Register<HBITMAP>(bitmap);
}
