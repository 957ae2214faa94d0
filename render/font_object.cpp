#include "render/font_object.h"

#include <algorithm>
#include <cstring>

#include "markup/document/document.h"
#include "render/document_view.h"
#include "render/font_cache.h"
#include "render/style_values.h"

namespace {

constexpr int kStyleItalic = 0;
constexpr int kStyleOblique = 1;
constexpr int kDecorationUnderline = 1;
constexpr int kDecorationLineThrough = 4;

}  // namespace

FontObject::FontObject(const ComputedStyle& style, DocumentView& view) {
  std::memset(&m_description, 0, sizeof(m_description));
  m_description.lfQuality = ANTIALIASED_QUALITY;
  const CssValue* size = style.GetValue(kFontSize);
  const double pixels = size != nullptr ? double(size->ToPixels(view.GetDpi())) * view.GetZoom() : 0.0;
  const int height = static_cast<int>(std::clamp(pixels, double(kMinPixels), double(kMaxPixels)));
  m_description.lfHeight = -height;
  const int fontStyle = StyleKeyword(style, kFontStyle, 2);
  m_description.lfItalic = fontStyle == kStyleItalic || fontStyle == kStyleOblique;
  const int decoration = StyleKeyword(style, kTextDecoration, 0);
  m_description.lfUnderline = decoration == kDecorationUnderline;
  m_description.lfStrikeOut = decoration == kDecorationLineThrough;
  m_description.lfWeight = StyleKeyword(style, kFontWeight, 500);
  m_description.lfCharSet = view.GetDocument().GetEffectiveGdiCharset();
  m_description.lfPitchAndFamily = 1;

  HDC dc = view.GetMemoryDC();
  const CssValue* families = style.GetValue(kFontFamily);
  for (;;) {
    for (const CssValue* family = families; family != nullptr; family = family->m_next.get()) {
      if (family->m_kind != CssKind::kString && family->m_kind != CssKind::kIdent) continue;
      const WideString& name = family->m_text;
      // At most 31 characters: the face name keeps its terminator.
      std::memset(m_description.lfFaceName, 0, sizeof(m_description.lfFaceName));
      std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), m_description.lfFaceName);
      if (TakeFont(dc, true)) return;
    }
    if (m_description.lfCharSet == DEFAULT_CHARSET) break;
    m_description.lfCharSet = DEFAULT_CHARSET;
  }
  std::memset(m_description.lfFaceName, 0, sizeof(m_description.lfFaceName));
  TakeFont(dc, false);
}

bool FontObject::TakeFont(HDC dc, bool mustExist) {
  FontCache& cache = FontCache::Instance();
  if (HFONT font = cache.Find(m_description)) {
    m_handle = font;
    return true;
  }
  if (mustExist && !cache.HasFace(dc, m_description)) return false;
  m_handle = cache.Add(m_description);
  return m_handle != nullptr;
}

FontMetrics* FontObject::Metrics() const {
  if (m_metrics == nullptr && m_handle != nullptr) m_metrics = FontCache::Instance().Metrics(m_description);
  return m_metrics;
}

bool FontObject::Measure(HDC dc, const char16_t* text, int length, SIZE& extent) const {
  FontMetrics* metrics = Metrics();
  if (metrics == nullptr) return false;
  extent = metrics->Measure(dc, text, length);
  return true;
}

bool FontObject::Advances(HDC dc, const char16_t* text, int length, std::int32_t* advances) const {
  FontMetrics* metrics = Metrics();
  return metrics != nullptr && metrics->Advances(dc, text, length, advances);
}

FontObject::~FontObject() {
  if (m_handle != nullptr) FontCache::Instance().Release(m_description);
}
