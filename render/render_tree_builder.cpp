#include "render/render_tree_builder.h"

#include "markup/document/do_element.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "render/box_factory.h"
#include "render/render_box.h"

void RenderTreeBuilder::Build(Node& root) {
  m_doKeys.clear();
  ForEachNode(&root, [this](Node* node) { Visit(*node); });
  m_doKeys.clear();
}

bool RenderTreeBuilder::AcceptsDo(const Node& node) {
  const Element* element = node.GetElement();
  const Document* document = node.GetDocument();
  if (element == nullptr || document == nullptr || FindDoTask(*element) == nullptr) return false;
  WideString key = ReadDoKey(*element, *document);
  return !key.empty() && m_doKeys.insert(std::move(key)).second;
}

void RenderTreeBuilder::Visit(Node& node) {
  BoxDecision decision = m_factory.Decide(node);
  if (node.GetElementId() == ElemWmlDo && decision.kind != BoxKind::kNone && !AcceptsDo(node)) {
    decision = BoxDecision{};
  }
  if (m_keepBoxes && BoxFactory::Fits(BoxOf(&node), decision)) return;
  node.SetBox(decision.kind == BoxKind::kNone ? nullptr : m_factory.CreateBox(m_view, node));
}
