// The document view the controller tests give their controller: a hidden
// host window of its own that runs the loader's private messages like the
// browser view window does, a record of what the controller asked of the
// view, and answers to the loader's questions from a table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/windows.h"
#include "render/window_view.h"
#include "testing/test_window.h"

class BrowserController;
class Document;
class LoaderQuery;

// One question the loader asked through the host window.
struct AskedQuestion {
  std::int32_t code;
  std::string text;     // URL, target or MIME type by code
  bool sentFromOtherThread;  // the asking thread waited for the UI thread
  bool answeredOnUiThread;
};

// The controller tests give their controllers this view instead of the real one.
std::unique_ptr<WindowView> CreateTestView(Document& document, ViewController& controller);

class TestView : public WindowView {
 public:
  // The view draws nothing; it runs the loader's messages for the controller.
  TestView(Document& document, ViewController& controller);
  HWND GetHostWindow() override { return m_window.hwnd; }
  void RestyleAll() override;
  void BuildRenderTree(bool keepBoxes) override;
  void Relayout() override;
  void Redraw() override;
  void ScrollIntoView(Node* node, bool toTop) override;
  void ScrollTo(ViewPoint point) override;
  ViewPoint GetScrollPosition() override { return m_scroll; }
  std::int32_t GetContentHeight() override { return 1000; }
  std::int32_t GetViewHeight() override { return 200; }
  void ScrollLines(int n) override;
  GraphicsFactory* GetGraphicsFactory() override { return nullptr; }
  void CreateFont(ComputedStyle&) override {}
  std::unique_ptr<AnimatedImageLink> CreateAnimatedImage() override { return nullptr; }

  // The view calls, in order: "restyle", "build 0|1", "relayout", "redraw",
  // "scroll x,y", "into-view <node id> 0|1", "lines n".
  std::vector<std::string> m_calls;
  // The answer written for a question code (codes not listed keep their preset).
  std::map<std::int32_t, std::uint8_t> m_answers;
  std::vector<AskedQuestion> m_questions;
  int m_attachedNotices = 0;

 private:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Answer(LoaderQuery& query);

  BrowserController* m_controller;
  DWORD m_thread = 0;
  ViewPoint m_scroll;
  // Last, so that it goes first: its messages still reach a whole view.
  ui_test::TestWindow m_window;
};
