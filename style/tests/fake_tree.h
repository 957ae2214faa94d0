// A small node tree for the style tests, built from XHTML-like text, and a
// readable dump of CSS values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/url/url.h"
#include "style/computed_style.h"
#include "style/style_node.h"
#include "style/style_ref.h"
#include "style/style_sheet_set.h"

class FakeNode : public StyleNode {
 public:
  ElementId GetElementId() const override { return m_element; }
  std::string_view GetElementAttribute(AttributeId id) const override {
    auto it = m_attributes.find(id);
    return it == m_attributes.end() ? std::string_view() : std::string_view(it->second);
  }
  bool HasElementAttributes() const override { return !m_attributes.empty(); }
  WideStringView GetIdText() const override { return m_id; }
  WideStringView GetClassText() const override { return m_class; }
  StyleNode* GetParent() const override { return m_parent; }
  StyleNode* GetPreviousElementSibling(const StyleNode* child) const override;
  const ComputedStyle* GetComputedStyle() const override;
  const Url& GetDocumentUrl() const override { return *m_url; }
  // The node's style to change: a copy of its own first, as a document
  // node makes one before it changes a style it may share.
  ComputedStyle& OwnStyle();

  ElementId m_element = ElemText;
  std::map<AttributeId, std::string> m_attributes;
  WideString m_id;
  WideString m_class;
  FakeNode* m_parent = nullptr;
  std::vector<FakeNode*> m_children;
  StyleRef m_style;
  const Url* m_url = nullptr;
};

// The nodes of one document, in document order (elements and text).
class FakeTree {
 public:
  // Elements, attributes in double quotes, self-closing tags and text.
  explicit FakeTree(const std::string& markup, const std::string& url = "http://example.test/dir/page.html");
  FakeNode& Root() { return *m_nodes.front(); }
  // The n-th element (text nodes not counted) in document order.
  FakeNode& Element(std::size_t n);
  // The first element with this id attribute.
  FakeNode& ById(const std::string& id);
  std::vector<FakeNode*> Elements();
  // Styles every node top-down, as the document does.
  void StyleAll(const StyleSheetSet& set);

 private:
  Url m_url;
  std::vector<std::unique_ptr<FakeNode>> m_nodes;
};

// "px:5", "pct:50", "kw:3", "color:ffcc00", "str:arial", "uri:http://..",
// "auto", "none", "inherit", "rel:0", "elemcolor", "transparent"; a list
// joins its values with " ", "," or "/".
std::string Dump(const CssValue* value);
// A sheet parsed from UTF-8 text.
std::unique_ptr<StyleSheet> ParseSheet(const std::string& css, StyleOrigin origin = kOriginAuthor,
                                       std::uint32_t order = 0, bool caseInsensitive = false);
WideString W(const std::string& utf8);
