#include "render/image/wbmp_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "loading/settings/settings_store.h"
#include "render/image/wbmp_header.h"

namespace {

// A 0xRRGGBB setting in the device's order (red in the low byte).
COLORREF SettingColour(const SettingKey& key) {
  const auto value = static_cast<std::uint32_t>(SettingsStore::Instance().GetInt(key));
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

RGBQUAD Quad(COLORREF colour) {
  return RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

}  // namespace

bool WbmpDecoder::Decode(const std::uint8_t* data, std::size_t length) {
  WbmpHeader header;
  if (!ReadWbmpHeader(data, length, header)) return false;
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  info.colours[0] = Quad(SettingColour(kSettingWbmpColor));
  info.colours[1] = Quad(SettingColour(kSettingWbmpBackgroundColor));

  const std::size_t sourceStride = (header.width + 7) / 8;
  const std::size_t stride = DibSection::Stride(1, width);
  std::vector<std::uint8_t> bits;
  try {
    bits.assign(stride * std::size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Bottom-up: the first row of the file is the bitmap's last.
  std::size_t at = header.bitsOffset;
  for (int row = 0; row < height && at < length; ++row, at += sourceStride) {
    const std::size_t count = std::min(sourceStride, length - at);
    std::memcpy(bits.data() + std::size_t(height - 1 - row) * stride, data + at, count);
    if (count < sourceStride) break;
  }
  if (!m_bitmap.Create(reinterpret_cast<const BITMAPINFO&>(info), bits.data())) return false;
  m_pictureWidth = width;
  m_pictureHeight = height;
  return true;
}

void WbmpDecoder::Draw(HDC dc, const RECT& rect) {
  // A one-bit source blits through the target's text and background
  // colours, not its own table: those become the two settings for the copy.
  const COLORREF text = SetTextColor(dc, SettingColour(kSettingWbmpColor));
  const COLORREF background = SetBkColor(dc, SettingColour(kSettingWbmpBackgroundColor));
  m_bitmap.StretchDraw(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  SetBkColor(dc, background);
  SetTextColor(dc, text);
}

void WbmpDecoder::Release() { m_bitmap.Reset(); }
