// The parts of the render subsystem that the document model calls. The render
// subsystem's document view, boxes and pictures implement them, so that the
// document and its nodes never see the classes of the floor above them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ComputedStyle;
class Node;

struct ViewPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The part of a decoded (possibly animated) picture that a document resource holds.
class AnimatedImageLink {
 public:
  virtual ~AnimatedImageLink() = default;
  // Decodes the bytes from memory, sniffing the format; `flags` 1 as the
  // document passes it. False when the picture cannot be decoded.
  virtual bool Load(const unsigned char* bytes, std::size_t length, int flags) = 0;
  virtual void Clear() = 0;
};

// The part of an img box's picture that the image node feeds as bytes arrive.
class ImageObjectLink {
 public:
  virtual ~ImageObjectLink() = default;
  virtual void SetData(const unsigned char* bytes, std::size_t length) = 0;
};

// The part of a render box that its node sees. The node owns the box.
class RenderBoxLink {
 public:
  virtual ~RenderBoxLink() = default;
  // Reads margins, borders and paddings from the node's style again (after
  // a dynamic style state changed).
  virtual void ComputeBoxModel() = 0;
};

// The part of the document view that the document and its nodes call.
class DocumentViewLink {
 public:
  virtual ~DocumentViewLink() = default;

  virtual void RestyleAll() = 0;
  // Clears the focus and builds the render tree; keepBoxes after a restyle.
  virtual void BuildRenderTree(bool keepBoxes) = 0;
  virtual void Relayout() = 0;
  virtual void Redraw() = 0;

  // Brings the node's box into sight; toTop puts its top at the view's top.
  virtual void ScrollIntoView(Node* node, bool toTop) = 0;
  virtual void ScrollTo(ViewPoint point) = 0;
  virtual ViewPoint GetScrollPosition() = 0;
  virtual std::int32_t GetContentHeight() = 0;
  virtual std::int32_t GetViewHeight() = 0;
  // n lines down (n > 0) or up (n < 0).
  virtual void ScrollLines(int n) = 0;

  // Gives the style a new font made for it, which the style owns.
  virtual void CreateFont(ComputedStyle& style) = 0;
  // An empty picture that reports its frames to this view.
  virtual std::unique_ptr<AnimatedImageLink> CreateAnimatedImage() = 0;
};
