/*
 * Turns plain cell sizes into column widths and row heights. Each function spreads a spanning cell
 * over its slots and writes into the grid, whose width and height vectors must already have their
 * final size. The two touch separate vectors, so neither depends on the other. Sums run in 64 bits
 * and are clamped on the way out.
 */
#include "render/table_columns.h"

#include <algorithm>
#include <cmath>

#include "render/layout_limits.h"

std::int32_t ComputeColumnWidths(const std::vector<ColumnCell>& cells, std::int32_t available, TableGrid& grid) {
  std::vector<std::int32_t>& widths = grid.columnWidths;
  std::vector<std::int32_t>& minimums = grid.columnMinimums;
  std::vector<float>& percentages = grid.columnPercentages;
  const std::size_t columns = widths.size();
  minimums.assign(columns, 0);
  percentages.assign(columns, 0.0f);
  for (const ColumnCell& cell : cells) {
    // A minimum of 10 over three columns asks for 4, 3 and 3; each column keeps the largest
    // request.
    const std::int32_t share = cell.minimum / cell.span;
    const std::int32_t remainder = cell.minimum % cell.span;
    for (std::int32_t k = 0; k < cell.span; ++k) {
      const std::size_t c = std::size_t(cell.column + k);
      minimums[c] = std::max(minimums[c], share + (k == 0 ? remainder : 0));
      if (cell.percentage != 0.0f) percentages[c] = std::max(percentages[c], cell.percentage / float(cell.span));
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
  if (available < sumMin || sumMin == 0) {
    widths = minimums;
    return layout::Clamp(sumMin);
  }
  // Without fixed minimums the percentages fill the table: 20% and 30% of 100 pixels become 40 and
  // 60. Otherwise they count against at least 100.
  const double base = fixedMin == 0 ? totalPct : std::max(totalPct, 100.0);
  double unit = base > 0 ? double(available) / base : 0;
  std::vector<bool> open(columns, true);
  std::int64_t pctWidths = 0;
  std::int64_t settled = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    if (percentages[c] == 0.0f) continue;
    const std::int64_t w = static_cast<std::int64_t>(std::ceil(double(percentages[c]) * unit));
    if (w > minimums[c]) {
      pctWidths += w;
    } else {
      // The share does not exceed the minimum, so the column is settled there and its percentage
      // leaves the total.
      open[c] = false;
      widths[c] = minimums[c];
      pctWidths += minimums[c];
      settled += minimums[c];
      totalPct -= percentages[c];
    }
  }
  double scale = 1.0;
  // Percentage columns must leave room for the fixed minimums: with 200 available, a fixed 100 and
  // one 80% column, 160 shrinks to 100. If there is room to spare, the fixed columns grow in
  // proportion instead.
  if (available - pctWidths - fixedMin < 0) {
    if (totalPct > 0) unit = double(available - settled - fixedMin) / totalPct;
  } else if (fixedMin != 0) {
    scale = double(available - pctWidths) / double(fixedMin);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (!open[c]) continue;
    const double wanted = percentages[c] == 0.0f
                              ? std::ceil(minimums[c] * scale)
                              : std::max(std::ceil(double(percentages[c]) * unit), double(minimums[c]));
    widths[c] = static_cast<std::int32_t>(std::clamp(wanted, 0.0, double(layout::kCoordLimit)));
  }
  std::int64_t sum = 0;
  for (std::int32_t w : widths) sum += w;
  // Rounding up can overshoot, so the last column takes the difference: three minimums of 10 in
  // 100 give 34, 34 and 32.
  if (columns > 0 && sum != available) widths.back() = layout::Clamp(widths.back() + (available - sum));
  return available;
}

std::int32_t ComputeRowHeights(const std::vector<RowCell>& cells, TableGrid& grid) {
  std::vector<std::int32_t>& heights = grid.rowHeights;
  std::fill(heights.begin(), heights.end(), 0);
  for (const RowCell& cell : cells) {
    if (cell.span == 1) heights[cell.row] = std::max(heights[cell.row], cell.height);
  }
  // Spanning cells in the order of the rows they end in.
  std::vector<const RowCell*> spanning;
  for (const RowCell& cell : cells) {
    if (cell.span > 1) spanning.push_back(&cell);
  }
  // A span ending earlier settles its rows first, so a later one adds only what is still missing.
  std::stable_sort(spanning.begin(), spanning.end(),
                   [](const RowCell* a, const RowCell* b) { return a->row + a->span < b->row + b->span; });
  for (const RowCell* cell : spanning) {
    std::int64_t sum = 0;
    for (std::int32_t r = cell->row; r < cell->row + cell->span; ++r) sum += heights[r];
    const std::int64_t missing = cell->height - sum;
    if (missing <= 0) continue;
    // Rows of 10 and 10 under a spanning cell of 25 lack 5 and become 13 and 12.
    const std::int64_t share = missing / cell->span;
    const std::int64_t remainder = missing % cell->span;
    for (std::int32_t r = cell->row; r < cell->row + cell->span; ++r) {
      heights[r] = layout::Clamp(heights[r] + share + (r == cell->row ? remainder : 0));
    }
  }
  std::int64_t total = 0;
  for (std::int32_t h : heights) total += h;
  return layout::Clamp(total);
}
