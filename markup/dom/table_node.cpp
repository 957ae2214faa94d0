#include "markup/dom/table_node.h"

#include <algorithm>

namespace {

using Rows = std::vector<std::vector<TableCellNode*>>;

// Where a cell went, in the columns that the spans count.
struct Placed {
  TableCellNode* cell;
  std::int32_t row;
  std::int64_t column;
  std::int64_t endColumn;
  std::int64_t endRow;
};

// The columns that an earlier cell's row span takes in later rows.
struct Spanner {
  std::int64_t column;
  std::int64_t endColumn;
  std::int64_t endRow;
};

// Places each cell at the first column of its row that no row span from
// above takes, the next cell after it. False once the work passes `budget`.
bool PlaceWithSpans(const Rows& rows, std::int64_t budget, std::vector<Placed>& placed) {
  std::vector<Spanner> active;  // in column order
  std::vector<Spanner> started;
  std::vector<Spanner> merged;
  std::int64_t work = 0;
  for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows.size()); ++r) {
    std::erase_if(active, [r](const Spanner& s) { return s.endRow <= r; });
    work += static_cast<std::int64_t>(active.size() + rows[r].size());
    if (work > budget) return false;
    std::size_t next = 0;
    std::int64_t reach = 0;  // the end of the spans from above that start at or before `column`
    std::int64_t column = 0;
    started.clear();
    for (TableCellNode* cell : rows[r]) {
      for (;;) {
        while (next < active.size() && active[next].column <= column) reach = std::max(reach, active[next++].endColumn);
        if (column >= reach) break;
        column = reach;
      }
      const std::int64_t end = column + cell->GetColSpan();
      placed.push_back({cell, r, column, end, std::int64_t{r} + cell->GetRowSpan()});
      if (cell->GetRowSpan() > 1) started.push_back({column, end, std::int64_t{r} + cell->GetRowSpan()});
      column = end;
    }
    merged.clear();
    std::merge(active.begin(), active.end(), started.begin(), started.end(), std::back_inserter(merged),
               [](const Spanner& a, const Spanner& b) { return a.column < b.column; });
    active.swap(merged);
  }
  return true;
}

// Every cell one slot, in the order of its row; the rows that would pass
// `budget` slots are left out.
void PlaceWithoutSpans(const Rows& rows, std::int64_t budget, std::vector<Placed>& placed) {
  std::int64_t columns = 0;
  for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows.size()); ++r) {
    columns = std::max<std::int64_t>(columns, static_cast<std::int64_t>(rows[r].size()));
    if ((std::int64_t{r} + 1) * columns > budget) return;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const auto column = static_cast<std::int64_t>(i);
      placed.push_back({rows[r][i], r, column, column + 1, std::int64_t{r} + 1});
    }
  }
}

// The column index of a span boundary: how many columns begin before it.
std::int32_t IndexOf(const std::vector<std::int64_t>& starts, std::int64_t column) {
  return static_cast<std::int32_t>(std::lower_bound(starts.begin(), starts.end(), column) - starts.begin());
}

}  // namespace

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
  m_caption = nullptr;
  Rows rows;
  CollectRows(rows);
  BuildGrid(rows);
}

void TableNode::CollectRows(Rows& rows) {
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
      case ElemTr: {
        std::vector<TableCellNode*> cells;
        for (const auto& child : node->Children()) {
          const ElementId id = child->GetElementId();
          if (id == ElemTd || id == ElemTh) cells.push_back(static_cast<TableCellNode*>(child.get()));
        }
        // A row without cells adds no grid row.
        if (!cells.empty()) rows.push_back(std::move(cells));
        break;
      }
      case ElemTable:
      case ElemTd:
        break;
      default:
        for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) pending.push_back(it->get());
        break;
    }
  }
}

// Spans reach no further than the rows and columns that exist: a row span
// ends at the last row, and the columns are those where some cell begins,
// so the grid grows with the cells written, whatever the spans say.
void TableNode::BuildGrid(const Rows& rows) {
  std::int64_t cellCount = 0;
  for (const auto& row : rows) {
    cellCount += static_cast<std::int64_t>(row.size());
    for (TableCellNode* cell : row) cell->m_row = cell->m_column = -1;
  }
  const std::int64_t budget = kSlotsAnyway + kSlotsPerCell * cellCount;
  if (BuildPlainGrid(rows, budget)) return;
  std::vector<Placed> placed;
  std::vector<std::int64_t> starts;
  bool fits = PlaceWithSpans(rows, budget, placed);
  if (fits) {
    for (const Placed& p : placed) starts.push_back(p.column);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const auto rowCount = static_cast<std::int64_t>(rows.size());
    std::int64_t slots = 0;
    for (const Placed& p : placed) {
      slots += (std::min(p.endRow, rowCount) - p.row) * (IndexOf(starts, p.endColumn) - IndexOf(starts, p.column));
    }
    fits = rowCount * static_cast<std::int64_t>(starts.size()) <= budget && slots <= budget;
  }
  if (!fits) {
    placed.clear();
    PlaceWithoutSpans(rows, budget, placed);
    starts.clear();
    for (const Placed& p : placed) starts.push_back(p.column);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  }
  if (placed.empty()) return;

  m_rowCount = placed.back().row + 1;
  m_columnCount = static_cast<std::int32_t>(starts.size());
  m_grid.assign(m_rowCount, std::vector<TableCellNode*>(m_columnCount, nullptr));
  std::vector<TableCellNode*> cells;
  cells.reserve(placed.size());
  // In reading order: a slot that two cells cover belongs to the later one.
  for (const Placed& p : placed) {
    TableCellNode* cell = p.cell;
    const std::int32_t column = IndexOf(starts, p.column);
    const std::int32_t endColumn = IndexOf(starts, p.endColumn);
    const auto endRow = static_cast<std::int32_t>(std::min<std::int64_t>(p.endRow, m_rowCount));
    cell->m_row = p.row;
    cell->m_column = column;
    cell->m_rowSpan = endRow - p.row;
    cell->m_colSpan = endColumn - column;
    for (std::int32_t r = p.row; r < endRow; ++r) {
      std::fill(m_grid[r].begin() + column, m_grid[r].begin() + endColumn, cell);
    }
    cells.push_back(cell);
  }
  PruneColumns(cells);
  PruneRows(cells);
}

// Most tables span nothing: each cell takes the next slot of its row, every
// column holds a cell of some row and every row one of its own, so nothing
// is pruned. False, with nothing built, for a table with a span or a grid
// past the budget.
bool TableNode::BuildPlainGrid(const Rows& rows, std::int64_t budget) {
  std::size_t columns = 0;
  for (const auto& row : rows) {
    for (const TableCellNode* cell : row) {
      if (cell->GetColSpan() != 1 || cell->GetRowSpan() != 1) return false;
    }
    columns = std::max(columns, row.size());
  }
  if (rows.empty() || static_cast<std::int64_t>(rows.size()) * static_cast<std::int64_t>(columns) > budget) {
    return false;
  }
  m_rowCount = static_cast<std::int32_t>(rows.size());
  m_columnCount = static_cast<std::int32_t>(columns);
  m_grid.assign(rows.size(), std::vector<TableCellNode*>(columns, nullptr));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      TableCellNode* cell = rows[r][c];
      cell->m_row = static_cast<std::int32_t>(r);
      cell->m_column = static_cast<std::int32_t>(c);
      m_grid[r][c] = cell;
    }
  }
  return true;
}

// A column that holds no cell, or only one cell that spans further, goes;
// that cell loses one column of its span. One pass: the spans shrink in the
// order the columns are looked at.
void TableNode::PruneColumns(const std::vector<TableCellNode*>& cells) {
  std::vector<std::int32_t> keptBefore(m_columnCount + 1, 0);
  std::vector<bool> keep(m_columnCount, true);
  for (std::int32_t c = 0; c < m_columnCount; ++c) {
    TableCellNode* only = nullptr;
    bool same = true;
    for (std::int32_t r = 0; r < m_rowCount && same; ++r) {
      TableCellNode* cell = m_grid[r][c];
      if (!cell) continue;
      if (!only) only = cell;
      else if (cell != only) same = false;
    }
    keep[c] = only && !(same && only->m_colSpan != 1);
    if (!keep[c] && only) --only->m_colSpan;
    keptBefore[c + 1] = keptBefore[c] + (keep[c] ? 1 : 0);
  }
  if (keptBefore[m_columnCount] == m_columnCount) return;
  for (TableCellNode* cell : cells) cell->m_column = keptBefore[cell->m_column];
  for (auto& row : m_grid) {
    std::int32_t to = 0;
    for (std::int32_t c = 0; c < m_columnCount; ++c)
      if (keep[c]) row[to++] = row[c];
    row.resize(to);
  }
  m_columnCount = keptBefore[m_columnCount];
}

void TableNode::PruneRows(const std::vector<TableCellNode*>& cells) {
  std::vector<std::int32_t> keptBefore(m_rowCount + 1, 0);
  std::vector<bool> keep(m_rowCount, true);
  for (std::int32_t r = 0; r < m_rowCount; ++r) {
    TableCellNode* only = nullptr;
    bool same = true;
    for (std::int32_t c = 0; c < m_columnCount && same; ++c) {
      TableCellNode* cell = m_grid[r][c];
      if (!cell) continue;
      if (!only) only = cell;
      else if (cell != only) same = false;
    }
    keep[r] = only && !(same && only->m_rowSpan != 1);
    if (!keep[r] && only) --only->m_rowSpan;
    keptBefore[r + 1] = keptBefore[r] + (keep[r] ? 1 : 0);
  }
  if (keptBefore[m_rowCount] == m_rowCount) return;
  for (TableCellNode* cell : cells) cell->m_row = keptBefore[cell->m_row];
  std::int32_t to = 0;
  for (std::int32_t r = 0; r < m_rowCount; ++r)
    if (keep[r]) m_grid[to++].swap(m_grid[r]);
  m_grid.resize(to);
  m_rowCount = keptBefore[m_rowCount];
}
