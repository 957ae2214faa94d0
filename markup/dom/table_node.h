// Tables: the grid of columns and rows that the table layout reads cell by
// cell, built when the tree is refreshed.
#pragma once

#include <cstdint>
#include <vector>

#include "markup/dom/node.h"

class TableCellNode : public ElementNode {
 public:
  // Spans are kept within these so grid arithmetic cannot overflow.
  static constexpr std::int32_t kMaxColSpan = 1000;
  static constexpr std::int32_t kMaxRowSpan = 65534;

  using ElementNode::ElementNode;
  void Load() override;
  std::int32_t GetRow() const { return m_row; }
  std::int32_t GetColumn() const { return m_column; }
  std::int32_t GetRowSpan() const { return m_rowSpan; }
  std::int32_t GetColSpan() const { return m_colSpan; }

 private:
  friend class TableNode;
  std::int32_t m_rowSpan = 1;
  std::int32_t m_colSpan = 1;
  std::int32_t m_row = -1;
  std::int32_t m_column = -1;
};

class TableNode : public ElementNode {
 public:
  // A grid may hold this many slots per cell written (and this many in any
  // case): spans that would make it bigger are given up (every cell spans
  // one slot), and the rows that still do not fit are left out of it.
  static constexpr std::int64_t kSlotsPerCell = 64;
  static constexpr std::int64_t kSlotsAnyway = 1 << 16;

  using ElementNode::ElementNode;
  void Load() override { m_alignment = ReadSystemText(AttrWmlAlign); }
  // Builds the grid.
  void Refresh() override;

  std::int32_t GetColumnCount() const { return m_columnCount; }
  std::int32_t GetRowCount() const { return m_rowCount; }
  // Null outside the grid.
  TableCellNode* GetCell(std::int32_t column, std::int32_t row) const;
  Node* GetCaption() const { return m_caption; }
  const WideString& GetAlignment() const { return m_alignment; }

 private:
  void CollectRows(std::vector<std::vector<TableCellNode*>>& rows);
  void BuildGrid(const std::vector<std::vector<TableCellNode*>>& rows);
  bool BuildPlainGrid(const std::vector<std::vector<TableCellNode*>>& rows, std::int64_t budget);
  void PruneColumns(const std::vector<TableCellNode*>& cells);
  void PruneRows(const std::vector<TableCellNode*>& cells);

  std::int32_t m_columnCount = 0;
  std::int32_t m_rowCount = 0;
  WideString m_alignment;
  // [row][column]
  std::vector<std::vector<TableCellNode*>> m_grid;
  Node* m_caption = nullptr;
};
