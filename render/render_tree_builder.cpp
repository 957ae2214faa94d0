#include "render/render_tree_builder.h"

#include <utility>
#include <vector>

#include "markup/document/do_element.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "render/box_factory.h"
#include "render/render_box.h"

namespace {

// Drops the boxes of the node's subtree, the deepest first, so that no box
// outlives the box it was laid out in.
void DropSubtreeBoxes(Node& node) {
  std::vector<Node*> order;
  ForEachNode(&node, [&order](Node* each) { order.push_back(each); });
  for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->SetBox(nullptr);
}

}  // namespace

void RenderTreeBuilder::Build(Node& root) {
  m_doKeys.clear();
  m_boxCount = 0;
  // Each node with whether its parent kept its box: below a box that was
  // replaced nothing is kept.
  std::vector<std::pair<Node*, bool>> pending{{&root, m_keepBoxes}};
  while (!pending.empty()) {
    auto [node, keep] = pending.back();
    pending.pop_back();
    const bool kept = Visit(*node, keep);
    const auto& children = node->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(it->get(), kept);
  }
  m_doKeys.clear();
}

bool RenderTreeBuilder::AcceptsDo(const Node& node) {
  const Element* element = node.GetElement();
  const Document* document = node.GetDocument();
  if (element == nullptr || document == nullptr || FindDoTask(*element) == nullptr) return false;
  WideString key = ReadDoKey(*element, *document);
  return !key.empty() && m_doKeys.insert(std::move(key)).second;
}

bool RenderTreeBuilder::Visit(Node& node, bool keep) {
  BoxDecision decision = m_factory.Decide(node);
  if (node.GetElementId() == ElemWmlDo && decision.kind != BoxKind::kNone && !AcceptsDo(node)) {
    decision = BoxDecision{};
  }
  if (decision.kind != BoxKind::kNone) ++m_boxCount;
  if (keep && BoxFactory::Fits(BoxOf(&node), decision)) return true;
  if (keep) DropSubtreeBoxes(node);
  node.SetBox(decision.kind == BoxKind::kNone ? nullptr : m_factory.CreateBox(m_view, node, decision));
  return false;
}
