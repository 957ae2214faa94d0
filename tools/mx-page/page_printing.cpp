#include "tools/mx-page/page_printing.h"

#include <cstdio>
#include <string>

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/dom/anchor_node.h"
#include "markup/dom/node_tree.h"
#include "markup/dom/text_node.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/sys/quoted_text.h"
#include "style/computed_style.h"
#include "style/css_property_table.h"

namespace {

std::string Quoted(std::string_view text) { return platform::QuoteText(text); }

std::string Utf8(WideStringView text) { return platform::ToUtf8(text); }

std::string DisplayOf(const ComputedStyle& style) {
  const CssValue* value = style.GetValue(kDisplay);
  if (value == nullptr || value->m_kind != CssKind::kInteger) return "?";
  for (const CssKeyword& keyword : GetCssProperties()[kDisplay].keywords) {
    if (keyword.code == value->m_int) return keyword.name;
  }
  return std::to_string(value->m_int);
}

std::string Describe(const Node& node) {
  const Element* element = node.GetElement();
  if (node.GetElementId() == ElemText) {
    return Quoted(Utf8(static_cast<const TextNode&>(node).GetText()));
  }
  std::string line(ElementName(node.GetElementId()));
  if (element != nullptr) {
    for (const ElementAttribute& attribute : element->Attributes()) {
      line += " " + std::string(AttributeName(attribute.id)) + "=" + Quoted(attribute.value);
    }
  }
  if (const ComputedStyle* style = node.GetOwnStyle()) line += " {display: " + DisplayOf(*style) + "}";
  return line;
}

}  // namespace

void PrintNodeTree(std::ostream& out, Document& document) {
  out << "nodes:\n";
  NodeTree* tree = document.GetNodeTree();
  if (tree == nullptr || tree->GetRoot() == nullptr) return;
  struct Item {
    const Node* node;
    int depth;
  };
  std::vector<Item> pending{{tree->GetRoot(), 1}};
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    out << std::string(2 * item.depth, ' ') << Describe(*item.node) << "\n";
    const auto& children = item.node->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({it->get(), item.depth + 1});
  }
}

void PrintCards(std::ostream& out, Document& document) {
  out << "cards:\n";
  const ParseTreeBuilder* tree = document.GetParseTree();
  const Element* root = tree != nullptr ? tree->GetRoot() : nullptr;
  if (root == nullptr) return;
  const Node* shown = document.GetNodeTree() != nullptr ? document.GetNodeTree()->GetRoot() : nullptr;
  for (const auto& child : root->Children()) {
    if (child->Id() != ElemWmlCard && child->Id() != ElemBody) continue;
    out << (shown != nullptr && shown->GetElement() == child.get() ? "  * " : "    ")
        << ElementName(child->Id()) << " id=" << Quoted(child->GetAttribute(AttrId, ""))
        << " title=" << Quoted(child->GetAttribute(AttrTitle, "")) << "\n";
  }
}

void PrintFocusOrder(std::ostream& out, Document& document) {
  out << "focus order:\n";
  FocusManager* focus = document.GetFocusManager();
  for (std::size_t i = 0; i < focus->Size(); ++i) {
    const auto* node = dynamic_cast<const Node*>(focus->GetKeyAt(static_cast<int>(i)));
    out << "  " << i + 1 << " ";
    if (node == nullptr) {
      out << "?\n";
      continue;
    }
    out << ElementName(node->GetElementId());
    if (const auto* anchor = dynamic_cast<const AnchorNode*>(node)) out << " href=" << Quoted(Utf8(anchor->GetHref()));
    if (const auto* holder = dynamic_cast<const PolymorphicBase*>(node); holder && holder->m_accessKey != 0) {
      out << " accesskey=" << Quoted(Utf8(WideString(1, holder->m_accessKey)));
    }
    out << "\n";
  }
}

void PrintTimes(std::ostream& out, const std::vector<StageTime>& times) {
  out << "times:\n";
  for (const StageTime& time : times) {
    char line[96];
    std::snprintf(line, sizeof line, "  %-30s %10.3f ms\n", time.stage.c_str(), time.seconds * 1e3);
    out << line;
  }
}
