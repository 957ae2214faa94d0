/*
 * Builds a small document tree from a markup string and supplies the helpers the style tests use
 * to style nodes, print values and parse sheets. The tree owns its nodes in document order,
 * parents before children, while the links between nodes are plain pointers; styling relies on
 * that order. Malformed or unknown markup mostly ends in an exception, so a typing error in a test
 * does not pass as an empty tree.
 */
#include "style/tests/fake_tree.h"

#include <cstdio>
#include <stdexcept>

#include "base/text/text_conversion.h"
#include "style/css_parser.h"

// Remembers the last element passed before reaching the child, skipping text. Null means that no
// element precedes it or that the node is not a child of this one.
StyleNode* FakeNode::GetPreviousElementSibling(const StyleNode* child) const {
  FakeNode* previous = nullptr;
  for (FakeNode* node : m_children) {
    if (node == child) return previous;
    if (node->m_element != ElemText) previous = node;
  }
  return nullptr;
}

// A node without its own style answers with that of the nearest styled ancestor, or null if there
// is none.
const ComputedStyle* FakeNode::GetComputedStyle() const {
  if (m_style) return m_style.get();
  return m_parent ? m_parent->GetComputedStyle() : nullptr;
}

// Copies first, because m_style may be shared with other nodes; changes through the returned
// reference then reach this node alone. The node must already have a style, and the reference
// lasts until m_style is replaced.
ComputedStyle& FakeNode::OwnStyle() {
  std::unique_ptr<ComputedStyle> own = m_style->Copy();
  ComputedStyle& style = *own;
  m_style = StyleRef(std::move(own));
  return style;
}

FakeTree::FakeTree(const std::string& markup, const std::string& url) {
  m_url.Set(url, false);
  FakeNode* current = nullptr;
  std::size_t i = 0;
  // Captures current by reference, so each node is attached to whatever element is open at the
  // time of the call.
  auto add = [&](ElementId element) {
    auto node = std::make_unique<FakeNode>();
    node->m_element = element;
    node->m_parent = current;
    node->m_url = &m_url;
    if (current) current->m_children.push_back(node.get());
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
  };
  while (i < markup.size()) {
    if (markup[i] != '<') {
      std::size_t end = markup.find('<', i);
      // Whitespace between tags makes no node: the search then stops at the next '<', which is not
      // below end. Text outside the root is ignored.
      if (current && markup.find_first_not_of(" \n\t", i) < end) add(ElemText);
      i = end == std::string::npos ? markup.size() : end;
      continue;
    }
    std::size_t close = markup.find('>', i);
    if (close == std::string::npos) throw std::runtime_error("unclosed tag");
    std::string tag = markup.substr(i + 1, close - i - 1);
    i = close + 1;
    if (tag[0] == '/') {
      // The name in a closing tag is not compared; it just returns to the parent, so the markup
      // has to be balanced.
      current = current->m_parent;
      continue;
    }
    bool selfClosing = tag.back() == '/';
    if (selfClosing) tag.pop_back();
    std::size_t nameEnd = tag.find_first_of(" /");
    std::string name = tag.substr(0, nameEnd);
    ElementId element = ElementIdFromName(name);
    // Names unknown as they stand get a second try with the WML prefix.
    if (element == ElemUnknown) element = ElementIdFromName("wml:" + name);
    if (element == ElemUnknown) throw std::runtime_error("unknown element " + name);
    FakeNode* node = add(element);
    // For the tag text p id="one", at starts at 1 and eq is 4; the name " id" loses its space, the
    // value runs from 6 up to the quote at 9, and at becomes 10, the end. Values need double
    // quotes.
    for (std::size_t at = nameEnd; at != std::string::npos && at < tag.size();) {
      std::size_t eq = tag.find("=\"", at);
      if (eq == std::string::npos) break;
      std::string attr = tag.substr(at, eq - at);
      attr.erase(0, attr.find_first_not_of(' '));
      std::size_t valueEnd = tag.find('"', eq + 2);
      std::string value = tag.substr(eq + 2, valueEnd - eq - 2);
      AttributeId id = AttributeIdFromName(attr);
      if (id == AttrUnknown) throw std::runtime_error("unknown attribute " + attr);
      node->m_attributes[id] = value;
      if (id == AttrId) node->m_id = NarrowToWide(value);
      if (id == AttrClass) node->m_class = NarrowToWide(value);
      at = valueEnd + 1;
    }
    if (!selfClosing) current = node;
  }
}

std::vector<FakeNode*> FakeTree::Elements() {
  std::vector<FakeNode*> elements;
  for (auto& node : m_nodes) {
    if (node->m_element != ElemText) elements.push_back(node.get());
  }
  return elements;
}

FakeNode& FakeTree::Element(std::size_t n) { return *Elements().at(n); }

FakeNode& FakeTree::ById(const std::string& id) {
  for (FakeNode* node : Elements()) {
    // The first match wins if an id is repeated.
    if (node->GetElementAttribute(AttrId) == id) return *node;
  }
  throw std::runtime_error("no element with id " + id);
}

void FakeTree::StyleAll(const StyleSheetSet& set) {
  // Parents come first in m_nodes, so each child is computed against a parent style from this same
  // pass.
  for (auto& node : m_nodes) node->m_style = set.ComputeStyle(*node, CssMedia::kHandheld);
}

WideString W(const std::string& utf8) { return NarrowToWide(utf8); }

std::string Dump(const CssValue* value) {
  if (!value) return "null";
  std::string out;
  for (const CssValue* v = value; v; v = v->m_next.get()) {
    char number[64];
    // Ten digits are enough to print 2147483647 in full, not in exponent form.
    std::snprintf(number, sizeof number, "%.10g", v->m_number);
    // Follows the order of the kinds from kEm to kNumber, since the index is the distance from
    // kEm.
    static const char* kUnits[] = {"em", "ex", "px", "cm", "mm", "in", "pt", "pc", "deg",
                                   "rad", "grad", "ms", "s", "hz", "khz", "pct", "num"};
    switch (v->m_kind) {
      case CssKind::kNone: out += "none"; break;
      case CssKind::kUri: out += "uri:" + WideToNarrow(v->m_text); break;
      case CssKind::kAuto: out += "auto"; break;
      case CssKind::kInherit: out += "inherit"; break;
      case CssKind::kInteger: out += "kw:" + std::to_string(v->m_int); break;
      case CssKind::kRelative: out += "rel:" + std::to_string(v->m_int); break;
      case CssKind::kElementColor: out += "elemcolor"; break;
      case CssKind::kTransparent: out += "transparent"; break;
      case CssKind::kString: out += "str:" + WideToNarrow(v->m_text); break;
      case CssKind::kIdent: out += "ident:" + WideToNarrow(v->m_text); break;
      case CssKind::kColor: {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "color:%06x", static_cast<unsigned>(v->m_int));
        out += rgb;
        break;
      }
      default:
        if (v->m_kind >= CssKind::kEm && v->m_kind <= CssKind::kNumber) {
          out += std::string(kUnits[v->m_kind - CssKind::kEm]) + ":" + number;
        } else {
          out += "kind" + std::to_string(v->m_kind);
        }
    }
    if (v->m_next) out += v->m_separator == CssSeparator::kSpace ? " " : std::string(1, char(v->m_separator));
  }
  return out;
}

std::unique_ptr<StyleSheet> ParseSheet(const std::string& css, StyleOrigin origin, std::uint32_t order,
                                       bool caseInsensitive) {
  WideString text = NarrowToWide(css);
  WideTextStream stream(text);
  Url base;
  base.Set("http://example.test/css/sheet.css", false);
  CssParser parser;
  parser.SetCssCaseInsensitive(caseInsensitive);
  // The null list means that imports are not reported to the caller.
  return parser.ParseStyleSheet(origin, stream, base, CssMedia::kAll, CascadeOrder(order, 0), nullptr);
}
