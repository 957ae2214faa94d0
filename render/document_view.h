// The abstract view of one document, as the document model uses it. The
// render subsystem's view implements it.
#pragma once

#include <cstdint>
#include <memory>

class AnimatedImage;
class GraphicsFactory;
class Node;

struct ViewPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class DocumentView {
 public:
  virtual ~DocumentView() = default;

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

  virtual GraphicsFactory* GetGraphicsFactory() = 0;
  // An empty picture that reports its frames to this view.
  virtual std::unique_ptr<AnimatedImage> CreateAnimatedImage() = 0;
};
