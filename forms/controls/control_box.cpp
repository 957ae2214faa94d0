/*
 * Connects form nodes in the layout to native controls. The maker picks a box class by the node's
 * type, and the box creates its control in Prepare, not in its constructor, so the other methods
 * have to cope with a null control. Layout and ComputeBoxModel pass size and style on, while
 * PlaceWindow decides between moving and hiding through the virtual PaintAt and HideWindows. The
 * file input overrides these steps because it drives two controls, the second of which the base
 * class knows nothing about.
 */
#include "forms/controls/control_box.h"

#include "forms/controls/button_control.h"
#include "forms/controls/do_control.h"
#include "forms/controls/input_control.h"
#include "forms/controls/select_control_box.h"
#include "forms/controls/text_area_control.h"
#include "forms/nodes/do_node.h"
#include "forms/nodes/input_node.h"
#include "forms/nodes/select_node.h"
#include "forms/nodes/text_area_node.h"
#include "markup/document/document.h"
#include "markup/dom/focus_manager.h"
#include "render/document_view.h"

ControlBox::ControlBox(DocumentView& view, FormControlNode& node)
    : ReplacedBox(view, node),
      m_controlNode(node),
      m_focusManager(node.GetDocument() != nullptr ? node.GetDocument()->GetFocusManager() : nullptr),
      m_view(&view) {
  view.AddPlacedWindow(this);
}

ControlBox::~ControlBox() {
  m_view->RemovePlacedWindow(this);
  // The focus order must not keep a control that is about to go.
  Bind(&m_controlNode, nullptr);
}

void ControlBox::Bind(FocusEntry* key, FocusItem* item) {
  if (m_focusManager == nullptr) return;
  if (item != nullptr) {
    m_focusManager->Add(key, item);
    return;
  }
  // Another box of the same node may have bound its own control to this key since. Only an entry
  // that still points to this box's control is cleared, so an old box going away cannot unbind its
  // successor.
  FocusItem* bound = m_focusManager->Find(key);
  if (bound != nullptr && bound == m_control.get()) m_focusManager->Add(key, nullptr);
}

void ControlBox::ResetOnce() {
  if (m_controlNode.TakeFirstControl()) m_controlNode.Reset();
}

// PlaceWindow compares this count with the view's current one; a box that a later layout skipped
// keeps an old count and is hidden.
void ControlBox::MarkPrepared() { m_preparedIn = m_view->GetLayoutCount(); }

void ControlBox::Prepare(FloatContext& floats) {
  MarkPrepared();
  // Creation happens once, but a CreateControl that returned null is tried again at the next
  // preparation.
  if (m_control == nullptr) {
    m_control = CreateControl();
    if (m_control != nullptr) {
      Bind(&m_controlNode, m_control.get());
      // Has to run before LoadValue below, so that the control's first load already sees the
      // initial value.
      ResetOnce();
    }
  }
  if (m_control != nullptr) {
    m_control->LoadValue();
    const ControlSize size = m_control->GetPreferredSize();
    m_content = RECT{0, 0, size.width, size.height};
  }
  InlineBox::Prepare(floats);
}

void ControlBox::Layout(FloatContext& floats) {
  ReplacedBox::Layout(floats);
  if (m_control == nullptr) return;
  // Takes the size from m_content, not from the preferred size again, so whatever
  // ReplacedBox::Layout left there is what the window gets.
  m_control->Resize(m_content.right - m_content.left, m_content.bottom - m_content.top);
  m_control->ApplyStyle();
}

void ControlBox::ComputeBoxModel(const FloatContext& floats) {
  ReplacedBox::ComputeBoxModel(floats);
  if (m_control != nullptr) m_control->ApplyStyle();
}

POINT ControlBox::HostOrigin() const {
  const RECT& visible = m_view->GetVisibleRect();
  return POINT{visible.left, visible.top};
}

void ControlBox::PaintAt(const RECT& rect) {
  if (m_control == nullptr) return;
  const POINT origin = HostOrigin();
  // A box at page position (10, 500) in a view scrolled to (0, 450) puts its window at (10, 50) in
  // the host.
  m_control->Move(rect.left - origin.x, rect.top - origin.y);
}

void ControlBox::Paint() {
  PlaceWindow();
  InlineBox::Paint();
}

void ControlBox::PlaceWindow() {
  if (m_control == nullptr) return;
  // All three must hold before the placed rectangle is asked for: prepared by the current layout,
  // attached to a containing block, and not hidden by style.
  if (m_preparedIn == m_view->GetLayoutCount() && m_containingBlock != nullptr && !IsHidden()) {
    const RECT placed = GetPlacedRect();
    if (m_view->IsVisible(FocusRect{placed.left, placed.top, placed.right, placed.bottom})) {
      PaintAt(placed);
      // Cleared on every placement, so that the next time the box leaves the view its windows are
      // hidden again.
      m_windowsHidden = false;
      return;
    }
  }
  // A page of many thousand fields paints and places every one of them:
  // those out of view, hidden already, cost nothing.
  if (m_windowsHidden) return;
  HideWindows();
  m_windowsHidden = true;
}

// Relies on PlaceWindow having ruled out a null control.
void ControlBox::HideWindows() { m_control->Hide(); }

namespace {

// The control of the node with its window; null when the node is not of
// the class the control shows.
template <typename Control, typename ControlNode>
std::unique_ptr<NativeControl> MakeControl(DocumentView& view, FormControlNode& node) {
  auto* typed = dynamic_cast<ControlNode*>(&node);
  if (typed == nullptr) return nullptr;
  auto control = std::make_unique<Control>(view, *typed);
  // The window is created before the control is handed back, so binding, loading and measuring in
  // Prepare come after it.
  control->CreateWindow();
  return control;
}

}  // namespace

std::unique_ptr<NativeControl> InputControlBox::CreateControl() {
  return MakeControl<InputControl, InputNode>(*m_view, m_controlNode);
}

std::unique_ptr<NativeControl> TextAreaControlBox::CreateControl() {
  return MakeControl<TextAreaControl, TextAreaNode>(*m_view, m_controlNode);
}

std::unique_ptr<NativeControl> DoControlBox::CreateControl() {
  return MakeControl<DoControl, DoNode>(*m_view, m_controlNode);
}

// The button must be unbound here: it is destroyed before the base destructor runs, and Bind there
// only recognises m_control. As in Bind, an entry that another box has taken over is left alone.
FileInputControlBox::~FileInputControlBox() {
  auto* file = dynamic_cast<FileInputNode*>(&m_controlNode);
  if (m_focusManager != nullptr && file != nullptr && m_browseButton != nullptr &&
      m_focusManager->Find(&file->GetBrowseEntry()) == m_browseButton.get()) {
    m_focusManager->Add(&file->GetBrowseEntry(), nullptr);
  }
}

void FileInputControlBox::Prepare(FloatContext& floats) {
  // ControlBox::Prepare is not called from here, so the mark has to be set separately; without it
  // PlaceWindow would treat the box as left out of the layout.
  MarkPrepared();
  auto* file = dynamic_cast<FileInputNode*>(&m_controlNode);
  if (file == nullptr) return InlineBox::Prepare(floats);
  if (m_control == nullptr) {
    m_control = std::make_unique<InputControl>(*m_view, *file);
    m_control->CreateWindow();
    Bind(file, m_control.get());
    // The button keeps a reference to the edit, so the edit is created first. It also goes last:
    // m_control belongs to the base class and outlives this class's members.
    m_browseButton = std::make_unique<ButtonControl>(*m_view, *file, *m_control);
    m_browseButton->CreateWindow();
    Bind(&file->GetBrowseEntry(), m_browseButton.get());
    ResetOnce();
  }
  m_control->LoadValue();
  m_browseButton->LoadValue();
  const ControlSize edit = m_control->GetPreferredSize();
  const ControlSize button = m_browseButton->GetPreferredSize();
  // Both windows get their size here because this class's Layout only applies styles. PaintAt
  // later reads the edit's width to place the button.
  m_control->Resize(edit.width, edit.height);
  m_browseButton->Resize(button.width, button.height);
  // Side by side: an edit of 120 by 20 and a button of 60 by 24 make a box of 180 by 24.
  m_content = RECT{0, 0, edit.width + button.width, std::max(edit.height, button.height)};
  InlineBox::Prepare(floats);
}

void FileInputControlBox::Layout(FloatContext& floats) {
  ReplacedBox::Layout(floats);
  if (m_control == nullptr) return;
  m_control->ApplyStyle();
  m_browseButton->ApplyStyle();
}

void FileInputControlBox::ComputeBoxModel(const FloatContext& floats) {
  ReplacedBox::ComputeBoxModel(floats);
  if (m_control == nullptr) return;
  m_control->ApplyStyle();
  m_browseButton->ApplyStyle();
}

void FileInputControlBox::HideWindows() {
  ControlBox::HideWindows();
  // Needs no null check: Prepare creates both controls together, and PlaceWindow returns early
  // without the first.
  m_browseButton->Hide();
}

void FileInputControlBox::PaintAt(const RECT& rect) {
  if (m_control == nullptr) return;
  const POINT origin = HostOrigin();
  m_control->Move(rect.left - origin.x, rect.top - origin.y);
  // With the edit at host x 20 and 120 wide, the button starts at 140, with the same top.
  m_browseButton->Move(rect.left - origin.x + m_control->GetWidth(), rect.top - origin.y);
}

namespace {

class FormControlBoxMaker : public ControlBoxMaker {
 public:
  std::unique_ptr<RenderBox> CreateControlBox(DocumentView& view, Node& node) override {
    // File inputs must be tested before plain inputs: the first matching cast wins, and an
    // InputControlBox would show no Browse button. Nodes that match none of the casts yield null.
    if (auto* file = dynamic_cast<FileInputNode*>(&node)) return std::make_unique<FileInputControlBox>(view, *file);
    if (auto* input = dynamic_cast<InputNode*>(&node)) return std::make_unique<InputControlBox>(view, *input);
    if (auto* textArea = dynamic_cast<TextAreaNode*>(&node)) return std::make_unique<TextAreaControlBox>(view, *textArea);
    if (auto* select = dynamic_cast<SelectNode*>(&node)) return std::make_unique<SelectControlBox>(view, *select);
    if (auto* doNode = dynamic_cast<DoNode*>(&node)) return std::make_unique<DoControlBox>(view, *doNode);
    return nullptr;
  }
};

}  // namespace

ControlBoxMaker& GetControlBoxMaker() {
  // One shared instance, built on the first call; it holds no state, so callers cannot affect each
  // other through it.
  static FormControlBoxMaker maker;
  return maker;
}
