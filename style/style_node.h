// What matching and the cascade need of a DOM node. The document model's
// node implements it; nothing here owns a node.
#pragma once

#include <string_view>

#include "base/tables/element_tables.h"
#include "platform/sys/wide_string.h"

class ComputedStyle;
class Url;

class StyleNode {
 public:
  virtual ~StyleNode() = default;
  // The id of the node's parse-tree element; ElemText for a text node.
  virtual ElementId GetElementId() const = 0;
  // The element's attribute text (narrow), empty when absent; it lives as
  // long as the node.
  virtual std::string_view GetElementAttribute(AttributeId id) const = 0;
  // False only when the element surely has no attribute at all: the cascade
  // then asks for none of them.
  virtual bool HasElementAttributes() const { return true; }
  virtual WideStringView GetIdText() const = 0;
  virtual WideStringView GetClassText() const = 0;
  virtual StyleNode* GetParent() const = 0;
  // Called on a parent with one of its children: the nearest child before
  // it that is not a text node, or none.
  virtual StyleNode* GetPreviousElementSibling(const StyleNode* child) const = 0;
  // The node's own style, or the nearest ancestor's when it has none.
  virtual const ComputedStyle* GetComputedStyle() const = 0;
  // The document's URL, the base of the style attribute.
  virtual const Url& GetDocumentUrl() const = 0;
};
