// The render boxes of form controls: replaced boxes of the control's size
// that own its native control. The first preparation creates the control,
// binds it to the node's place in the focus order and, the first time the
// node gets a control, resets the node (so the node's variable holds the
// initial value); every preparation reloads the value and sizes the box.
// After every layout and paint the view has the window moved to the box's
// place in the host window, or hidden while the box is out of view or was
// left out of the layout.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/controls/native_control.h"
#include "render/box_factory.h"
#include "render/placed_window.h"
#include "render/replaced_box.h"

class FocusEntry;
class FocusManager;
class FormControlNode;

class ControlBox : public ReplacedBox, public ControlBoxLink, public PlacedWindow {
 public:
  ControlBox(DocumentView& view, FormControlNode& node);
  // Unbinds the control from the focus order before it goes.
  ~ControlBox() override;

  BoxKind Kind() const override { return BoxKind::kControl; }
  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void ComputeBoxModel(const FloatContext& floats) override;
  // Places the windows as PlaceWindow does: a box out of view shows none.
  void Paint() override;
  // Moves the window to the rectangle, from page into host coordinates.
  void PaintAt(const RECT& rect) override;
  void PlaceWindow() override;
  NativeControl* GetControl() override { return m_control.get(); }

 protected:
  virtual std::unique_ptr<NativeControl> CreateControl() = 0;
  // Binds the item to the key, or with null unbinds whatever this box bound.
  void Bind(FocusEntry* key, FocusItem* item);
  // The top-left of the host window on the page.
  POINT HostOrigin() const;
  // Hides the box's windows.
  virtual void HideWindows();
  // A box's first control: the node takes its initial value, unless an
  // earlier box of the node already gave it one (the user's text stays).
  void ResetOnce();
  // The box was prepared by the view's layout of this count.
  void MarkPrepared();

  FormControlNode& m_controlNode;
  std::unique_ptr<NativeControl> m_control;
  FocusManager* m_focusManager;
  // The view the control's window is placed in, which this box leaves as
  // it goes, even after the view was taken from the document.
  DocumentView* m_view;

 private:
  std::uint32_t m_preparedIn = 0;
  bool m_windowsHidden = false;  // by this box, and not shown since
};

class InputControlBox : public ControlBox {
 public:
  using ControlBox::ControlBox;

 protected:
  std::unique_ptr<NativeControl> CreateControl() override;
};

class TextAreaControlBox : public ControlBox {
 public:
  using ControlBox::ControlBox;

 protected:
  std::unique_ptr<NativeControl> CreateControl() override;
};

// A wml:do: its soft-key button.
class DoControlBox : public ControlBox {
 public:
  using ControlBox::ControlBox;

 protected:
  std::unique_ptr<NativeControl> CreateControl() override;
};

// A file input: its edit and, right of it, its Browse button, each with a
// key of its own in the focus order.
class FileInputControlBox : public ControlBox {
 public:
  using ControlBox::ControlBox;
  ~FileInputControlBox() override;

  void Prepare(FloatContext& floats) override;
  void Layout(FloatContext& floats) override;
  void ComputeBoxModel(const FloatContext& floats) override;
  void PaintAt(const RECT& rect) override;
  NativeControl* GetBrowseButton() const { return m_browseButton.get(); }

 protected:
  std::unique_ptr<NativeControl> CreateControl() override { return nullptr; }
  void HideWindows() override;

 private:
  std::unique_ptr<NativeControl> m_browseButton;
};

// The maker the controller hands the box factory: a box for every input,
// textarea, select and wml:do.
ControlBoxMaker& GetControlBoxMaker();
