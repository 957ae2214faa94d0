// The list box windows of a select: they keep the spinner beside the list,
// post Up and Down to the host (the page focus moves, the row stays) and
// hand the user's choice to the select node when the host sends the list's
// selection change back to it.
#pragma once

#include "forms/controls/control_window.h"

class SelectNode;

class SelectListWindow : public ControlWindow {
 public:
  SelectListWindow(NativeControlBase& control, SelectNode& node) : ControlWindow(control), m_node(node) {}
  // Destroys the spinner; the list box goes with the base.
  ~SelectListWindow() override;

  // Takes the spinner (a child of the host with the list as its buddy) and
  // places it beside the list.
  void SetSpinner(HWND spinner);
  HWND Spinner() const { return m_spinner; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The list's selection changed; may end the page (an onpick task), so the
  // window is not touched after it.
  virtual void OnSelChange() = 0;

  SelectNode& m_node;

 private:
  // Moves the spinner, in host coordinates, to the list's right edge with
  // the list's top and height, keeping its width; it is shown while the
  // list is.
  void PlaceSpinner() const;

  HWND m_spinner = nullptr;
};

// A single selection: the current row is the chosen option.
class WMLSingleSelectBox : public SelectListWindow {
 public:
  using SelectListWindow::SelectListWindow;

 protected:
  // A group label row is ignored; an option row becomes the node's choice.
  void OnSelChange() override;
};

// A multiple selection: the node follows the rows the list shows selected.
class MultiSelectBox : public SelectListWindow {
 public:
  using SelectListWindow::SelectListWindow;

 protected:
  void OnSelChange() override;
};
