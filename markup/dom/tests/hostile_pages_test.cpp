// Pages built to make a naive document model take quadratic time or huge
// grids. Each is sized so that quadratic work could not end within the test
// run's time limit, while the linear path takes a fraction of a second; each
// also checks what the page looks like at the end, so that nothing is
// dropped to be fast.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "markup/dom/node_tree.h"
#include "markup/dom/table_node.h"
#include "markup/dom/tests/dom_fixture.h"
#include "markup/dom/text_node.h"
#include "style/computed_style.h"

namespace {

std::string Repeat(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * count);
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string Deck(const std::string& cardContent) {
  return "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card><p>" +
         cardContent + "</p></card></wml>";
}

std::string Page(const std::string& head, const std::string& body) {
  return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

template <typename T>
std::vector<T*> NodesOf(Document& document, ElementId id) {
  std::vector<T*> nodes;
  ForEachNode(document.GetNodeTree()->GetRoot(), [&](Node* node) {
    if (node->GetElementId() == id) nodes.push_back(static_cast<T*>(node));
  });
  return nodes;
}

// The grid stays within its slot budget and holds every cell it placed.
void ExpectBoundedGrid(Document& document, std::int64_t cells, int columns, int rows) {
  std::vector<TableNode*> tables = NodesOf<TableNode>(document, ElemTable);
  ASSERT_EQ(tables.size(), 1u);
  TableNode& table = *tables[0];
  EXPECT_EQ(table.GetColumnCount(), columns);
  EXPECT_EQ(table.GetRowCount(), rows);
  EXPECT_LE(std::int64_t{table.GetColumnCount()} * table.GetRowCount(),
            TableNode::kSlotsAnyway + TableNode::kSlotsPerCell * cells);
}

WideString TextOf(Document& document) {
  WideString text;
  for (TextNode* node : NodesOf<TextNode>(document, ElemText)) text += node->GetText();
  return text;
}

struct HostileCase {
  const char* name;
  std::function<std::string()> page;
  std::function<void(Document&)> check;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostilePages : public testing::TestWithParam<HostileCase> {};

TEST_P(HostilePages, LoadInLinearTimeAndKeepTheirContent) {
  const HostileCase& c = GetParam();
  LoadedDocument loaded(c.page());
  ASSERT_NE(loaded.document.GetNodeTree()->GetRoot(), nullptr);
  c.check(loaded.document);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HostilePages,
    testing::Values(
        HostileCase{"RowSpanPastTheTable",
                    [] { return Deck("<table columns=\"1\"><tr><td rowspan=\"65534\">x</td></tr></table>"); },
                    [](Document& d) { ExpectBoundedGrid(d, 1, 1, 1); }},
        HostileCase{"RowAndColumnSpanPastTheTable",
                    [] {
                      return Deck("<table columns=\"1\"><tr><td rowspan=\"65534\" colspan=\"1000\">x</td></tr></table>");
                    },
                    [](Document& d) { ExpectBoundedGrid(d, 1, 1, 1); }},
        HostileCase{"SixtyWideCells",
                    [] { return Deck("<table columns=\"60\"><tr>" + Repeat("<td colspan=\"1000\">x</td>", 60) +
                                     "</tr></table>"); },
                    [](Document& d) { ExpectBoundedGrid(d, 60, 60, 1); }},
        // Every row starts its second cell in another column: 1001 columns
        // by 20,000 rows would be 20 million slots for 40,000 cells.
        HostileCase{"ColumnStartsInEveryRow",
                    [] {
                      std::string rows;
                      for (int i = 0; i < 20000; ++i) {
                        rows += "<tr><td colspan=\"" + std::to_string(i % 1000 + 1) + "\">a</td><td>b</td></tr>";
                      }
                      return Deck("<table columns=\"2\">" + rows + "</table>");
                    },
                    [](Document& d) { ExpectBoundedGrid(d, 40000, 2, 20000); }},
        // A header row whose cells span every later row pushes each later
        // cell past them: 5,001 by 5,001 slots for 10,000 cells. The spans
        // are given up, and the rows past the budget left out of the grid.
        HostileCase{"RowSpansOverManyRows",
                    [] {
                      std::string rows = "<tr>" + Repeat("<td rowspan=\"65534\">h</td>", 5000) + "</tr>";
                      rows += Repeat("<tr><td>x</td></tr>", 5000);
                      return Deck("<table columns=\"2\">" + rows + "</table>");
                    },
                    [](Document& d) { ExpectBoundedGrid(d, 10000, 5000, 141); }},
        // Every '&' looks for a ';' after it.
        HostileCase{"AmpersandsBeforeOneSemicolon",
                    [] { return Page("", "<p>" + std::string(1200000, '&') + std::string(1200000, ';') + "</p>"); },
                    [](Document& d) { EXPECT_EQ(TextOf(d).size(), 2400000u); }},
        // Every "$(" looks for a ')' after it; a "$$" still becomes "$".
        HostileCase{"UnclosedVariableReferences",
                    [] { return Deck(Repeat("$(x ", 750000) + "$$"); },
                    [](Document& d) {
                      const WideString text = TextOf(d);
                      EXPECT_EQ(text.size(), 4u * 750000 + 1);
                      EXPECT_EQ(text.substr(0, 8), u"$(x $(x ");
                      EXPECT_EQ(text.back(), u'$');
                    }},
        // 100,000 items left open; each tr and each stray end tag asks
        // which open element takes it.
        HostileCase{"ManyOpenListItems",
                    [] {
                      return Page("", "<ul>" + Repeat("<li>", 100000) + Repeat("<tr>", 150000) +
                                          Repeat("</b>", 150000) + "<li>last");
                    },
                    [](Document& d) {
                      std::vector<Node*> lists = NodesOf<Node>(d, ElemUl);
                      ASSERT_EQ(lists.size(), 1u);
                      EXPECT_EQ(lists[0]->Children().size(), 100001u);
                      EXPECT_EQ(TextOf(d), u"last");
                    }},
        // Forty adjacent-sibling rules over 50,000 paragraphs.
        HostileCase{"AdjacentSiblingsOverManyParagraphs",
                    [] {
                      std::string sheet;
                      for (int i = 0; i < 40; ++i) sheet += "p + p.c" + std::to_string(i) + " { margin-top: 0 } ";
                      return Page("<style type=\"text/css\">" + sheet + "p + p { color: #010203 }</style>",
                                  Repeat("<p class=\"c1\">x</p>", 50000));
                    },
                    [](Document& d) {
                      std::vector<Node*> paragraphs = NodesOf<Node>(d, ElemP);
                      ASSERT_GE(paragraphs.size(), 50000u);
                      EXPECT_NE(paragraphs[0]->GetOwnStyle()->GetColor(), 0x010203u);
                      EXPECT_EQ(paragraphs[49999]->GetOwnStyle()->GetColor(), 0x010203u);
                    }}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
