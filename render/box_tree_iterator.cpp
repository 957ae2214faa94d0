/*
 * Walks the DOM with a stack of nodes and counts of children visited, so it can pause between
 * events, and yields an event only for nodes that have a box.
 */
#include "render/box_tree_iterator.h"

#include "markup/dom/node.h"
#include "render/render_box.h"

void BoxTreeIterator::Reset(Node* start) {
  m_stack.clear();
  if (start != nullptr) m_stack.push_back(Entry{start, 0});
}

BoxEvent BoxTreeIterator::Next(Node** node) {
  while (!m_stack.empty()) {
    Entry& top = m_stack.back();
    const auto& children = top.node->Children();
    Node* visited = nullptr;
    bool entering = false;
    if (top.visited >= children.size()) {
      visited = top.node;
      m_stack.pop_back();
      // The parent's count moves on only when the child is left, so it still points at that child
      // while the child's subtree is walked.
      if (!m_stack.empty()) ++m_stack.back().visited;
    } else {
      // With 3 children and none visited, the reverse walk takes index 2 first.
      const std::size_t index = m_reverse ? children.size() - 1 - top.visited : top.visited;
      visited = children[index].get();
      entering = true;
      m_stack.push_back(Entry{visited, 0});
    }
    if (RenderBox* box = BoxOf(visited)) {
      if (node != nullptr) *node = visited;
      return BoxEvent{box, entering};
    }
  }
  if (node != nullptr) *node = nullptr;
  return BoxEvent{};
}
