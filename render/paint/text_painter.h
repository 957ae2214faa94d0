// Text in a computed style: the device-context state a style asks for, the
// flags of formatted text output, drawing (plain, selected, alternative
// text of a missing picture) and measuring. Boxes never call the graphics
// interface for text themselves. Rectangles are in page coordinates; the
// view's drawing bracket maps them into its back buffer.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/sys/wide_string.h"

class ComputedStyle;
class DocumentView;

// 0xRRGGBB as the device wants it (red in the low byte).
constexpr COLORREF ColorRefOf(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Selects the style's font, its text colour and its background mode into
// a device context for one scope, and puts back what it changed.
class TextDrawState {
 public:
  TextDrawState(HDC dc, const ComputedStyle& style);
  ~TextDrawState();
  TextDrawState(const TextDrawState&) = delete;
  TextDrawState& operator=(const TextDrawState&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_previousFont = nullptr;
  int m_previousBkMode = 0;
  COLORREF m_previousTextColor = CLR_INVALID;
  COLORREF m_previousBkColor = CLR_INVALID;
};

// The style's font, or null when the view made none for it.
HFONT FontOf(const ComputedStyle& style);
UINT GetDrawTextFlags(const ComputedStyle& style);

void DrawStyledText(HDC dc, const char16_t* text, int length, const ComputedStyle& style, const RECT& rect,
                    bool singleLine);
void DrawStyledText(DocumentView& view, const char16_t* text, int length, const ComputedStyle& style,
                    const RECT& rect, bool singleLine);
// In the system's highlight colours; the device context is left as found.
void DrawSelectedText(DocumentView& view, const char16_t* text, int length, const ComputedStyle& style,
                      const RECT& rect, bool singleLine);
// The rectangle's outline and, 5 pixels inside it, the text on one line.
void DrawAltText(DocumentView& view, WideStringView text, const ComputedStyle& style, const RECT& rect);

// Selects the style's font into the DC (and leaves it there); the extent.
SIZE GetTextExtentInStyle(HDC dc, const char16_t* text, int length, const ComputedStyle& style);
// The extent in the view's DC; a style with a font of its own measures
// from the widths its font keeps and may leave the DC's font as it was.
SIZE MeasureText(DocumentView& view, WideStringView text, const ComputedStyle& style);
int MeasureTextHeight(DocumentView& view, WideStringView text, const ComputedStyle& style);
int GetTextWidth(DocumentView& view, WideStringView text, const ComputedStyle& style);
// advances[i] gets the width of character i as MeasureText sums them;
// false when the style's font keeps no widths or the text holds a character
// outside the basic plane, which only MeasureText measures.
bool GetCharacterAdvances(DocumentView& view, WideStringView text, const ComputedStyle& style,
                          std::int32_t* advances);
// positions[i] gets the width of characters 0..i; answers the extent.
SIZE GetCharacterPositions(DocumentView& view, const char16_t* text, int length, const ComputedStyle& style,
                           std::int32_t* positions);
