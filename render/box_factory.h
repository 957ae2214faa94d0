// Which render box a node gets, from its element and its computed display,
// and the program's one factory that makes it. Form controls get their
// boxes from a maker the forms subsystem installs.
#pragma once

#include <memory>

#include "render/box_kind.h"

class DocumentView;
class Node;
class TextNode;
class RenderBox;

// The kind of box a node needs; `wrapped`: an inline-level box whose
// display is block sits inside an anonymous block made for the same node.
struct BoxDecision {
  BoxKind kind = BoxKind::kNone;
  bool wrapped = false;
};

// Makes the boxes of input, select, textarea and wml:do nodes.
class ControlBoxMaker {
 public:
  virtual ~ControlBoxMaker() = default;
  // The control box for the node, or null.
  virtual std::unique_ptr<RenderBox> CreateControlBox(DocumentView& view, Node& node) = 0;
};

class BoxFactory {
 public:
  static BoxFactory& Instance();

  BoxDecision Decide(const Node& node) const;
  // The box the node's decision asks for, or null (none needed, or no memory).
  std::unique_ptr<RenderBox> CreateBox(DocumentView& view, Node& node, BoxDecision decision);
  // Whether `box` is what the decision asks for.
  static bool Fits(RenderBox* box, BoxDecision decision);

  // Without a maker, control nodes get no box.
  void SetControlBoxMaker(ControlBoxMaker* maker) { m_controls = maker; }
  ControlBoxMaker* GetControlBoxMaker() const { return m_controls; }

 private:
  std::unique_ptr<RenderBox> MakeBox(BoxKind kind, DocumentView& view, Node& node);
  bool IsBlockLevel(const Node* node) const;
  // Spaces alone between block-level siblings (or a block's edges) show
  // nothing and take no room: such a text gets no box. Text beside inline
  // content, or at an inline box's edge, keeps its box, since its space may
  // separate words.
  bool CollapsesAway(const TextNode& node) const;

  ControlBoxMaker* m_controls = nullptr;
};
