// Style computation of a generated page of about 3,000 elements against a
// sheet of 1,000 rules, reported as time per element beside the time to
// parse the same page and the sheet, all in one run; then the same for a
// page of 20,000 spans under 20,000 rules that each of them meets.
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

// A paragraph of spans, each of which meets every rule of a sheet of as
// many rules: the matching stops at its bound and styles the rest plainly.
std::string MakeCostlyPage(int spans) {
  std::string page = "<html><head><title>bench</title></head><body><p>";
  for (int i = 0; i < spans; ++i) page += "<span>x</span>";
  return page + "</p></body></html>";
}

std::string MakeCostlySheet(int rules) {
  std::string sheet;
  for (int r = 0; r < rules; ++r) sheet += "p span { color: red }\n";
  return sheet;
}

struct Timings {
  double parse = 1e9;
  double sheet = 1e9;
  double style = 1e9;
  std::size_t styled = 0;
};

// The best of `runs` of parsing the page and the sheet and styling the page.
Timings Measure(const std::string& page, const WideString& sheetText, int runs) {
  Url url;
  url.Set("http://bench.test/page.html", false);
  Timings best;
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    CharSource source(page.data(), page.size());
    ParseTreeBuilder builder(&source);
    MarkupParser parser;
    parser.Parse(source, &builder, true);
    best.parse = std::min(best.parse, Seconds(start));

    start = Clock::now();
    StyleSheetSet set;
    WideTextStream stream(sheetText);
    CssParser cssParser;
    set.Add(cssParser.ParseStyleSheet(kOriginAuthor, stream, url, CssMedia::kAll, CascadeOrder(0, 0), nullptr));
    best.sheet = std::min(best.sheet, Seconds(start));

    std::vector<std::unique_ptr<BenchNode>> nodes;
    if (builder.GetRoot()) BuildNodes(*builder.GetRoot(), nullptr, url, nodes);
    start = Clock::now();
    best.styled = 0;
    for (auto& node : nodes) {
      node->m_style = set.ComputeStyle(*node, CssMedia::kHandheld);
      if (node->m_style) ++best.styled;
    }
    best.style = std::min(best.style, Seconds(start));
  }
  return best;
}

void Print(const char* title, std::size_t bytes, const Timings& timings, int runs) {
  std::printf("%s\npage: %zu bytes, %zu styled elements (best of %d runs)\n", title, bytes, timings.styled, runs);
  std::printf("page parse:        %8.3f ms\n", timings.parse * 1e3);
  std::printf("sheet parse:       %8.3f ms\n", timings.sheet * 1e3);
  std::printf("style computation: %8.3f ms, %.2f us per element\n", timings.style * 1e3,
              timings.styled ? timings.style * 1e6 / static_cast<double>(timings.styled) : 0.0);
}

}  // namespace

int main() {
  const int kRuns = 10;
  int elementCount = 0;
  const std::string page = MakePage(elementCount);
  Print("sheet: 1000 rules of every kind", page.size(), Measure(page, NarrowToWide(MakeSheet(1000)), kRuns), kRuns);

  const int kCostlyRuns = 3;
  const std::string costly = MakeCostlyPage(20000);
  Print("sheet: 20000 rules 'p span' over 20000 spans", costly.size(),
        Measure(costly, NarrowToWide(MakeCostlySheet(20000)), kCostlyRuns), kCostlyRuns);
  return 0;
}
