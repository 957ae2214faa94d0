#include <gtest/gtest.h>

#include <sstream>

#include "markup/dom/node_tree.h"
#include "markup/dom/table_node.h"
#include "markup/dom/tests/dom_fixture.h"
#include "testing/case_names.h"

namespace {

TableNode* FirstTable(Document& document) {
  TableNode* table = nullptr;
  ForEachNode(document.GetNodeTree()->GetRoot(), [&](Node* node) {
    if (!table && node->GetElementId() == ElemTable) table = static_cast<TableNode*>(node);
  });
  return table;
}

// "CxR" then, per row, the cells' text and (column,row,colspan,rowspan) of
// every grid slot; "-" for an empty slot.
std::string DumpGrid(TableNode& table) {
  std::ostringstream out;
  out << table.GetColumnCount() << "x" << table.GetRowCount();
  for (int r = 0; r < table.GetRowCount(); ++r) {
    out << " |";
    for (int c = 0; c < table.GetColumnCount(); ++c) {
      TableCellNode* cell = table.GetCell(c, r);
      if (!cell) {
        out << " -";
        continue;
      }
      out << " " << cell->GetElementAttribute(AttrId) << "(" << cell->GetColumn() << "," << cell->GetRow() << ","
          << cell->GetColSpan() << "," << cell->GetRowSpan() << ")";
    }
  }
  return out.str();
}

struct GridCase {
  const char* name;
  const char* rows;  // content of a WML table, which keeps its rows
  const char* grid;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, PlacesAndPrunes) {
  const std::string deck = std::string("<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
                                       "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card><p><table columns=\"3\">") +
                           GetParam().rows + "</table></p></card></wml>";
  LoadedDocument loaded(deck);
  TableNode* table = FirstTable(loaded.document);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(DumpGrid(*table), GetParam().grid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grid,
    ::testing::Values(
        GridCase{"colspan3", "<tr><td id=\"a\" colspan=\"3\">x</td></tr>", "1x1 | a(0,0,1,1)"},
        GridCase{"rowspanLast", "<tr><td id=\"a\">x</td><td id=\"b\" rowspan=\"3\">y</td></tr>",
                 "2x1 | a(0,0,1,1) b(1,0,1,1)"},
        GridCase{"badSpans",
                 "<tr><td id=\"a\" colspan=\"0\">1</td><td id=\"b\" colspan=\"-2\">2</td><td id=\"c\" "
                 "colspan=\"2x\">3</td></tr>",
                 "3x1 | a(0,0,1,1) b(1,0,1,1) c(2,0,1,1)"},
        GridCase{"underRowspan",
                 "<tr><td id=\"a\" rowspan=\"2\">1</td><td id=\"b\">2</td></tr><tr><td id=\"c\">3</td></tr>",
                 "2x2 | a(0,0,1,2) b(1,0,1,1) | a(0,0,1,2) c(1,1,1,1)"},
        GridCase{"colspanPastColumns",
                 "<tr><td id=\"a\" colspan=\"3\">x</td><td id=\"b\">y</td></tr><tr><td id=\"c\">1</td>"
                 "<td id=\"d\">2</td></tr>",
                 "3x2 | a(0,0,2,1) a(0,0,2,1) b(2,0,1,1) | c(0,1,1,1) d(1,1,1,1) -"},
        GridCase{"singleCellRowCollapses",
                 "<tr><td id=\"a\" rowspan=\"2\">1</td></tr><tr><td id=\"b\">2</td></tr>",
                 "2x1 | a(0,0,1,1) b(1,0,1,1)"},
        GridCase{"emptyRow", "<tr><td id=\"a\">1</td></tr><tr></tr><tr><td id=\"b\">2</td></tr>",
                 "1x2 | a(0,0,1,1) | b(0,1,1,1)"},
        GridCase{"plain", "<tr><td id=\"a\">1</td><td id=\"b\">2</td></tr><tr><td id=\"c\">3</td><td id=\"d\">4</td></tr>",
                 "2x2 | a(0,0,1,1) b(1,0,1,1) | c(0,1,1,1) d(1,1,1,1)"},
        GridCase{"ragged",
                 "<tr><td id=\"a\">1</td></tr><tr><td id=\"b\">2</td><td id=\"c\">3</td><td id=\"d\">4</td></tr>"
                 "<tr><td id=\"e\">5</td><td id=\"f\">6</td></tr>",
                 "3x3 | a(0,0,1,1) - - | b(0,1,1,1) c(1,1,1,1) d(2,1,1,1) | e(0,2,1,1) f(1,2,1,1) -"},
        GridCase{"rowspanOneAndColspanOne",
                 "<tr><td id=\"a\" rowspan=\"1\" colspan=\"1\">1</td><td id=\"b\">2</td></tr>",
                 "2x1 | a(0,0,1,1) b(1,0,1,1)"}),
    NameField());

TEST(TableGrid, MixedHeaderCellsShareTheRowAndCaption) {
  LoadedDocument loaded(
      "<html><body><table><caption>c</caption><tr><th id=\"h\">h</th><td id=\"d\">d</td></tr></table>"
      "<table><caption>only</caption></table></body></html>");
  TableNode* table = FirstTable(loaded.document);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->GetCaption(), nullptr);
  // XHTML: the td starts a fresh row node, but th and td went to one grid row.
  EXPECT_EQ(DumpGrid(*table), "2x1 | h(0,0,1,1) d(1,0,1,1)");
}

std::string WmlTable(const std::string& rows) {
  return "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card><p><table columns=\"2\">" +
         rows + "</table></p></card></wml>";
}

TEST(TableGrid, RowSpansEndAtTheLastRow) {
  LoadedDocument loaded(WmlTable("<tr><td id=\"a\" rowspan=\"2000000000\">1</td><td id=\"b\" rowspan=\"99999\">2</td>"
                                 "</tr><tr><td id=\"c\">3</td></tr>"));
  TableNode* table = FirstTable(loaded.document);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(DumpGrid(*table), "3x2 | a(0,0,1,2) b(1,0,1,2) - | a(0,0,1,2) b(1,0,1,2) c(2,1,1,1)");
}

TEST(TableGrid, HugeColumnSpansAreClamped) {
  // A second row of single cells keeps every column, so the cell after the
  // spanning one shows where the span ended.
  std::string second;
  for (int i = 0; i <= TableCellNode::kMaxColSpan; ++i) second += "<td>x</td>";
  LoadedDocument loaded(WmlTable("<tr><td id=\"a\" colspan=\"2000000000\">1</td><td id=\"b\">2</td></tr><tr>" +
                                 second + "</tr>"));
  TableNode* table = FirstTable(loaded.document);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetColumnCount(), TableCellNode::kMaxColSpan + 1);
  EXPECT_EQ(table->GetCell(0, 0)->GetColSpan(), TableCellNode::kMaxColSpan);
  EXPECT_EQ(table->GetCell(TableCellNode::kMaxColSpan, 0)->GetElementAttribute(AttrId), "b");
}

}  // namespace
