#include "render/gdi_image_object.h"

#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/resources.h"
#include "render/document_view.h"
#include "render/image/picture_format.h"

namespace {

constexpr DWORD kPatternAnd = 0xA000C9;  // destination AND pattern

// The 8x8 checkerboard of the selection mark, made once.
HBITMAP Checkerboard() {
  static const HBITMAP bitmap = [] {
    static const std::uint8_t rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    return CreateBitmap(8, 8, 1, 1, rows);
  }();
  return bitmap;
}

// ":12" is 12; no digits, other characters, 0 or past 65535 fail.
bool ResourceNumber(WideStringView text, UINT& number) {
  if (text.size() < 2) return false;
  std::uint32_t value = 0;
  for (char16_t c : text.substr(1)) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > 0xFFFF) return false;
  }
  number = value;
  return value >= 1;
}

bool ReadWholeFile(const WideString& path, std::vector<std::uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const std::uint64_t size = (std::uint64_t(high) << 32) | low;
  bool ok = low != 0xFFFFFFFF && size > 0 && size <= picture_limits::kMaxFileBytes;
  if (ok) {
    bytes.resize(std::size_t(size));
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), DWORD(size), &read, nullptr) && read == size;
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

GdiImageObject::GdiImageObject(WideStringView source, DocumentView& view)
    : ImageObject(source, view), m_picture(&view) {}

bool GdiImageObject::LoadSource() {
  const WideString& source = GetSource();
  if (source[0] == u':') {
    UINT number = 0;
    if (!ResourceNumber(source, number)) return false;
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(number), RT_RCDATA());
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return false;
    return m_picture.Load(static_cast<const unsigned char*>(data), SizeofResource(nullptr, found), 0);
  }
  std::vector<std::uint8_t> bytes;
  return ReadWholeFile(source, bytes) && m_picture.Load(bytes.data(), bytes.size(), 0);
}

void GdiImageObject::Draw(const RECT& rect) {
  HDC dc = m_view.GetMemoryDC();
  if (dc == nullptr) return;
  if (IsLoaded()) m_picture.Draw(dc, rect);
  if (IsSelected()) DrawSelectionMark(dc, rect);
}

void GdiImageObject::DrawSelectionMark(HDC dc, const RECT& rect) {
  HBRUSH brush = CreatePatternBrush(Checkerboard());
  if (brush == nullptr) return;
  const HGDIOBJ previous = SelectObject(dc, brush);
  const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
  PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kPatternAnd);
  SetBkColor(dc, background);
  SetTextColor(dc, text);
  SelectObject(dc, previous);
  DeleteObject(brush);
}
