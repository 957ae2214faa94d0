#include "render/render_tree_builder.h"

#include "base/text/text_conversion.h"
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
  if (element == nullptr) return false;
  std::string key(element->GetAttribute(AttrName, ""));
  if (key.empty()) key = element->GetAttribute(AttrType, "");
  if (key.empty()) return false;
  bool hasTask = false;
  for (const auto& child : element->Children()) {
    const ElementId id = child->Id();
    hasTask = hasTask || id == ElemWmlGo || id == ElemWmlPrev || id == ElemWmlRefresh;
  }
  if (!hasTask) return false;
  return m_doKeys.insert(NarrowToWide(key, 0)).second;
}

void RenderTreeBuilder::Visit(Node& node) {
  BoxDecision decision = m_factory.Decide(node);
  if (node.GetElementId() == ElemWmlDo && decision.kind != BoxKind::kNone && !AcceptsDo(node)) {
    decision = BoxDecision{};
  }
  if (m_keepBoxes && BoxFactory::Fits(BoxOf(&node), decision)) return;
  node.SetBox(decision.kind == BoxKind::kNone ? nullptr : m_factory.CreateBox(m_view, node));
}
