// The base of every render box. A box belongs to one DOM node, which owns
// it; the box tree is the node tree read through the nodes' boxes (a node
// without a box hides its subtree). A box holds what layout computed for
// it: its content rectangle in page coordinates and its margins, borders
// and paddings. Layout runs in two passes over the tree, Prepare (box
// model, measuring) and Layout, each given the pass's FloatContext.
#pragma once

#include <cstdint>

#include "base/memory/tree_memory.h"
#include "markup/dom/node.h"
#include "markup/view/view_links.h"
#include "platform/gdi/geometry.h"
#include "render/box_spacing.h"
#include "render/box_kind.h"
#include "render/float_context.h"
#include "style/css_value.h"

class BlockBox;
class ComputedStyle;
class DocumentView;
class FocusItem;
class TextSink;

// A request to copy the selected text: the selection's two points and the
// sink that receives the text and the line breaks.
struct TextCollection {
  POINT anchor{0, 0};
  POINT end{0, 0};
  TextSink& sink;
};

class RenderBox : public RenderBoxLink, public TreeMemoryObject {
 public:
  RenderBox(DocumentView& view, Node& node);
  ~RenderBox() override = default;
  RenderBox(const RenderBox&) = delete;
  RenderBox& operator=(const RenderBox&) = delete;

  virtual BoxKind Kind() const = 0;
  // Box model, containing blocks of the children, measuring.
  virtual void Prepare(FloatContext& floats) = 0;
  // Places the box and its children into the lines of the containing blocks.
  virtual void Layout(FloatContext& floats);
  virtual void Paint();
  virtual BlockBox* AsBlock() { return nullptr; }
  virtual bool HitTest(POINT point) = 0;
  virtual RECT GetRect();
  // Selects the text between two page points (an empty range clears it).
  virtual void SelectRange(POINT from, POINT to);
  virtual bool HasSelection();
  virtual void CollectText(TextCollection& request);
  // Selects the word under the point.
  virtual void SelectAt(POINT point);
  virtual void Offset(std::int32_t dx, std::int32_t dy);
  // The content rectangle grown by padding, border and margin.
  virtual RECT GetOuterRect();
  // The native control a control box holds; null for other boxes.
  virtual FocusItem* GetControl() { return nullptr; }
  // The box that draws this node's content; a wrapper names the box it wraps.
  virtual RenderBox& GetContentBox() { return *this; }
  // The node of the image-map area under the point; null for other boxes.
  virtual Node* AreaAt(POINT) { return nullptr; }
  // Reads margins, borders and paddings from the style; percentages against
  // the band's width.
  virtual void ComputeBoxModel(const FloatContext& floats);
  // RenderBoxLink: a state change outside a layout pass; percentages
  // against the view's width.
  void ComputeBoxModel() override;

  Node& GetNode() const { return *m_node; }
  // The view of the node's document: boxes are made by it and go with it,
  // so a box keeps no pointer of its own (a page has hundreds of thousands).
  DocumentView& GetView() const;
  BlockBox* GetContainingBlock() const { return m_containingBlock; }
  void SetContainingBlock(BlockBox* block) { m_containingBlock = block; }
  const RECT& GetContentRect() const { return m_content; }
  const BoxEdges& GetMargin() const { return Spacing().margin; }
  const BoxEdges& GetBorder() const { return Spacing().border; }
  const BoxEdges& GetPadding() const { return Spacing().padding; }
  // The node's style, or its nearest ancestor's; null before any styling.
  const ComputedStyle* GetStyle() const;

  // The deepest box under a page point among the descendants of `node`
  // (through nodes without boxes); the first in document order wins.
  static RenderBox* FindBoxAt(POINT point, const Node& node);

 protected:
  // A length in pixels: auto 0, a percentage of the band's width
  // (horizontal) or height, anything else at the view's resolution.
  std::int32_t ResolveLength(const CssValue* value, bool horizontal, const FloatContext& floats) const;
  // Content size from width and height.
  void ApplyStyleSize(const FloatContext& floats);
  // While measuring: a percentage-sized box reports the width its
  // percentage needs to hold the measured content.
  void ScaleMeasuredPercent(const FloatContext& floats);
  // The band shrinks into the box (margin, border, padding) and the content
  // rectangle starts there; LeaveBox undoes the sides and moves below.
  void EnterBox(FloatContext& floats);
  void LeaveBox(FloatContext& floats);
  void SetTopMargin(std::int32_t top);
  std::int32_t LeftSpacing() const;
  std::int32_t RightSpacing() const;
  std::int32_t TopSpacing() const;
  std::int32_t BottomSpacing() const;
  // The keyword index of a property (kind 5), or `fallback`.
  int Keyword(CssPropertyId id, int fallback) const;
  bool IsHidden() const;

  // Calls f(RenderBox&) for the boxes of the node's children, in order.
  template <typename F>
  void ForEachChild(F f) const {
    for (const auto& child : m_node->Children()) {
      if (RenderBoxLink* box = child->GetBox()) f(static_cast<RenderBox&>(*box));
    }
  }
  // Sets each child's containing block and prepares it.
  void PrepareChildBoxes(FloatContext& floats, BlockBox* containingBlock);
  void LayoutChildBoxes(FloatContext& floats);
  void PaintChildBoxes();

  Node* m_node;
  RECT m_content{0, 0, 0, 0};
  BlockBox* m_containingBlock = nullptr;

 private:
  const BoxSpacing& Spacing() const;
  // Margin, border and padding together on one side.
  std::int32_t SideSpacing(std::int32_t BoxEdges::*side) const;

  SharedSpacing m_spacing;
};

// The render box of a node. Only the render subsystem gives nodes boxes,
// so every box link a node holds is a RenderBox.
inline RenderBox* BoxOf(const Node* node) {
  return node == nullptr ? nullptr : static_cast<RenderBox*>(node->GetBox());
}

// The box that draws the node itself: the node's box, or the box inside the
// block made around it when it is displayed as a block.
inline RenderBox* ContentBoxOf(const Node* node) {
  RenderBox* box = BoxOf(node);
  return box == nullptr ? nullptr : &box->GetContentBox();
}

// The view's float context reset to the view size, for work outside a pass.
FloatContext ViewBand(DocumentView& view);
