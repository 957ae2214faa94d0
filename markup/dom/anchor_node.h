// Links (a, wml:anchor, area, frame) and the card or body at the root of
// the node tree.
#pragma once

#include "base/text/small_text.h"
#include "markup/dom/focus_manager.h"
#include "markup/dom/node.h"

class AnchorNode : public ElementNode, public PolymorphicBase, public AccessKeyTarget, public FocusEntry {
 public:
  using ElementNode::ElementNode;
  void UpdateStyle() override;
  void Load() override;
  bool Activate() override;

  bool IsLink() const { return !m_href.View().empty() || GetElementId() == ElemWmlAnchor; }
  WideString GetHref() const { return WideString(m_href.View()); }
  WideString GetType() const { return ReadSystemText(AttrType); }
  WideString GetShape() const { return ReadSystemText(AttrShape); }
  WideString GetCoords() const { return ReadSystemText(AttrCoords); }
  bool IsVisited() const;

 protected:
  // The link target: href, or src for a frame.
  virtual void ReadHref();
  void ComputeOwnStyle();

  // A page may hold thousands of links: short targets stay in place.
  SmallText<char16_t, 8, false> m_href;
};

class AreaNode : public AnchorNode {
 public:
  using AnchorNode::AnchorNode;
  void UpdateStyle() override;

 protected:
  // An area whose nohref is exactly "nohref" has no link.
  void ReadHref() override;
};

class FrameNode : public AnchorNode {
 public:
  using AnchorNode::AnchorNode;

 protected:
  void ReadHref() override { m_href.Assign(ReadText(AttrSrc)); }
};

class BodyNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
  // Entering the card by navigation with a new context clears the variables.
  void Refresh() override;
  void Load() override;
  bool IsNewContext() const { return m_newContext != 0; }
  const WideString& GetOnEnterForward() const { return m_onEnterForward; }
  const WideString& GetOnEnterBackward() const { return m_onEnterBackward; }
  const WideString& GetOnTimer() const { return m_onTimer; }
  const WideString& GetTitle() const { return m_title; }

 private:
  std::uint8_t m_newContext = 0;
  WideString m_onEnterForward;
  WideString m_onEnterBackward;
  WideString m_onTimer;
  WideString m_title;
};

class CardNode : public BodyNode {
 public:
  using BodyNode::BodyNode;
};
