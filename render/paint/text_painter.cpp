/*
 * Draws and measures text with the font, colours and alignment of a computed style. The drawing
 * functions set up the DC, take their flags from GetDrawTextFlags and put the DC back afterwards,
 * through TextDrawState or a saved DC state. The measuring functions differ: they may leave the
 * style's font selected in the view's DC. MeasureText asks the font object first and turns to GDI
 * when that gives no answer, and the width and height helpers build on it.
 */
#include "render/paint/text_painter.h"

#include <vector>

#include "render/document_view.h"
#include "render/font_object.h"
#include "render/style_values.h"

namespace {

constexpr int kAlignBaseline = 0;
constexpr int kAlignSub = 1;
constexpr int kAlignMiddle = 5;
constexpr int kAlignBottom = 6;
constexpr int kAlignTextBottom = 7;
constexpr int kDecorationOverline = 3;
constexpr int kWhiteSpaceNormal = 0;
constexpr int kBackgroundColour = 2;

}  // namespace

HFONT FontOf(const ComputedStyle& style) {
  const auto* font = static_cast<const FontObject*>(style.GetFontObject());
  return font != nullptr ? font->GetHandle() : nullptr;
}

// Each previous value is stored as it is replaced. The members' initial values mean not changed,
// which is how the destructor knows what to put back.
TextDrawState::TextDrawState(HDC dc, const ComputedStyle& style) : m_dc(dc) {
  if (HFONT font = FontOf(style)) m_previousFont = SelectObject(dc, font);
  m_previousTextColor = SetTextColor(dc, ColorRefOf(style.GetColor()));
  // Only a style with a background colour paints the cells behind its characters; other text
  // leaves what lies beneath visible.
  if (style.GetBackgroundKind() == kBackgroundColour) {
    m_previousBkMode = SetBkMode(dc, OPAQUE);
    m_previousBkColor = SetBkColor(dc, ColorRefOf(style.GetBackgroundColor()));
  } else {
    m_previousBkMode = SetBkMode(dc, TRANSPARENT);
  }
}

TextDrawState::~TextDrawState() {
  if (m_previousBkMode != 0) SetBkMode(m_dc, m_previousBkMode);
  if (m_previousTextColor != CLR_INVALID) SetTextColor(m_dc, m_previousTextColor);
  if (m_previousBkColor != CLR_INVALID) SetBkColor(m_dc, m_previousBkColor);
  if (m_previousFont != nullptr) SelectObject(m_dc, m_previousFont);
}

UINT GetDrawTextFlags(const ComputedStyle& style) {
  // DT_NOPREFIX makes an ampersand print as itself instead of underlining the next character.
  UINT flags = DT_NOPREFIX | DT_NOCLIP;
  switch (StyleKeyword(style, kVerticalAlign, kAlignBaseline)) {
    case kAlignBaseline:
    case kAlignSub:
    case kAlignBottom:
    case kAlignTextBottom:
      // DrawText honours bottom and centre alignment only together with DT_SINGLELINE, which the
      // callers add; text of several lines starts at the top.
      flags |= DT_BOTTOM;
      break;
    case kAlignMiddle:
      flags |= DT_VCENTER;
      break;
    default:
      flags |= DT_TOP;
      break;
  }
  // Other white-space values get no automatic breaks, so their lines end only where the text
  // itself breaks.
  if (StyleKeyword(style, kWhiteSpace, kWhiteSpaceNormal) == kWhiteSpaceNormal) flags |= DT_WORDBREAK;
  return flags;
}

void DrawStyledText(HDC dc, const char16_t* text, int length, const ComputedStyle& style, const RECT& rect,
                    bool singleLine) {
  // DrawText takes a length of -1 as null-terminated text; here a negative length draws nothing.
  if (dc == nullptr || length <= 0) return;
  TextDrawState state(dc, style);
  const UINT flags = GetDrawTextFlags(style) | (singleLine ? DT_SINGLELINE : 0);
  RECT box = rect;
  DrawTextW(dc, text, length, &box, flags);
  // The overline is drawn by hand and for single lines only, because one stroke along the top
  // cannot follow wrapped text.
  if (!singleLine || StyleKeyword(style, kTextDecoration, 0) != kDecorationOverline) return;
  RECT extent = rect;
  // DT_CALCRECT draws nothing and shrinks the rectangle to the text, so the stroke is as long as
  // the words and not as the box.
  DrawTextW(dc, text, length, &extent, flags | DT_CALCRECT);
  HPEN pen = CreatePen(PS_SOLID, 1, ColorRefOf(style.GetColor()));
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, extent.left, extent.top, nullptr);
  LineTo(dc, extent.right, extent.top);
  // The pen has to leave the DC before it is deleted, since GDI does not delete a selected pen.
  SelectObject(dc, previous);
  DeleteObject(pen);
}

void DrawStyledText(DocumentView& view, const char16_t* text, int length, const ComputedStyle& style,
                    const RECT& rect, bool singleLine) {
  DrawStyledText(view.GetMemoryDC(), text, length, style, rect, singleLine);
}

void DrawSelectedText(DocumentView& view, const char16_t* text, int length, const ComputedStyle& style,
                      const RECT& rect, bool singleLine) {
  HDC dc = view.GetMemoryDC();
  if (dc == nullptr || length <= 0) return;
  // The highlight colours and the opaque mode must not stay for the text
  // drawn after this.
  const int saved = SaveDC(dc);
  // The font is selected after SaveDC, so RestoreDC takes it out again along with the colours.
  if (HFONT font = FontOf(style)) SelectObject(dc, font);
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  RECT box = rect;
  DrawTextW(dc, text, length, &box, GetDrawTextFlags(style) | (singleLine ? DT_SINGLELINE : 0));
  RestoreDC(dc, saved);
}

void DrawAltText(DocumentView& view, WideStringView text, const ComputedStyle& style, const RECT& rect) {
  HDC dc = view.GetMemoryDC();
  if (dc == nullptr) return;
  TextDrawState state(dc, style);
  // The first corner is repeated because Polyline does not close the figure. It uses the DC's
  // current pen and, unlike Rectangle, leaves the inside unfilled.
  const POINT corners[5] = {{rect.left, rect.top},
                            {rect.right, rect.top},
                            {rect.right, rect.bottom},
                            {rect.left, rect.bottom},
                            {rect.left, rect.top}};
  Polyline(dc, corners, 5);
  RECT inner{rect.left + 5, rect.top + 5, rect.right - 5, rect.bottom - 5};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &inner, GetDrawTextFlags(style) | DT_SINGLELINE);
}

SIZE GetTextExtentInStyle(HDC dc, const char16_t* text, int length, const ComputedStyle& style) {
  SIZE size{0, 0};
  if (dc == nullptr) return size;
  if (HFONT font = FontOf(style)) SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text, length, &size);
  return size;
}

SIZE MeasureText(DocumentView& view, WideStringView text, const ComputedStyle& style) {
  const auto* font = static_cast<const FontObject*>(style.GetFontObject());
  const int length = static_cast<int>(text.size());
  SIZE extent{0, 0};
  // The font object may decline, and a style may have no font object; both cases end in the GDI
  // measurement, which selects a font only if there is one.
  if (font != nullptr && font->Measure(view.GetMemoryDC(), text.data(), length, extent)) return extent;
  return GetTextExtentInStyle(view.GetMemoryDC(), text.data(), length, style);
}

bool GetCharacterAdvances(DocumentView& view, WideStringView text, const ComputedStyle& style,
                          std::int32_t* advances) {
  const auto* font = static_cast<const FontObject*>(style.GetFontObject());
  // On false the caller must not rely on the array and has to measure another way.
  return font != nullptr && font->Advances(view.GetMemoryDC(), text.data(), static_cast<int>(text.size()), advances);
}

int MeasureTextHeight(DocumentView& view, WideStringView text, const ComputedStyle& style) {
  return MeasureText(view, text, style).cy;
}

int GetTextWidth(DocumentView& view, WideStringView text, const ComputedStyle& style) {
  return MeasureText(view, text, style).cx;
}

SIZE GetCharacterPositions(DocumentView& view, const char16_t* text, int length, const ComputedStyle& style,
                           std::int32_t* positions) {
  SIZE size{0, 0};
  HDC dc = view.GetMemoryDC();
  if (dc == nullptr) return size;
  if (HFONT font = FontOf(style)) SelectObject(dc, font);
  // With a null fit pointer the maximum width of 0 is ignored, so every character gets a position.
  // The values are running sums: widths of 7, 5 and 6 give 7, 12 and 18. The array needs room for
  // length entries.
  GetTextExtentExPointW(dc, text, length, 0, nullptr, positions, &size);
  return size;
}
