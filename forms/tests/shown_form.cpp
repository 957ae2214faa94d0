/*
 * Loads markup into a document, lays it out and paints it in a host window, so that a test can
 * reach the page by element id and drive it with messages. The lookups form a chain from node to
 * box to control to window handle, and a null at one step passes through the later ones. Showing
 * and focusing drain the message queue before they return. Typing and key presses are sent
 * directly without draining it, so effects that arrive as posted messages need a Pump call.
 */
#include "forms/tests/shown_form.h"

#include "base/text/text_conversion.h"
#include "forms/controls/control_box.h"
#include "forms/controls/native_control_base.h"
#include "forms/nodes/form_control_node.h"
#include "forms/nodes/form_node_factory.h"
#include "markup/document/variables.h"
#include "markup/dom/node_tree.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/windows.h"
#include "render/box_factory.h"
#include "render/render_box.h"

namespace {

// As an important rule of the user style sheet, this wins over the font families a page sets.
const char16_t kTestFace[] = u"* { font-family: \"Marlix Test\" !important }";

// Sends a notification of a child back to it, with the reflected message.
bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND child = nullptr;
  // Menu and accelerator commands carry zero here, so they are not reflected.
  if (message == WM_COMMAND) child = reinterpret_cast<HWND>(lParam);
  // For an owner-drawn menu this field holds a menu handle, which the IsWindow test turns away.
  if (message == WM_DRAWITEM) child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) child = reinterpret_cast<HWND>(lParam);
  if (child == nullptr || !IsWindow(child)) return false;
  // A list's selection change comes back as itself, once the list is done.
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    PostMessageW(child, WM_COMMAND, wParam, lParam);
    result = 0;
    return true;
  }
  // Sent, not posted, because the child's answer, such as a brush for a color message, must become
  // the result.
  result = SendMessageW(child, message + OCM__BASE, wParam, lParam);
  return true;
}

}  // namespace

ShownForm::ShownForm(const std::string& markup, int width, int height) {
  BoxFactory::Instance().SetControlBoxMaker(&GetControlBoxMaker());
  document.SetFormNodeFactory(&GetFormNodeFactory());
  document.Clear();
  view = CreateWindowView(document, controller);
  document.SetView(view.get());
  document.SetUrl("http://example.test/form");
  // The window takes a reference to the view, so the view is created first and destroyed after it.
  window = std::make_unique<PageWindow>(*view, RECT{0, 0, width, height});
  window->SetMessageHook(Reflect);
  view->SetUserStyleSheet(kTestFace);
  document.Load(ParseMarkupText(markup));
  document.BuildNodeTree("");
  Show(false);
}

ShownForm::~ShownForm() {
  document.Clear();
  window.reset();
  view.reset();
  document.SetView(nullptr);
  BoxFactory::Instance().SetControlBoxMaker(nullptr);
}

void ShownForm::Show(bool keepBoxes) {
  view->BuildRenderTree(keepBoxes);
  view->Relayout();
  view->Redraw();
  window->PaintNow();
  Pump();
}

Node* ShownForm::Find(const char* id) {
  NodeTree* tree = document.GetNodeTree();
  return tree != nullptr ? tree->FindById(platform::ToWide(id)) : nullptr;
}

RenderBox* ShownForm::BoxOf(const char* id) {
  Node* node = Find(id);
  return node != nullptr ? dynamic_cast<RenderBox*>(node->GetBox()) : nullptr;
}

NativeControlBase* ShownForm::ControlOf(const char* id) {
  RenderBox* box = BoxOf(id);
  return box != nullptr ? dynamic_cast<NativeControlBase*>(box->GetControl()) : nullptr;
}

HWND ShownForm::WindowOf(const char* id) {
  NativeControlBase* control = ControlOf(id);
  return control != nullptr ? control->GetWindowHandle() : nullptr;
}

std::string ShownForm::Variable(const char* name) {
  const VariableValue* value = document.GetVariables().Find(platform::ToWide(name));
  // The marker keeps a missing variable apart from one set to an empty text.
  return value != nullptr ? platform::ToUtf8(value->Value()) : "<unset>";
}

std::string ShownForm::Value(const char* id) {
  auto* control = dynamic_cast<FormControlNode*>(Find(id));
  return control != nullptr ? platform::ToUtf8(control->GetCurrentValue()) : "<none>";
}

std::string ShownForm::Text(HWND window) { return platform::ToUtf8(ReadWindowText(window)); }

void ShownForm::Type(HWND target, const std::string& text) {
  // Each UTF-16 unit goes out as its own message, so a character beyond the 16-bit range arrives
  // as two.
  for (char16_t c : platform::ToWide(text)) SendMessageW(target, WM_CHAR, c, 1);
}

void ShownForm::Key(HWND target, UINT key) {
  // Sent straight to the window, the key skips TranslateMessage and so yields no WM_CHAR; Type
  // covers characters.
  SendMessageW(target, WM_KEYDOWN, key, 1);
  SendMessageW(target, WM_KEYUP, key, 0xC0000001);
}

void ShownForm::FocusOn(const char* id) {
  view->SetFocusItem(dynamic_cast<FormControlNode*>(Find(id)));
  Pump();
}

void ShownForm::Pump() {
  MSG msg;
  // The null window takes messages for every window of this thread, including those posted while
  // dispatching; PeekMessageW does not wait, so an empty queue ends the loop.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
