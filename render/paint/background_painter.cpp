#include "render/paint/background_painter.h"

#include "render/document_view.h"
#include "render/paint/text_painter.h"
#include "style/computed_style.h"

void PaintBackground(DocumentView& view, const ComputedStyle& style, const RECT& rect) {
  HDC dc = view.GetMemoryDC();
  const CssValue* color = style.GetValue(kBackgroundColor);
  if (dc == nullptr || color == nullptr || color->m_kind != CssKind::kColor) return;
  HBRUSH brush = CreateSolidBrush(ColorRefOf(static_cast<std::uint32_t>(color->m_int)));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}
