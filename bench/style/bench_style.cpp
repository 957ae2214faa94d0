// Style computation of a generated page of about 3,000 elements against a
// sheet of 1,000 rules, reported as time per element beside the time to
// parse the same page and the sheet, all in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "markup/parser/char_source.h"
#include "markup/parser/markup_parser.h"
#include "markup/tree/element.h"
#include "markup/tree/parse_tree_builder.h"
#include "style/computed_style.h"
#include "style/css_parser.h"
#include "style/style_node.h"
#include "style/style_sheet_set.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A node over a parse-tree element, as the document model's node will be.
class BenchNode : public StyleNode {
 public:
  BenchNode(const Element& element, BenchNode* parent, const Url& url)
      : m_element(element), m_parent(parent), m_url(url) {
    m_id = NarrowToWide(element.GetAttribute(AttrId, ""));
    m_class = NarrowToWide(element.GetAttribute(AttrClass, ""));
  }
  ElementId GetElementId() const override { return m_element.Id(); }
  std::string_view GetElementAttribute(AttributeId id) const override { return m_element.GetAttribute(id, ""); }
  WideStringView GetIdText() const override { return m_id; }
  WideStringView GetClassText() const override { return m_class; }
  StyleNode* GetParent() const override { return m_parent; }
  StyleNode* GetPreviousElementSibling(const StyleNode* child) const override {
    BenchNode* previous = nullptr;
    for (BenchNode* node : m_children) {
      if (node == child) return previous;
      if (node->GetElementId() != ElemText) previous = node;
    }
    return nullptr;
  }
  const ComputedStyle* GetComputedStyle() const override {
    return m_style ? m_style.get() : m_parent ? m_parent->GetComputedStyle() : nullptr;
  }
  const Url& GetDocumentUrl() const override { return m_url; }

  std::vector<BenchNode*> m_children;
  StyleRef m_style;

 private:
  const Element& m_element;
  BenchNode* m_parent;
  const Url& m_url;
  WideString m_id;
  WideString m_class;
};

std::string MakePage(int& elements) {
  std::string page = "<html><head><title>bench</title></head><body>";
  elements = 3;
  for (int d = 0; elements < 3000; ++d) {
    page += "<div id=\"d" + std::to_string(d) + "\" class=\"c" + std::to_string(d % 50) + " box\">";
    page += "<p class=\"x" + std::to_string(d % 20) + "\">Text <span class=\"s" + std::to_string(d % 30) +
            "\">span</span> and <a href=\"/l" + std::to_string(d) + "\">a link</a>.</p>";
    page += "<ul><li>one</li><li class=\"odd\">two <em>three</em></li></ul>";
    page += "<p style=\"margin-left: 3px\" align=\"center\">more <b>bold</b></p></div>";
    elements += 10;
  }
  return page + "</body></html>";
}

std::string MakeSheet(int rules) {
  std::string sheet;
  const char* properties[] = {"color: red", "margin: 1px 2px", "font-weight: bold", "padding-left: 1em",
                              "text-align: center", "border: 1px solid blue", "font-size: 110%",
                              "background: #eee url(a.png) no-repeat"};
  for (int r = 0; r < rules; ++r) {
    std::string selector;
    switch (r % 8) {
      case 0: selector = ".c" + std::to_string(r % 50) + " p"; break;
      case 1: selector = "#d" + std::to_string(r) + " span"; break;
      case 2: selector = "div > p.x" + std::to_string(r % 20); break;
      case 3: selector = "ul li.odd em, li + li"; break;
      case 4: selector = "span.s" + std::to_string(r % 30); break;
      case 5: selector = "div.box a:link"; break;
      case 6: selector = "p + p b"; break;
      default: selector = "#d" + std::to_string(r / 2) + " > ul"; break;
    }
    sheet += selector + " { " + properties[r % 8] + " }\n";
  }
  return sheet;
}

void BuildNodes(const Element& element, BenchNode* parent, const Url& url,
                std::vector<std::unique_ptr<BenchNode>>& nodes) {
  nodes.push_back(std::make_unique<BenchNode>(element, parent, url));
  BenchNode* node = nodes.back().get();
  if (parent) parent->m_children.push_back(node);
  for (const auto& child : element.Children()) BuildNodes(*child, node, url, nodes);
}

}  // namespace

int main() {
  const int kRuns = 10;
  int elementCount = 0;
  const std::string page = MakePage(elementCount);
  const WideString sheetText = NarrowToWide(MakeSheet(1000));
  Url url;
  url.Set("http://bench.test/page.html", false);

  double parseBest = 1e9, sheetBest = 1e9, styleBest = 1e9;
  std::size_t styled = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    CharSource source(page.data(), page.size());
    ParseTreeBuilder builder(&source);
    MarkupParser parser;
    parser.Parse(source, &builder, true);
    parseBest = std::min(parseBest, Seconds(start));

    start = Clock::now();
    StyleSheetSet set;
    WideTextStream stream(sheetText);
    CssParser cssParser;
    set.Add(cssParser.ParseStyleSheet(kOriginAuthor, stream, url, CssMedia::kAll, CascadeOrder(0, 0), nullptr));
    sheetBest = std::min(sheetBest, Seconds(start));

    std::vector<std::unique_ptr<BenchNode>> nodes;
    if (builder.GetRoot()) BuildNodes(*builder.GetRoot(), nullptr, url, nodes);
    start = Clock::now();
    styled = 0;
    for (auto& node : nodes) {
      node->m_style = set.ComputeStyle(*node, CssMedia::kHandheld);
      if (node->m_style) ++styled;
    }
    styleBest = std::min(styleBest, Seconds(start));
  }
  std::printf("page: %zu bytes, %zu styled elements; sheet: 1000 rules (best of %d runs)\n", page.size(), styled,
              kRuns);
  std::printf("page parse:        %8.3f ms\n", parseBest * 1e3);
  std::printf("sheet parse:       %8.3f ms\n", sheetBest * 1e3);
  std::printf("style computation: %8.3f ms, %.2f us per element\n", styleBest * 1e3,
              styled ? styleBest * 1e6 / static_cast<double>(styled) : 0.0);
  return 0;
}
