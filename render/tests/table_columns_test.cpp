// The column and row algorithms on numbers, and tables of a WML deck (whose
// cells share rows) laid out whole.
#include <gtest/gtest.h>

#include <string>

#include "render/render_box.h"
#include "render/table_box.h"
#include "render/table_columns.h"
#include "render/tests/render_fixture.h"

namespace {

// A cell is its column, its span, its minimum width and its percentage, 0 for none. The widths are
// the columns' results and contentWidth is what the function returns, which may exceed the
// available width.
struct ColumnCase {
  const char* name;
  int columns;
  std::vector<ColumnCell> cells;
  std::int32_t available;
  std::vector<std::int32_t> widths;
  std::int32_t contentWidth;
};

// Spare room is shared in proportion to the minimums: 200 * 50 / 80 = 125 and 200 * 30 / 80 = 75.
// Minimums are never cut, so 150 + 150 stays 300 in a band of 240. In the settled case 10% of 200
// is 20, below the minimum of 150, so the column keeps 150 and the other gets the remaining 50.
std::vector<ColumnCase> ColumnCases() {
  return {
      {"minimums 50 and 30 in 200 scale to 125 and 75", 2, {{0, 1, 50, 0}, {1, 1, 30, 0}}, 200, {125, 75}, 200},
      {"50% with 30 beside a minimum of 40 in 200", 2, {{0, 1, 30, 50}, {1, 1, 40, 0}}, 200, {100, 100}, 200},
      {"two 60% columns share 200", 2, {{0, 1, 5, 60}, {1, 1, 5, 60}}, 200, {100, 100}, 200},
      {"minimums of 300 overflow 240", 2, {{0, 1, 150, 0}, {1, 1, 150, 0}}, 240, {150, 150}, 300},
      {"colspan 2 of 101 gives 51 and 50 as minimums", 2, {{0, 2, 101, 0}}, 101, {51, 50}, 101},
      {"a percentage below its minimum is settled at the minimum", 2, {{0, 1, 150, 10}, {1, 1, 20, 0}}, 200,
       {150, 50}, 200},
      {"an empty table is 0 wide", 0, {}, 240, {}, 0},
      {"cells without content are 0 wide", 2, {{0, 1, 0, 0}, {1, 1, 0, 0}}, 240, {0, 0}, 0},
  };
}

TEST(TableColumns, Widths) {
  for (const ColumnCase& c : ColumnCases()) {
    TableGrid grid;
    // The size of columnWidths is how the function learns the number of columns, so it must be set
    // before the call, even to 0.
    grid.columnWidths.assign(std::size_t(c.columns), 0);
    const std::int32_t width = ComputeColumnWidths(c.cells, c.available, grid);
    EXPECT_EQ(grid.columnWidths, c.widths) << c.name;
    EXPECT_EQ(width, c.contentWidth) << c.name;
  }
}

TEST(TableColumns, ColspanSplitsItsMinimumWithTheRemainderFirst) {
  TableGrid grid;
  grid.columnWidths.assign(2, 0);
  // The band of 400 leaves room to spare, so the check is on columnMinimums and not on the widths:
  // 101 is 2 * 50 + 1, and the first column takes the 1.
  ComputeColumnWidths({{0, 2, 101, 0}}, 400, grid);
  EXPECT_EQ(grid.columnMinimums, (std::vector<std::int32_t>{51, 50}));
}

// A cell is its first row, its span and its height. Over rows of 20 and 19 a height of 60 lacks
// 21, spread as 11 and 10, the odd pixel going to the first row: 31 and 29. The spanning cell
// stands first in its lists, so the result must not rest on single cells coming before it.
TEST(TableRows, SpanningCellsSpreadWhatTheirRowsLack) {
  struct RowCase {
    const char* name;
    std::vector<RowCell> cells;
    std::vector<std::int32_t> heights;
  };
  const RowCase cases[] = {
      {"60 over 20 and 20", {{0, 2, 60}, {0, 1, 20}, {1, 1, 20}}, {30, 30}},
      {"60 over 20 and 19", {{0, 2, 60}, {0, 1, 20}, {1, 1, 19}}, {31, 29}},
      {"a spanning cell that fits changes nothing", {{0, 2, 10}, {0, 1, 20}, {1, 1, 20}}, {20, 20}},
      {"every row takes its tallest cell", {{0, 1, 5}, {0, 1, 50}}, {50}},
  };
  for (const RowCase& c : cases) {
    TableGrid grid;
    // As with columns, the number of rows is given by the size of the vector.
    grid.rowHeights.assign(c.heights.size(), 0);
    ComputeRowHeights(c.cells, grid);
    EXPECT_EQ(grid.rowHeights, c.heights) << c.name;
  }
}

std::string Deck(const std::string& card) {
  return "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card id=\"c\">" +
         card + "</card></wml>";
}

// A deck laid out with the card's padding and the paragraph's margins off.
struct DeckPage : RenderedPage {
  // Options is static because it runs to make the base class's argument, before any part of the
  // object exists.
  explicit DeckPage(const std::string& card) : RenderedPage(Deck(card), Options()) {}
  static PageOptions Options() {
    PageOptions options;
    // Setting userSheet replaces the default, so the test face has to be put back in front of the
    // added rules; without it the widths expected below would not hold.
    options.userSheet = std::u16string(kTestFaceSheet) + u" card { padding: 0 } p { margin: 0 }";
    return options;
  }
};

// Writes left, top, width and height: a rectangle from (150, 0) to (240, 13) becomes "[150,0
// 90x13]".
std::string RectText(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top) + "]";
}

TEST(TableLayout, WmlCellsShareRowsAndRowsShareHeights) {
  DeckPage page("<p><table columns=\"2\"><tr><td id=\"a\">aaaaa</td><td id=\"b\">bb bb bb</td></tr>"
                "<tr><td id=\"c\">c</td><td id=\"d\">d</td></tr></table></p>");
  // Minimums 35 and 21 (the widest fragment, its space included) scale to the band of 240.
  EXPECT_EQ(RectText(page.BoxOf("a")->GetRect()), "[0,0 150x13]") << page.Dump();
  // The minimums add up to 56: 240 * 35 / 56 = 150 for the first column and 240 * 21 / 56 = 90 for
  // the second.
  EXPECT_EQ(RectText(page.BoxOf("b")->GetRect()), "[150,0 90x13]");
  // The second row starts at 13, the height of the first, and keeps its column widths although its
  // own cells hold a single character.
  EXPECT_EQ(RectText(page.BoxOf("c")->GetRect()), "[0,13 150x13]");
  EXPECT_EQ(RectText(page.BoxOf("d")->GetRect()), "[150,13 90x13]");
}

TEST(TableLayout, SpanningCellsArePlacedOnceAtTheirFirstSlot) {
  DeckPage page("<p><table columns=\"2\"><tr><td id=\"a\" colspan=\"2\">a</td></tr>"
                "<tr><td id=\"b\">b</td><td id=\"c\">c</td></tr></table></p>");
  EXPECT_EQ(RectText(page.BoxOf("a")->GetRect()), "[0,0 240x13]") << page.Dump();
  // Both columns have the same one-character minimum, so they halve the 240, and the spanning cell
  // covers them both.
  EXPECT_EQ(RectText(page.BoxOf("c")->GetRect()), "[120,13 120x13]");
}

TEST(TableLayout, MeasuringACellLeavesNoBottomMarginToCollapse) {
  // The cells measure themselves while the page is prepared, before the
  // body's top margin is collapsed with what is pending.
  RenderedPage page(
      "<html><head><style>body{padding:0;margin-top:30px}</style></head><body>"
      "<table><tr><td><p style=\"margin:0 0 20px 0\">x</p></td></tr></table></body></html>");
  // The expected 30 is the body's own top margin alone; the 20 under the cell's paragraph must not
  // change it.
  EXPECT_EQ(page.view->GetRootBox()->GetRect().top, 30) << page.Dump();
}

}  // namespace
