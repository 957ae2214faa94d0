// A box that shows a window of its own over the page (a native control).
// Painting skips the boxes outside the part in view, so the view itself
// keeps every such window where its box is: after each layout and each
// paint the window is moved to its box, or hidden while the box is out of
// view or had no part in the last layout.
#pragma once

class PlacedWindow {
 public:
  virtual void PlaceWindow() = 0;

 protected:
  ~PlacedWindow() = default;
};
