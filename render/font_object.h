// The system font the view made for one computed style. The style owns the
// object and replaces it at every change of state; objects with the same
// description share one system font through the FontCache.
#pragma once

#include "platform/gdi/gdi.h"
#include "render/font_metrics.h"
#include "style/computed_style.h"

class DocumentView;

class FontObject : public FontObjectLink {
 public:
  // Size, style, weight, decoration and character set from the style and
  // the document; the first family of the style that exists on the device
  // (under the document's character set, then the default one), else the
  // system's own face.
  FontObject(const ComputedStyle& style, DocumentView& view);
  ~FontObject() override;
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  HFONT GetHandle() const { return m_handle; }
  const LOGFONTW& GetDescription() const { return m_description; }
  // The run's width and the font's height; the widths are kept, for every
  // object of the description, from the first time each character is
  // measured. False (and nothing measured) when the font could not be made.
  bool Measure(HDC dc, const char16_t* text, int length, SIZE& extent) const;
  // Each character's advance, the widths Measure sums; false when the font
  // could not be made or the run holds a character outside the basic plane.
  bool Advances(HDC dc, const char16_t* text, int length, std::int32_t* advances) const;

  // Font pixel sizes are kept within these.
  static constexpr int kMinPixels = 1;
  static constexpr int kMaxPixels = 512;

 private:
  // The cached or newly made font for the current description; with
  // `mustExist` only a face the device has.
  bool TakeFont(HDC dc, bool mustExist);
  // The cache's widths for the description, taken at the first measuring;
  // null when the font could not be made.
  FontMetrics* Metrics() const;

  HFONT m_handle = nullptr;
  LOGFONTW m_description{};
  // The cache's, taken at the first measuring.
  mutable FontMetrics* m_metrics = nullptr;
};
