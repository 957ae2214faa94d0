// Writes a parse tree as indented text, one element per line:
//   name attr={value} ...   for an element
//   'text'                  for a text element
#pragma once

#include <string>

#include "markup/tree/element.h"

inline void DumpTree(const Element* element, std::string& out, int indent = 0) {
  out.append(static_cast<std::size_t>(indent) * 2, ' ');
  if (element->Id() == ElemText) {
    out += "'" + std::string(static_cast<const TextElement*>(element)->Text()) + "'\n";
    return;
  }
  out += ElementName(element->Id());
  for (const ElementAttribute& a : element->Attributes())
    out += std::string(" ") + std::string(AttributeName(a.id)) + "={" + std::string(a.value) + "}";
  out += "\n";
  for (const auto& child : element->Children()) DumpTree(child.get(), out, indent + 1);
}

inline std::string DumpTree(const Element* root) {
  std::string out;
  if (root) DumpTree(root, out);
  return out;
}
