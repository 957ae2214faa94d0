#include "forms/nodes/typed_password_texts.h"

#include <vector>

#include "base/text/text_conversion.h"
#include "forms/nodes/input_node.h"
#include "markup/document/document.h"
#include "markup/document/variables.h"
#include "markup/dom/node_tree.h"
#include "markup/tree/element.h"
#include "markup/tree/parse_tree_builder.h"

TypedPasswords TypedPasswordsOf(const Document& page) {
  TypedPasswords typed;
  const std::uint32_t codePage = page.GetEffectiveCodePage();
  // The inputs shown hold their texts, in a variable or of their own.
  if (const NodeTree* nodes = page.GetNodeTree()) {
    ForEachNode(nodes->GetRoot(), [&](Node* node) {
      const auto* input = dynamic_cast<const InputNode*>(node);
      if (input != nullptr && input->GetTypeCode() == kInputPassword) typed.Add(input->GetCurrentValue(), codePage);
    });
  }
  // The other cards' inputs have no nodes, but their variables outlive them.
  const ParseTreeBuilder* tree = page.GetParseTree();
  if (tree != nullptr && tree->GetRoot() != nullptr) {
    ForEachPasswordVariable(*tree->GetRoot(), codePage, [&](const WideString& name) {
      if (const VariableValue* value = page.GetVariables().Find(name)) typed.Add(value->Value(), codePage);
    });
  }
  return typed;
}

void ForEachPasswordVariable(const Element& root, std::uint32_t codePage,
                             const std::function<void(const WideString&)>& visit) {
  std::vector<const Element*> pending{&root};
  while (!pending.empty()) {
    const Element* element = pending.back();
    pending.pop_back();
    if (element->Id() == ElemInput && InputTypeFromText(element->GetAttribute(AttrType, "text")) == kInputPassword) {
      for (AttributeId name : {AttrWmlName, AttrName}) {
        const WideString variable = NarrowToWide(element->GetAttribute(name, ""), codePage, true);
        if (!variable.empty()) visit(variable);
      }
    }
    for (const auto& child : element->Children()) pending.push_back(child.get());
  }
}
