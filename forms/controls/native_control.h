// A form control shown as a window of the platform placed over the page: a
// member of the document's focus order that owns one window. The control
// box of the node creates it, sizes it in layout and moves the window to
// the box's place whenever the box is painted.
#pragma once

#include <cstdint>

#include "markup/dom/focus_item.h"

struct ControlSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class NativeControl : public FocusItem {
 public:
  // Creates the window, hidden, as a child of the view's host window.
  virtual void CreateWindow() = 0;
  virtual void Resize(std::int32_t width, std::int32_t height) = 0;
  // Moves the window to host-window coordinates and shows it.
  virtual void Move(std::int32_t x, std::int32_t y) = 0;
  // Hides the window until the next Move.
  virtual void Hide() = 0;
  virtual std::int32_t GetWidth() = 0;
  virtual std::int32_t GetHeight() = 0;
  // Shows the node's current value.
  virtual void LoadValue() = 0;
  // Repaints the window at once.
  virtual void Redraw() = 0;
  // Font and colours from the node's computed style.
  virtual void ApplyStyle() = 0;
  virtual ControlSize GetPreferredSize() = 0;
};

// The part of a control box that its form node sees: the node owns the box,
// the box owns the control.
class ControlBoxLink {
 public:
  virtual ~ControlBoxLink() = default;
  // Null until the box was first prepared.
  virtual NativeControl* GetControl() = 0;
};
