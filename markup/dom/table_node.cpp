#include "markup/dom/table_node.h"

#include <algorithm>

void TableCellNode::Load() {
  m_rowSpan = std::clamp(ReadInt(AttrRowspan, 1), 1, kMaxRowSpan);
  m_colSpan = std::clamp(ReadInt(AttrColspan, 1), 1, kMaxColSpan);
}

TableCellNode* TableNode::GetCell(std::int32_t column, std::int32_t row) const {
  if (row < 0 || column < 0 || row >= m_rowCount || column >= m_columnCount) return nullptr;
  return m_grid[row][column];
}

void TableNode::Refresh() {
  m_grid.clear();
  m_columnCount = 0;
  m_rowCount = 0;
  m_currentRow = 0;
  m_caption = nullptr;
  // Walk without recursion: wrapper elements may nest deeply.
  std::vector<const Node*> pending;
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    switch (node->GetElementId()) {
      case ElemCaption:
        m_caption = const_cast<Node*>(node);
        break;
      case ElemTr:
        PlaceRow(*const_cast<Node*>(node));
        break;
      case ElemTable:
      case ElemTd:
        break;
      default:
        for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) pending.push_back(it->get());
        break;
    }
  }
  PruneColumns();
  PruneRows();
}

void TableNode::PlaceRow(Node& row) {
  std::int64_t column = 0;
  bool hadCell = false;
  for (const auto& child : row.Children()) {
    const ElementId id = child->GetElementId();
    if (id != ElemTd && id != ElemTh) continue;
    auto* cell = static_cast<TableCellNode*>(child.get());
    while (column < m_columnCount && m_grid[m_currentRow][column]) ++column;
    const std::int64_t endColumn = column + cell->m_colSpan;
    const std::int64_t endRow = static_cast<std::int64_t>(m_currentRow) + cell->m_rowSpan;
    if (endColumn > INT32_MAX - 1 || endRow > INT32_MAX - 1) break;  // a grid this size cannot be laid out
    if (endColumn > m_columnCount || endRow > m_rowCount || m_grid.size() < static_cast<std::size_t>(m_rowCount) + 1) {
      m_columnCount = std::max<std::int32_t>(m_columnCount, static_cast<std::int32_t>(endColumn));
      m_rowCount = std::max<std::int32_t>(m_rowCount, static_cast<std::int32_t>(endRow));
      m_grid.resize(static_cast<std::size_t>(m_rowCount) + 1);
      for (auto& gridRow : m_grid) gridRow.resize(m_columnCount, nullptr);
    }
    cell->m_row = m_currentRow;
    cell->m_column = static_cast<std::int32_t>(column);
    for (std::int64_t r = m_currentRow; r < endRow; ++r) {
      for (std::int64_t c = column; c < endColumn; ++c) m_grid[r][c] = cell;
    }
    column = endColumn;
    hadCell = true;
  }
  if (hadCell) ++m_currentRow;
}

void TableNode::PruneColumns() {
  for (std::int32_t c = 0; c < m_columnCount;) {
    TableCellNode* only = nullptr;
    bool same = true;
    for (std::int32_t r = 0; r < m_rowCount; ++r) {
      TableCellNode* cell = m_grid[r][c];
      if (!cell) continue;
      if (!only) only = cell;
      else if (cell != only) same = false;
    }
    const bool remove = !only || (same && only->m_colSpan != 1);
    if (!remove) {
      ++c;
      continue;
    }
    if (only) --only->m_colSpan;
    std::vector<TableCellNode*> moved;
    for (std::int32_t r = 0; r < m_rowCount; ++r) {
      for (std::int32_t k = c + 1; k < m_columnCount; ++k) {
        TableCellNode* cell = m_grid[r][k];
        if (cell && cell->m_row == r && cell->m_column == k) moved.push_back(cell);
      }
    }
    for (TableCellNode* cell : moved) --cell->m_column;
    for (auto& gridRow : m_grid) gridRow.erase(gridRow.begin() + c);
    --m_columnCount;
  }
}

void TableNode::PruneRows() {
  for (std::int32_t r = 0; r < m_rowCount;) {
    TableCellNode* only = nullptr;
    bool same = true;
    for (std::int32_t c = 0; c < m_columnCount; ++c) {
      TableCellNode* cell = m_grid[r][c];
      if (!cell) continue;
      if (!only) only = cell;
      else if (cell != only) same = false;
    }
    const bool remove = !only || (same && only->m_rowSpan != 1);
    if (!remove) {
      ++r;
      continue;
    }
    if (only) --only->m_rowSpan;
    std::vector<TableCellNode*> moved;
    for (std::int32_t k = r + 1; k < m_rowCount; ++k) {
      for (std::int32_t c = 0; c < m_columnCount; ++c) {
        TableCellNode* cell = m_grid[k][c];
        if (cell && cell->m_row == k && cell->m_column == c) moved.push_back(cell);
      }
    }
    for (TableCellNode* cell : moved) --cell->m_row;
    m_grid.erase(m_grid.begin() + r);
    --m_rowCount;
  }
}
