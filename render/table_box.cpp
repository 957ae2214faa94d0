#include "render/table_box.h"

#include <algorithm>

#include "markup/dom/table_node.h"
#include "render/document_view.h"
#include "render/layout_limits.h"
#include "render/paint/background_painter.h"
#include "render/paint/border_painter.h"
#include "render/table_cell_box.h"
#include "render/text_sink.h"
#include "style/computed_style.h"

TableBox::TableBox(DocumentView& view, Node& node)
    : BlockBox(view, node), m_tableNode(dynamic_cast<TableNode*>(&node)) {}

TableBox::~TableBox() = default;

void TableBox::Prepare(FloatContext& floats) {
  m_afterSpace = false;
  m_glueText = nullptr;
  ComputeBoxModel(floats);
  m_caption.reset();
  m_cells.clear();
  const std::int32_t columns = m_tableNode ? m_tableNode->GetColumnCount() : 0;
  const std::int32_t rows = m_tableNode ? m_tableNode->GetRowCount() : 0;
  if (Node* caption = m_tableNode ? m_tableNode->GetCaption() : nullptr) {
    m_caption = std::make_unique<BlockBox>(GetView(), *caption);
    m_caption->SetContainingBlock(this);
    m_caption->Prepare(floats);
  }
  m_grid.columnWidths.assign(std::size_t(std::max(columns, 0)), 0);
  m_grid.rowHeights.assign(std::size_t(std::max(rows, 0)), 0);
  for (std::int32_t row = 0; row < rows; ++row) {
    for (std::int32_t column = 0; column < columns; ++column) {
      TableCellNode* node = m_tableNode->GetCell(column, row);
      if (node == nullptr || node->GetColumn() != column || node->GetRow() != row) continue;
      auto* box = dynamic_cast<TableCellBox*>(BoxOf(node));
      if (box == nullptr) continue;
      m_cells.push_back(Cell{node, box, column, row, std::clamp(node->GetColSpan(), 1, columns - column),
                             std::clamp(node->GetRowSpan(), 1, rows - row)});
      box->SetContainingBlock(nullptr);
      box->Prepare(floats);
    }
  }
}

std::int64_t TableBox::SpanWidth(const Cell& cell) const {
  std::int64_t width = 0;
  for (std::int32_t c = cell.column; c < cell.column + cell.columnSpan; ++c) width += m_grid.columnWidths[c];
  return width;
}

void TableBox::ComputeColumnWidths() {
  std::vector<ColumnCell> columns;
  columns.reserve(m_cells.size());
  for (const Cell& cell : m_cells) {
    const ComputedStyle* style = cell.box->GetStyle();
    const CssValue* width = style ? style->GetValue(kWidth) : nullptr;
    const bool percentage = width != nullptr && width->m_kind == CssKind::kPercentage;
    columns.push_back(ColumnCell{cell.column, cell.columnSpan, cell.box->GetMinimumWidth(),
                                 percentage ? float(width->m_number) : 0.0f});
  }
  const std::int32_t width = ::ComputeColumnWidths(columns, layout::Sub(m_content.right, m_content.left), m_grid);
  m_content.right = layout::Add(m_content.left, width);
  for (const Cell& cell : m_cells) {
    cell.box->SetContentWidth(layout::Clamp(SpanWidth(cell) - cell.box->GetHorizontalExtras()));
  }
}

void TableBox::ComputeRowHeights() {
  std::vector<RowCell> rows;
  rows.reserve(m_cells.size());
  for (const Cell& cell : m_cells) {
    const RECT& content = cell.box->GetContentRect();
    rows.push_back(RowCell{cell.row, cell.rowSpan,
                           layout::Add(layout::Sub(content.bottom, content.top), cell.box->GetVerticalExtras())});
  }
  const std::int32_t total = ::ComputeRowHeights(rows, m_grid);
  for (const Cell& cell : m_cells) {
    std::int64_t sum = 0;
    for (std::int32_t r = cell.row; r < cell.row + cell.rowSpan; ++r) sum += m_grid.rowHeights[std::size_t(r)];
    if (sum != 0) cell.box->SetContentHeight(layout::Clamp(sum - cell.box->GetVerticalExtras()));
  }
  m_content.bottom = layout::Add(m_content.top, total);
}

void TableBox::PlaceCells(FloatContext& floats) {
  std::int64_t y = floats.m_band.top;
  std::size_t next = 0;
  for (std::size_t row = 0; row < m_grid.rowHeights.size(); ++row) {
    std::int64_t x = floats.m_band.left;
    const std::int32_t columns = static_cast<std::int32_t>(m_grid.columnWidths.size());
    for (std::int32_t column = 0; column < columns;) {
      TableCellNode* node = m_tableNode->GetCell(column, std::int32_t(row));
      auto* box = node != nullptr ? dynamic_cast<TableCellBox*>(BoxOf(node)) : nullptr;
      if (box == nullptr || node->GetColumn() != column) {
        x += m_grid.columnWidths[std::size_t(column)];
        ++column;
        continue;
      }
      const std::int32_t span = std::clamp(node->GetColSpan(), 1, columns - column);
      if (next < m_cells.size() && m_cells[next].box == box) {
        box->Offset(layout::Clamp(x), layout::Clamp(y));
        ++next;
      }
      const RECT& content = box->GetContentRect();
      x += std::int64_t(content.right) - content.left + box->GetHorizontalExtras();
      column += span;
    }
    y += m_grid.rowHeights[row];
  }
}

void TableBox::Layout(FloatContext& floats) {
  BeginLayout(floats);
  EnterBox(floats);
  const RECT savedContent = m_content;
  ApplyStyleSize(floats);
  ComputeColumnWidths();
  const Band savedBand = floats.m_band;
  for (const Cell& cell : m_cells) {
    const RECT& content = cell.box->GetContentRect();
    const std::int32_t width = layout::Add(layout::Sub(content.right, content.left), cell.box->GetHorizontalExtras());
    const std::int32_t height = layout::Add(layout::Sub(content.bottom, content.top), cell.box->GetVerticalExtras());
    floats.m_band = Band{0, 0, width, height};
    cell.box->Layout(floats);
    cell.box->SetContentWidth(layout::Sub(width, cell.box->GetHorizontalExtras()));
  }
  floats.m_band = savedBand;
  ComputeRowHeights();
  if (m_caption != nullptr) {
    m_caption->Layout(floats);
    const RECT outer = m_caption->GetOuterRect();
    const std::int32_t height = layout::Sub(outer.bottom, outer.top);
    m_content.top = layout::Add(m_content.top, height);
    m_content.bottom = layout::Add(m_content.bottom, height);
  }
  PlaceCells(floats);
  m_lines.SyncBandTop(floats);
  PlaceInParent(floats);
  AlignLines();
  ScaleMeasuredPercent(floats);
  floats.m_band = Band{savedContent.left, savedContent.top, savedContent.right, savedContent.bottom};
  LeaveBox(floats);
}

RECT TableBox::GetOuterRect() {
  RECT outer = RenderBox::GetOuterRect();
  if (m_caption != nullptr) outer.top = m_caption->GetOuterRect().top;
  return outer;
}

void TableBox::Paint() {
  if (IsHidden() || m_content.right <= m_content.left || m_content.bottom <= m_content.top ||
      !OverlapsPaintRect(m_content)) {
    return;
  }
  if (m_caption != nullptr) m_caption->Paint();
  PaintDecorations(false);
  // Cells go row by row down the table.
  const std::int32_t paintBottom = GetView().GetVisibleRect().bottom;
  for (const Cell& cell : m_cells) {
    if (cell.box->GetOuterRect().top >= paintBottom) break;
    cell.box->Paint();
  }
}

void TableBox::Offset(std::int32_t dx, std::int32_t dy) {
  OffsetOwn(dx, dy);
  if (m_caption != nullptr) m_caption->Offset(dx, dy);
  for (const Cell& cell : m_cells) cell.box->Offset(dx, dy);
}

bool TableBox::HasSelection() {
  if (m_caption != nullptr && m_caption->HasSelection()) return true;
  for (const Cell& cell : m_cells) {
    if (cell.box->HasSelection()) return true;
  }
  return false;
}

POINT TableBox::CellAt(POINT point) const {
  auto position = [](std::int64_t start, std::int64_t value, const std::vector<std::int32_t>& sizes) {
    LONG index = -1;
    std::int64_t edge = start;
    for (std::size_t i = 0; i < sizes.size() && edge <= value; ++i) {
      index = LONG(i);
      edge += sizes[i];
    }
    return index;
  };
  return POINT{position(m_content.left, point.x, m_grid.columnWidths),
               position(m_content.top, point.y, m_grid.rowHeights)};
}

void TableBox::SelectRange(POINT from, POINT to) {
  if (m_caption != nullptr) m_caption->SelectRange(from, to);
  POINT a = from;
  POINT b = to;
  POINT slotA = CellAt(a);
  POINT slotB = CellAt(b);
  auto before = [](POINT p, POINT q) { return p.y < q.y || (p.y == q.y && p.x < q.x); };
  if (before(slotB, slotA)) {
    std::swap(a, b);
    std::swap(slotA, slotB);
  }
  for (const Cell& cell : m_cells) {
    const POINT slot{cell.column, cell.row};
    if (before(slot, slotA) || before(slotB, slot)) {
      cell.box->SelectRange(POINT{0, 0}, POINT{0, 0});
      continue;
    }
    const RECT& content = cell.box->GetContentRect();
    const bool first = slot.x == slotA.x && slot.y == slotA.y;
    const bool last = slot.x == slotB.x && slot.y == slotB.y;
    cell.box->SelectRange(first ? a : POINT{content.left, content.top}, last ? b : POINT{content.right, content.bottom});
  }
}

void TableBox::CollectText(TextCollection& request) {
  if (!HasSelection()) return;
  if (request.sink.HasText()) request.sink.LineBreak();
  if (m_caption != nullptr) m_caption->CollectText(request);
  std::size_t index = 0;
  while (index < m_cells.size()) {
    const std::int32_t row = m_cells[index].row;
    bool contributed = false;
    for (; index < m_cells.size() && m_cells[index].row == row; ++index) {
      TableCellBox* box = m_cells[index].box;
      if (!box->HasSelection()) continue;
      box->CollectText(request);
      request.sink.AddText(u"\t");
      contributed = true;
    }
    if (contributed) request.sink.LineBreak();
  }
  request.sink.LineBreak();
}
