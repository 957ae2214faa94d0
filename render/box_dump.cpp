/*
 * Writes a box tree as indented text. DumpBoxTree hands the root to a Dumper, whose Node walks the
 * DOM and calls Box wherever a node has a box; Box writes a head line, then the lines, caption or
 * fragments that belong to it. All of them append through Line to one string, which Take moves out
 * at the end.
 */
#include "render/box_dump.h"

#include <algorithm>

#include "base/tables/element_tables.h"
#include "render/anonymous_block_box.h"
#include "render/block_box.h"
#include "render/list_item_box.h"
#include "render/replaced_box.h"
#include "render/table_box.h"
#include "render/text_box.h"

namespace {

std::string Rect(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top) + "]";
}

std::string Edges(const char* name, const BoxEdges& e) {
  // An empty string for zero edges keeps the head line short, as callers append the result
  // unconditionally.
  if (e.left == 0 && e.top == 0 && e.right == 0 && e.bottom == 0) return "";
  return std::string(" ") + name + "(" + std::to_string(e.left) + "," + std::to_string(e.top) + "," +
         std::to_string(e.right) + "," + std::to_string(e.bottom) + ")";
}

class Dumper {
 public:
  // Leaves m_out moved from, so call it once, after the walk.
  std::string Take() { return std::move(m_out); }

  void Node(const ::Node& node, int depth) {
    RenderBox* box = BoxOf(&node);
    // Children keep the depth of the node passed over, so indentation counts boxes, not DOM
    // levels.
    if (box == nullptr) {
      for (const auto& child : node.Children()) Node(*child, depth);
      return;
    }
    Box(*box, depth);
    for (const auto& child : node.Children()) Node(*child, depth + 1);
  }

 private:
  void Line(int depth, const std::string& text) {
    m_out.append(std::size_t(depth) * 2, ' ');
    m_out += text;
    m_out += '\n';
  }

  void Box(RenderBox& box, int depth) {
    std::string head(BoxKindName(box.Kind()));
    const ElementId element = box.GetNode().GetElementId();
    if (element != ElemText) head += " " + std::string(ElementName(element));
    auto* text = dynamic_cast<TextBox*>(&box);
    auto* inlineBox = dynamic_cast<InlineBox*>(&box);
    // An inline box is described by where it starts and ends on the lines instead of by a
    // rectangle; a replaced box that is also inline gets both.
    if (inlineBox == nullptr || dynamic_cast<ReplacedBox*>(&box) != nullptr) {
      head += " " + Rect(box.GetContentRect());
    }
    head += Edges("margin", box.GetMargin()) + Edges("border", box.GetBorder()) + Edges("padding", box.GetPadding());
    if (inlineBox != nullptr && text == nullptr) {
      head += " from " + std::to_string(inlineBox->GetFirstLine()) + ":" + std::to_string(inlineBox->GetStartX()) +
              " to " + std::to_string(inlineBox->GetLastLine()) + ":" + std::to_string(inlineBox->GetEndX());
    }
    if (auto* item = dynamic_cast<ListItemBox*>(&box); item != nullptr && !item->GetMarkerText().empty()) {
      head += " marker \"" + platform::ToUtf8(item->GetMarkerText()) + "\"";
    }
    Line(depth, head);
    // The wrapper and its inner box share one node, so Node cannot reach the inner one; it is
    // written here, a level deeper. The node's children then follow from Node at that same level.
    if (auto* wrapper = dynamic_cast<AnonymousBlockBox*>(&box)) {
      Lines(*wrapper, depth + 1);
      Box(wrapper->GetInner(), depth + 1);
      return;
    }
    if (BlockBox* block = box.AsBlock()) Lines(*block, depth + 1);
    if (auto* table = dynamic_cast<TableBox*>(&box); table != nullptr && table->GetCaption() != nullptr) {
      Line(depth + 1, "caption");
      Box(*table->GetCaption(), depth + 2);
      for (const auto& child : table->GetCaption()->GetNode().Children()) Node(*child, depth + 3);
    }
    if (text != nullptr) Fragments(*text, depth + 1);
  }

  void Lines(BlockBox& block, int depth) {
    const std::span<const LineBox> lines = block.Lines().Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineBox& line = lines[i];
      Line(depth, "line " + std::to_string(i) + " " + Rect(RECT{line.left, line.top, line.right, line.bottom}) +
                      " used " + std::to_string(line.used) + (line.HoldsBlock() ? " block" : ""));
    }
  }

  void Fragments(TextBox& box, int depth) {
    const WideStringView text = box.GetText();
    for (const TextFragment& fragment : box.GetFragments()) {
      // substr throws when its start lies past the end, so the start is clamped: a fragment
      // starting at 7 in a text of 5 characters gives an empty piece. An excess length is cut by
      // substr itself.
      const WideString piece(text.substr(std::min(std::size_t(fragment.start), text.size()), std::size_t(fragment.length)));
      Line(depth, "\"" + platform::ToUtf8(piece) + "\" line " + std::to_string(fragment.line) + " w " +
                      std::to_string(fragment.width));
    }
  }

  std::string m_out;
};

}  // namespace

std::string DumpBoxTree(const Node& root) {
  Dumper dumper;
  dumper.Node(root, 0);
  return dumper.Take();
}
