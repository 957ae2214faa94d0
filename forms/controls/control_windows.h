// The window classes of the controls: edit fields and text areas that keep
// their node's value in step with every change, push buttons that act on
// Enter, Space or a tap, and the owner-drawn check boxes and radio buttons
// that show their item's state. Keys that leave a control are posted to the
// host window, whose view moves the page focus.
#pragma once

#include <functional>

#include "forms/controls/control_window.h"

class CheckableItem;
class TextControlNode;

// While an edit has the keyboard focus it takes the Back key over from the
// main frame's soft-key bar, so that Back deletes a character instead of
// leaving the page; the bar's former setting comes back when the focus
// leaves (or the edit goes while it has the focus).
class EditWindow : public ControlWindow {
 public:
  EditWindow(NativeControlBase& control, TextControlNode& node) : ControlWindow(control), m_node(node) {}
  ~EditWindow() override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnKeyDown(WPARAM key);
  // Hands the window's text and selection to the node, whose mask may
  // change them, and shows what the node took.
  void SynchroniseText();
  void OverrideBackKey();
  void RestoreBackKey();

  TextControlNode& m_node;
  // The bar whose Back key this edit took over, and the bar's answer then.
  HWND m_backKeyBar = nullptr;
  WORD m_backKeyState = 0;
};

class PushButtonWindow : public ControlWindow {
 public:
  // `onPush` may end the page (a submission, a do task): the window is not
  // touched after calling it.
  PushButtonWindow(NativeControlBase& control, std::function<void()> onPush)
      : ControlWindow(control), m_onPush(std::move(onPush)) {}

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::function<void()> m_onPush;
};

class CheckWindow : public ControlWindow {
 public:
  CheckWindow(NativeControlBase& control, CheckableItem& item, bool radio)
      : ControlWindow(control), m_item(item), m_radio(radio) {}

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(const struct DRAWITEMSTRUCT& item) const;

  CheckableItem& m_item;
  bool m_radio;
};
