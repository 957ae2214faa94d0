// What every native control does alike: focus hand-over with the host
// window, the edit commands of text fields, placing and sizing its window,
// and the style of the node applied to the window. A control without a
// window (a hidden input) does nothing and answers 0, false or empty.
#pragma once

#include <memory>

#include "forms/controls/control_window.h"
#include "forms/controls/native_control.h"
#include "platform/sys/wide_string.h"

class DocumentView;
class FocusEntry;
class FormControlNode;

// Push buttons (submit, reset, button, image, Browse, do): child, clip
// siblings, tab stop.
constexpr DWORD kPushButtonStyle = 0x44010000;
// What a push button adds around its label: submit, reset, button and Browse.
constexpr ControlSize kPushButtonPadding{24, 4};

class NativeControlBase : public NativeControl {
 public:
  NativeControlBase(DocumentView& view, FormControlNode& node) : m_view(view), m_node(node) {}

  // FocusItem.
  bool Execute(int command) override;
  bool IsCommandDisabled(int command) override;
  void Focus() override;
  void Blur(bool repaint) override;
  void ShowFocus() override;
  bool IsFocusable() override;
  bool HasWindow() override { return true; }
  // The page rectangle of the window: the box's place, the window's size.
  FocusRect GetRect() override;

  // NativeControl.
  void Resize(std::int32_t width, std::int32_t height) override;
  void Move(std::int32_t x, std::int32_t y) override;
  void Hide() override;
  std::int32_t GetWidth() override;
  std::int32_t GetHeight() override;
  void Redraw() override;
  void ApplyStyle() override;

  // The window took the keyboard focus by itself (a tap): the control
  // becomes the view's focused item.
  virtual void TakeFocus();

  HWND GetWindowHandle() const { return m_window != nullptr ? m_window->Handle() : nullptr; }
  FormControlNode& GetNode() const { return m_node; }
  DocumentView& GetView() const { return m_view; }
  HWND GetHostWindow() const;

 protected:
  // The key of the focus order this control is bound to.
  virtual FocusEntry* GetFocusKey() const;
  // How far right of the node's box the window stands.
  virtual std::int32_t OffsetInBox() { return 0; }
  // Whether the edit commands apply: text inputs and text areas.
  virtual bool IsTextControl() const { return false; }
  // The node's style, or the nearest ancestor's; null before styling.
  const ComputedStyle* Style() const;
  // The window's text; empty without a window.
  WideString WindowText() const;
  // Width and height of the text in the node's font.
  SIZE Measure(WideStringView text) const;
  // Creates `window` as a push button showing `label` with the push-button
  // style and `extraStyle`, makes it this control's window and styles it.
  // False when the window could not be made.
  bool CreateButtonWindow(std::unique_ptr<ControlWindow> window, const WideString& label, DWORD extraStyle);
  // The extent of the window's text plus the padding; 0 x 0 without a window.
  ControlSize LabelSize(ControlSize padding) const;
  // Sets the window's size and leaves its place.
  void SizeWindow(ControlSize size);

  DocumentView& m_view;
  FormControlNode& m_node;
  std::unique_ptr<ControlWindow> m_window;
  std::int32_t m_x = 0;
  std::int32_t m_y = 0;
};
