// The column and row algorithms of table layout, on plain numbers: each
// cell by its slot, span and size.
#pragma once

#include <cstdint>
#include <vector>

// What the column and row algorithms fill.
struct TableGrid {
  std::vector<std::int32_t> columnWidths;
  std::vector<std::int32_t> columnMinimums;
  std::vector<float> columnPercentages;  // 0: none
  std::vector<std::int32_t> rowHeights;
};

struct ColumnCell {
  std::int32_t column = 0;
  std::int32_t span = 1;      // within the grid, at least 1
  std::int32_t minimum = 0;   // narrowest width, extras included
  float percentage = 0.0f;    // its width in %, 0 when not a percentage
};

struct RowCell {
  std::int32_t row = 0;
  std::int32_t span = 1;     // within the grid, at least 1
  std::int32_t height = 0;   // content height and extras
};

// Column widths for `available` pixels (the grid's columns already sized);
// answers the table's content width: `available`, or the sum of the
// minimums when they do not fit.
std::int32_t ComputeColumnWidths(const std::vector<ColumnCell>& cells, std::int32_t available, TableGrid& grid);
// Row heights from the cells; a spanning cell spreads what its rows lack
// over them (the remainder to its first row). Answers the total height.
std::int32_t ComputeRowHeights(const std::vector<RowCell>& cells, TableGrid& grid);
