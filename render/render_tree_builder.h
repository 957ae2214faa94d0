// One build of the render tree: a walk over the node tree in pre-order that
// gives every node the box the factory decides for it. Of several wml:do
// elements with one name, only the first gets a box.
#pragma once

#include <cstddef>
#include <set>

#include "platform/sys/wide_string.h"

class BoxFactory;
class DocumentView;
class Node;

class RenderTreeBuilder {
 public:
  // With keepBoxes a box that still fits its node stays (with its focus
  // item, picture or control). A box that no longer fits takes the boxes of
  // its whole subtree with it, and the subtree gets new ones: a kept box
  // below it would still name the dropped one as its containing block.
  RenderTreeBuilder(BoxFactory& factory, DocumentView& view, bool keepBoxes)
      : m_factory(factory), m_view(view), m_keepBoxes(keepBoxes) {}

  void Build(Node& root);
  // The boxes the last build gave out or kept.
  std::size_t BoxCount() const { return m_boxCount; }

 private:
  // Gives the node its box; true when it kept the one it had.
  bool Visit(Node& node, bool keep);
  // Whether a wml:do node may get a box: a name (or type), the first of
  // that name in this build, and a task to run.
  bool AcceptsDo(const Node& node);

  BoxFactory& m_factory;
  DocumentView& m_view;
  bool m_keepBoxes;
  std::size_t m_boxCount = 0;
  std::set<WideString> m_doKeys;
};
