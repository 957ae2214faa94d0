// A table: the grid of cells that the table node placed, laid out in
// columns and rows with an optional caption above. Column widths come from
// the cells' narrowest widths and percentage widths; every cell is laid
// out at its column width and stretched to the height of its rows. A cell
// spanning several slots is prepared, laid out and painted once, at the
// slot of its first column and row.
#pragma once

#include <memory>
#include <vector>

#include "render/block_box.h"
#include "render/table_columns.h"

class TableCellBox;
class TableCellNode;
class TableNode;

class TableBox : public BlockBox {
 public:
  TableBox(DocumentView& view, Node& node);
  ~TableBox() override;

  BoxKind Kind() const override { return BoxKind::kTable; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void Paint() override;
  void SelectRange(POINT from, POINT to) override;
  bool HasSelection() override;
  void CollectText(TextCollection& request) override;
  void Offset(std::int32_t dx, std::int32_t dy) override;
  RECT GetOuterRect() override;

  // The grid slot (column, row) under a page point; -1 above or left.
  POINT CellAt(POINT point) const;
  const TableGrid& GetGrid() const { return m_grid; }
  BlockBox* GetCaption() const { return m_caption.get(); }

 private:
  // One cell with a box, at its own slot.
  struct Cell {
    TableCellNode* node;
    TableCellBox* box;
    std::int32_t column;
    std::int32_t row;
    std::int32_t columnSpan;  // within the grid
    std::int32_t rowSpan;
  };

  void ComputeColumnWidths();
  void ComputeRowHeights();
  void PlaceCells(FloatContext& floats);
  std::int64_t SpanWidth(const Cell& cell) const;

  TableNode* m_tableNode;
  TableGrid m_grid;
  std::vector<Cell> m_cells;  // row by row, columns in order
  std::unique_ptr<BlockBox> m_caption;
};
