// Fonts and text output: creation, metrics, measuring, ExtTextOut and font
// family enumeration.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/gdi/text_run.h"

namespace platform {

std::shared_ptr<FontFace> Font::Face() {
  if (!face_) face_ = RealizeFont(logFont);
  return face_;
}

FontFace& SelectedFace(DeviceContext& dc) { return *dc.state.font->Face(); }

char32_t CodePointAt(const WCHAR* text, int length, int i, int& units) {
  char16_t c = text[i];
  units = 1;
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
    units = 2;
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
  }
  if (c >= 0xD800 && c < 0xE000) return 0xFFFD;
  return c;
}

int MeasureRun(FontFace& face, const WCHAR* text, int length, int* cumulative) {
  int width = 0;
  for (int i = 0; i < length;) {
    int units = 1;
    char32_t c = CodePointAt(text, length, i, units);
    if (cumulative && units == 2) cumulative[i] = width;  // the first half of a pair has no width of its own
    width += face.Advance(c);
    if (cumulative) cumulative[i + units - 1] = width;
    i += units;
  }
  return width;
}

void DrawRun(DeviceContext& dc, FontFace& face, int x, int y, const WCHAR* text, int length, const int* dx,
             const RECT* clip) {
  Bitmap* surface = dc.Surface();
  if (!surface) return;
  RECT box = dc.ClipBox();
  if (clip) IntersectRect(&box, &box, clip);
  if (IsRectEmpty(&box)) return;
  const TEXTMETRICW& m = face.Metrics();
  // A glyph reaches out of its cell by less than the cell's height: a run
  // whose cells lie that far outside the clip draws nothing, and past the
  // right edge nothing more, so that a long text costs only what shows.
  const int reach = int(m.tmHeight);
  if (dc.DeviceY(y) + 2 * reach <= box.top || dc.DeviceY(y) - reach >= box.bottom) return;
  const Pixel color = dc.state.textColor;
  const int baseline = dc.DeviceY(y) + m.tmAscent;
  int penX = dc.DeviceX(x);
  const int startX = penX;
  for (int i = 0; i < length;) {
    if (!dx && penX - reach >= box.right) break;
    int units = 1;
    char32_t c = CodePointAt(text, length, i, units);
    const Glyph& g = face.GlyphOf(c);
    for (int row = 0; row < g.height; ++row) {
      const int py = baseline - g.top + row;
      if (py < box.top || py >= box.bottom) continue;
      for (int col = 0; col < g.width; ++col) {
        const int px = penX + g.left + col;
        if (px < box.left || px >= box.right) continue;
        const unsigned a = g.coverage[std::size_t(row * g.width + col)];
        if (a == 0 || (dc.HasExcludes() && !dc.Visible(px, py))) continue;
        Pixel out = color;
        if (a < 255) {
          const Pixel d = surface->Get(px, py);
          out = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            unsigned mixed = (((color >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
            out |= Pixel(mixed) << shift;
          }
        }
        surface->Set(px, py, out);
      }
    }
    int advance = g.advance;
    if (dx) {
      advance = dx[i];
      if (units == 2) advance += dx[i + 1];
    }
    penX += advance;
    i += units;
  }
  // Underline and strike-out lines run under the whole run.
  const int thickness = std::max<int>(1, int(m.tmHeight / 16));
  Brush line;
  line.color = color;
  auto rule = [&](int top) {
    RECT r{startX, top, penX, top + thickness}, visible;
    if (IntersectRect(&visible, &r, &box)) FillDeviceRect(dc, visible, line);
  };
  if (face.Underline()) rule(baseline + std::max<int>(1, int(m.tmDescent / 2)) - 1);
  if (face.StrikeOut()) rule(baseline - int(m.tmAscent / 3));
}

}  // namespace platform

using namespace platform;

HFONT CreateFontIndirectW(const LOGFONTW* description) {
  if (!description) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  font->logFont = *description;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;  // an unterminated name is cut, never overread
  return static_cast<HFONT>(reinterpret_cast<HGDIOBJ>(RegisterHandle(font)));
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics) {
  auto dc = LookupDC(handle);
  if (!dc || !metrics) return FALSE;
  *metrics = SelectedFace(*dc).Metrics();
  return TRUE;
}

int GetTextFaceW(HDC handle, int count, LPWSTR face) {
  auto dc = LookupDC(handle);
  if (!dc) return 0;
  const std::u16string& name = SelectedFace(*dc).FaceName();
  if (!face) return int(name.size()) + 1;
  if (count <= 0) return 0;
  int n = std::min<int>(int(name.size()), count - 1);
  std::copy_n(name.begin(), n, face);
  face[n] = 0;
  return n;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int length, LPSIZE size) {
  return GetTextExtentExPointW(handle, text, length, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentExPointW(HDC handle, LPCWSTR text, int length, int maxExtent, int* fit, int* dx,
                           LPSIZE size) {
  auto dc = LookupDC(handle);
  if (!dc || length < 0 || (length > 0 && !text) || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontFace& face = SelectedFace(*dc);
  // The run writes the positions straight into the caller's array; a
  // scratch array only when the fit is asked for without them.
  std::vector<int> scratch;
  int* positions = dx;
  if (fit && !positions) {
    scratch.assign(std::size_t(length), 0);
    positions = scratch.data();
  }
  size->cx = MeasureRun(face, text, length, positions);
  size->cy = face.Metrics().tmHeight;
  if (fit) {
    int n = 0;
    while (n < length && positions[n] <= maxExtent) ++n;
    *fit = n;
  }
  return TRUE;
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const int* dx) {
  auto dc = LookupDC(handle);
  if (!dc || (length > 0 && !text)) return FALSE;
  FontFace& face = SelectedFace(*dc);
  RECT deviceRect{0, 0, 0, 0};
  if (rect) deviceRect = RECT{dc->DeviceX(rect->left), dc->DeviceY(rect->top), dc->DeviceX(rect->right),
                              dc->DeviceY(rect->bottom)};
  Brush background;
  background.color = dc->state.bkColor;
  if (rect && (options & ETO_OPAQUE)) FillDeviceRect(*dc, deviceRect, background);
  if (length == 0) return TRUE;
  int width = 0;
  if (dx) {
    for (UINT i = 0; i < length; ++i) width += dx[i];
  } else {
    width = MeasureRun(face, text, int(length), nullptr);
  }
  const RECT* clip = rect && (options & ETO_CLIPPED) ? &deviceRect : nullptr;
  if (dc->state.bkMode == OPAQUE) {
    RECT cell{dc->DeviceX(x), dc->DeviceY(y), dc->DeviceX(x) + width, dc->DeviceY(y) + face.Metrics().tmHeight};
    if (clip) IntersectRect(&cell, &cell, clip);
    FillDeviceRect(*dc, cell, background);
  }
  DrawRun(*dc, face, x, y, text, int(length), dx, clip);
  return TRUE;
}

int EnumFontFamiliesExW(HDC /*dc*/, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM lParam, DWORD /*flags*/) {
  if (!font || !proc) return 0;
  std::u16string face;
  for (int i = 0; i < LF_FACESIZE && font->lfFaceName[i]; ++i) face.push_back(font->lfFaceName[i]);
  int last = 1;
  auto report = [&](const std::u16string& name, DWORD type) {
    LOGFONTW found{};
    found.lfCharSet = font->lfCharSet;
    found.lfWeight = FW_NORMAL;
    found.lfHeight = 16;
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), found.lfFaceName);
    auto realized = RealizeFont(found);
    last = proc(&found, &realized->Metrics(), type, lParam);
    return last != 0;
  };
  if (face.empty() || IsTestFace(font->lfFaceName)) {
    if (!report(kTestFontFace, RASTER_FONTTYPE) || !face.empty()) return last;
  }
  EnumerateSystemFamilies(face, font->lfCharSet, [&](const std::u16string& name) {
    return report(name, TRUETYPE_FONTTYPE);
  });
  return last;
}
