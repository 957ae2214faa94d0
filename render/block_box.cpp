#include "render/block_box.h"

#include <algorithm>

#include "render/document_view.h"
#include "render/layout_limits.h"
#include "render/paint/background_painter.h"
#include "render/paint/border_painter.h"
#include "render/text_sink.h"
#include "style/computed_style.h"

namespace {

constexpr int kAlignRight = 1;
constexpr int kAlignCenter = 2;

}  // namespace

// Headings, paragraphs, list items and cells: a big page has some hundred
// thousand blocks, each with its first line in place.
static_assert(sizeof(BlockBox) <= 112);

BlockBox::BlockBox(DocumentView& view, Node& node) : RenderBox(view, node) {}

void BlockBox::Prepare(FloatContext& floats) {
  m_afterSpace = false;
  m_glueText = nullptr;
  ComputeBoxModel(floats);
  PrepareChildBoxes(floats, this);
}

void BlockBox::BeginLayout(FloatContext& floats) {
  SetTopMargin(std::max(0, GetMargin().top - floats.m_pendingBottomMargin));
  floats.m_pendingBottomMargin = 0;
  m_lines.Clear();
  m_content = RECT{0, 0, 0, 0};
  m_afterSpace = false;
  m_glueText = nullptr;
  m_parentLine = -1;
  if (m_containingBlock != nullptr) {
    // As after a replaced box or a br: the text after this block starts on
    // a line of its own and is never glued to the text before it.
    m_containingBlock->m_glueText = nullptr;
    m_containingBlock->m_afterSpace = false;
    LineList& parentLines = m_containingBlock->Lines();
    parentLines.NewLine(floats, 0);
    m_parentLine = parentLines.CurrentIndex();
  }
}

std::int32_t BlockBox::NarrowBandToWidth(FloatContext& floats) {
  const std::int32_t saved = floats.m_band.right;
  const ComputedStyle* style = GetStyle();
  const CssValue* width = style ? style->GetValue(kWidth) : nullptr;
  if (width != nullptr && width->m_kind != CssKind::kAuto) floats.m_band.right = m_content.right;
  return saved;
}

void BlockBox::Layout(FloatContext& floats) {
  BeginLayout(floats);
  EnterBox(floats);
  ApplyStyleSize(floats);
  const std::int32_t bandRight = NarrowBandToWidth(floats);
  LayoutChildBoxes(floats);
  FinishLines(floats);
  ScaleMeasuredPercent(floats);
  floats.m_band.right = bandRight;
  LeaveBox(floats);
}

void BlockBox::FinishLines(FloatContext& floats) {
  m_lines.SyncBandTop(floats);
  m_lines.ShrinkToFit();
  FitToContent();
  PlaceInParent(floats);
  AlignLines();
}

void BlockBox::FitToContent() {
  std::int32_t height = 0;
  std::int32_t width = m_content.right - m_content.left;
  for (const LineBox& line : m_lines.Lines()) {
    height = std::max(height, layout::Sub(line.bottom, m_content.top));
    width = std::max(width, layout::Add(layout::Sub(line.left, m_content.left), line.GetUsedWidth()));
  }
  if (height > 0) m_content.bottom = layout::Add(m_content.top, height);
  m_content.right = layout::Add(m_content.left, width);
}

void BlockBox::PlaceInParent(FloatContext& floats) {
  LineBox* line = m_containingBlock ? m_containingBlock->Lines().At(m_parentLine) : nullptr;
  if (line == nullptr) return;
  line->flags |= LineBox::kHoldsBlock;
  const RECT outer = GetOuterRect();
  line->Add(layout::Sub(outer.right, outer.left), layout::Sub(outer.bottom, outer.top));
  floats.m_pendingBottomMargin = GetMargin().bottom;
}

void BlockBox::AlignLines() {
  const int align = Keyword(kTextAlign, 0);
  if (align != kAlignRight && align != kAlignCenter) return;
  for (LineBox& line : m_lines.Lines()) {
    const std::int32_t slack = line.Free();
    line.left = layout::Add(line.left, align == kAlignRight ? slack : slack / 2);
  }
}

bool BlockBox::OverlapsPaintRect(const RECT& rect) const {
  const RECT& visible = GetView().GetVisibleRect();
  return visible.top < rect.bottom && rect.top < visible.bottom;
}

void BlockBox::PaintDecorations(bool backgroundOverBorderBox) {
  if (m_content.right <= m_content.left || m_content.bottom <= m_content.top) return;
  const BoxEdges& paddings = GetPadding();
  const RECT padding{layout::Sub(m_content.left, paddings.left), layout::Sub(m_content.top, paddings.top),
                     layout::Add(m_content.right, paddings.right), layout::Add(m_content.bottom, paddings.bottom)};
  if (!OverlapsPaintRect(padding) || IsHidden()) return;
  const ComputedStyle* style = GetStyle();
  if (style == nullptr) return;
  const BoxEdges& borders = GetBorder();
  const RECT border{layout::Sub(padding.left, borders.left), layout::Sub(padding.top, borders.top),
                    layout::Add(padding.right, borders.right), layout::Add(padding.bottom, borders.bottom)};
  PaintBackground(GetView(), *style, backgroundOverBorderBox ? border : padding);
  if (!borders.IsZero() && OverlapsPaintRect(border)) PaintBorders(GetView(), *style, border, borders);
}

void BlockBox::Paint() {
  PaintDecorations(true);
  if (OverlapsPaintRect(m_content)) PaintChildren();
}

void BlockBox::PaintChildren() {
  // Blocks follow one another down the page: once one starts below the
  // paint rectangle, nothing after it can reach into it.
  const std::int32_t paintBottom = GetView().GetVisibleRect().bottom;
  for (const auto& child : m_node->Children()) {
    RenderBox* box = BoxOf(child.get());
    if (box == nullptr) continue;
    BlockBox* block = box->AsBlock();
    if (block != nullptr && block->GetParentLine() >= 0 && block->GetOuterRect().top >= paintBottom) break;
    box->Paint();
  }
}

bool BlockBox::HitTest(POINT point) {
  return point.x >= m_content.left && point.x < m_content.right && point.y >= m_content.top &&
         point.y < m_content.bottom;
}

void BlockBox::CollectText(TextCollection& request) {
  if (!HasSelection()) return;
  if (request.sink.HasText()) request.sink.LineBreak();
  RenderBox::CollectText(request);
  request.sink.LineBreak();
}

void BlockBox::OffsetOwn(std::int32_t dx, std::int32_t dy) {
  auto move = [](LONG& left, LONG& top, LONG& right, LONG& bottom, std::int32_t x, std::int32_t y) {
    left = layout::Add(left, x);
    right = layout::Add(right, x);
    top = layout::Add(top, y);
    bottom = layout::Add(bottom, y);
  };
  move(m_content.left, m_content.top, m_content.right, m_content.bottom, dx, dy);
  for (LineBox& line : m_lines.Lines()) move(line.left, line.top, line.right, line.bottom, dx, dy);
}

void BlockBox::Offset(std::int32_t dx, std::int32_t dy) {
  OffsetOwn(dx, dy);
  RenderBox::Offset(dx, dy);
}

void RootBox::Paint() {
  // The page background covers the whole page, also below short content.
  const LONG bottom = m_content.bottom;
  const std::int32_t pageBottom = layout::Sub(GetView().GetContentHeight(), BottomSpacing());
  if (bottom < pageBottom) m_content.bottom = pageBottom;
  BlockBox::Paint();
  m_content.bottom = bottom;
}

int RootBox::FindText(WideStringView text, TextPosition& matchStart, TextPosition& matchEnd, bool matchCase,
                      bool wholeWord, bool backward) {
  return TextFinder(*m_node, text, matchCase, wholeWord, backward, matchStart, matchEnd).Run() ? 1 : 0;
}
