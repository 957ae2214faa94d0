// A form page shown the way the browser shows it: the forms factory makes
// the nodes, the control boxes make native windows in a real host window of
// the headless screen, and the test face makes every measure exact. The
// owner records submissions; the host window hands the notifications of
// its controls back to them, as the browser's view window does.
#pragma once

#include <memory>
#include <string>

#include "forms/tests/form_fixture.h"
#include "render/page_window.h"
#include "render/view_controller.h"
#include "render/window_view.h"

class NativeControlBase;
class RenderBox;

class RecordingController : public RecordingOwner, public ViewController {
 public:
  void ActivateElement(Node* element, int flag) override { RecordingOwner::ActivateElement(element, flag); }
  void GetEntryScroll(std::int32_t& x, std::int32_t& y) override { x = y = 0; }
  void OpenLink(const WideString&) override {}
};

class ShownForm {
 public:
  explicit ShownForm(const std::string& markup, int width = 240, int height = 320);
  ~ShownForm();

  void Show(bool keepBoxes = false);
  Node* Find(const char* id);
  RenderBox* BoxOf(const char* id);
  NativeControlBase* ControlOf(const char* id);
  // The window of the node's control; null when there is none.
  HWND WindowOf(const char* id);
  std::string Variable(const char* name);
  // The current value of the control node with that id.
  std::string Value(const char* id);
  std::string Text(HWND window);
  // Sends the characters to the window as typed keys.
  void Type(HWND window, const std::string& text);
  void Key(HWND window, UINT key);
  // Puts the page focus on the control of the node with that id and lets
  // the host window hand its window the keyboard focus.
  void FocusOn(const char* id);
  void Pump();

  RecordingController controller;
  Document document{&controller};
  std::unique_ptr<WindowView> view;
  std::unique_ptr<PageWindow> window;
};
