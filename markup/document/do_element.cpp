/*
 * Reads the task, type and button key of a do element from its children and attributes; ReadDoKey
 * falls back on ReadDoType.
 */
#include "markup/document/do_element.h"

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/document/variables.h"
#include "markup/tree/element.h"

Element* FindDoTask(const Element& element) {
  for (const auto& child : element.Children()) {
    const ElementId id = child->Id();
    if (id == ElemWmlGo || id == ElemWmlPrev || id == ElemWmlRefresh) return child.get();
  }
  return nullptr;
}

WideString ReadDoType(const Element& element, const Document& document) {
  const char* type = element.GetAttribute(AttrWmlType, nullptr);
  // The null default tells a missing wml:type from an empty one, which is kept and stops the
  // fallback.
  if (type == nullptr) type = element.GetAttribute(AttrType, "unknown");
  return SubstituteVariables(NarrowToWide(type, 0, false), nullptr, document.GetVariables());
}

WideString ReadDoKey(const Element& element, const Document& document) {
  // Unlike the type, the name is used without substituting variables.
  WideString name = NarrowToWide(element.GetAttribute(AttrWmlName, ""), document.GetEffectiveCodePage(), true);
  return name.empty() ? ReadDoType(element, document) : name;
}
