#include "render/table_box.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
    m_caption = std::make_unique<BlockBox>(*m_view, *caption);
    m_caption->SetContainingBlock(this);
    m_caption->Prepare(floats);
  }
  m_grid.columnWidths.assign(std::size_t(std::max(columns, 0)), 0);
  m_grid.columnMinimums.assign(std::size_t(std::max(columns, 0)), 0);
  m_grid.columnPercentages.assign(std::size_t(std::max(columns, 0)), 0.0f);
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
  const std::size_t columns = m_grid.columnWidths.size();
  std::vector<std::int32_t>& widths = m_grid.columnWidths;
  std::vector<std::int32_t>& minimums = m_grid.columnMinimums;
  std::vector<float>& percentages = m_grid.columnPercentages;
  std::fill(minimums.begin(), minimums.end(), 0);
  std::fill(percentages.begin(), percentages.end(), 0.0f);
  for (const Cell& cell : m_cells) {
    const std::int32_t minimum = cell.box->GetMinimumWidth();
    const std::int32_t share = minimum / cell.columnSpan;
    const std::int32_t remainder = minimum % cell.columnSpan;
    const ComputedStyle* style = cell.box->GetStyle();
    const CssValue* width = style ? style->GetValue(kWidth) : nullptr;
    const bool percentage = width != nullptr && width->m_kind == CssKind::kPercentage;
    for (std::int32_t k = 0; k < cell.columnSpan; ++k) {
      const std::size_t c = std::size_t(cell.column + k);
      minimums[c] = std::max(minimums[c], share + (k == 0 ? remainder : 0));
      if (percentage) percentages[c] = std::max(percentages[c], float(width->m_number / cell.columnSpan));
    }
  }
  std::int64_t sumMin = 0;
  std::int64_t fixedMin = 0;
  double totalPct = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    sumMin += minimums[c];
    if (percentages[c] == 0.0f) fixedMin += minimums[c];
    totalPct += percentages[c];
  }
  const std::int64_t available = std::int64_t(m_content.right) - m_content.left;
  if (available < sumMin || sumMin == 0) {
    widths = minimums;
    m_content.right = layout::Clamp(m_content.left + sumMin);
  } else {
    const double base = fixedMin == 0 ? totalPct : std::max(totalPct, 100.0);
    double unit = base > 0 ? double(available) / base : 0;
    std::vector<bool> open(columns, true);
    std::int64_t pctWidths = 0;
    std::int64_t settled = 0;
    for (std::size_t c = 0; c < columns; ++c) {
      if (percentages[c] == 0.0f) continue;
      const std::int64_t w = std::int64_t(std::ceil(double(percentages[c]) * unit));
      if (w > minimums[c]) {
        pctWidths += w;
      } else {
        open[c] = false;
        widths[c] = minimums[c];
        pctWidths += minimums[c];
        settled += minimums[c];
        totalPct -= percentages[c];
      }
    }
    double scale = 1.0;
    if (available - pctWidths - fixedMin < 0) {
      if (totalPct > 0) unit = double(available - settled - fixedMin) / totalPct;
    } else if (fixedMin != 0) {
      scale = double(available - pctWidths) / double(fixedMin);
    }
    for (std::size_t c = 0; c < columns; ++c) {
      if (!open[c]) continue;
      const double wanted = percentages[c] == 0.0f ? std::ceil(minimums[c] * scale)
                                                   : std::max(std::ceil(double(percentages[c]) * unit),
                                                              double(minimums[c]));
      widths[c] = static_cast<std::int32_t>(std::clamp(wanted, 0.0, double(layout::kCoordLimit)));
    }
    std::int64_t sum = 0;
    for (std::int32_t w : widths) sum += w;
    if (columns > 0 && sum != available) widths.back() = layout::Clamp(widths.back() + (available - sum));
  }
  for (const Cell& cell : m_cells) {
    cell.box->SetContentWidth(layout::Clamp(SpanWidth(cell) - cell.box->GetHorizontalExtras()));
  }
}

void TableBox::ComputeRowHeights() {
  std::vector<std::int32_t>& heights = m_grid.rowHeights;
  std::fill(heights.begin(), heights.end(), 0);
  auto outerHeight = [](const Cell& cell) {
    const RECT& content = cell.box->GetContentRect();
    return std::int64_t(content.bottom) - content.top + cell.box->GetVerticalExtras();
  };
  for (const Cell& cell : m_cells) {
    if (cell.rowSpan == 1) heights[cell.row] = layout::Clamp(std::max<std::int64_t>(heights[cell.row], outerHeight(cell)));
  }
  auto spanHeight = [&](const Cell& cell) {
    std::int64_t sum = 0;
    for (std::int32_t r = cell.row; r < cell.row + cell.rowSpan; ++r) sum += heights[r];
    return sum;
  };
  // Spanning cells in the order of the rows they end in.
  std::vector<const Cell*> spanning;
  for (const Cell& cell : m_cells) {
    if (cell.rowSpan > 1) spanning.push_back(&cell);
  }
  std::stable_sort(spanning.begin(), spanning.end(), [](const Cell* a, const Cell* b) {
    return a->row + a->rowSpan < b->row + b->rowSpan;
  });
  for (const Cell* cell : spanning) {
    const std::int64_t missing = outerHeight(*cell) - spanHeight(*cell);
    if (missing <= 0) continue;
    const std::int64_t share = missing / cell->rowSpan;
    const std::int64_t remainder = missing % cell->rowSpan;
    for (std::int32_t r = cell->row; r < cell->row + cell->rowSpan; ++r) {
      heights[r] = layout::Clamp(heights[r] + share + (r == cell->row ? remainder : 0));
    }
  }
  std::int64_t total = 0;
  for (std::int32_t h : heights) total += h;
  for (const Cell& cell : m_cells) {
    const std::int64_t sum = spanHeight(cell);
    if (sum != 0) cell.box->SetContentHeight(layout::Clamp(sum - cell.box->GetVerticalExtras()));
  }
  m_content.bottom = layout::Clamp(m_content.top + total);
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
  for (const Cell& cell : m_cells) cell.box->Paint();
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
