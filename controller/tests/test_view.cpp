/*
 * Stands in for the browser view: it logs drawing and scrolling requests as text instead of
 * carrying them out, and serves the loader through a hidden window. Loader events go on to the
 * controller, while questions are recorded and answered from the test's table. Tests fill that
 * table before loading and read the logs afterwards.
 */
#include "controller/tests/test_view.h"

#include <gtest/gtest.h>

#include "controller/browser_controller.h"
#include "loading/page_loader/loader_query.h"
#include "markup/dom/node.h"
#include "platform/sys/threads.h"

namespace {

// Kinds of query not listed here give an empty text.
std::string QuestionText(LoaderQuery& query) {
  if (auto* download = dynamic_cast<DownloadQuery*>(&query)) return download->mimeType;
  if (auto* redirect = dynamic_cast<RedirectQuery*>(&query)) return redirect->target;
  if (auto* connect = dynamic_cast<ConnectQuery*>(&query)) return connect->url;
  if (auto* content = dynamic_cast<ContentCheckQuery*>(&query)) return content->url;
  return "";
}

}  // namespace

// The host window is hidden: the tests run headless.
TestView::TestView(Document& document, ViewController& controller)
    : WindowView(document, controller),
      m_controller(dynamic_cast<BrowserController*>(&controller)),
      m_thread(GetCurrentThreadId()),
      m_window([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The window is the last member, so the controller and thread id are already set when its
        // first message arrives.
        return Handle(window, message, wParam, lParam);
      }, 0, nullptr, RECT{0, 0, 240, 200}) {
  EXPECT_NE(m_window.hwnd, nullptr);
}

LRESULT TestView::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMessageLoaderEvents:
      // The pointer is null if the view was given a controller of another class.
      return m_controller != nullptr ? m_controller->ProcessLoaderEvents() : 0;
    case kMessageLoaderQuery:
      // wParam carries the asker's own query; the answer is written into it before the handler
      // returns.
      Answer(*reinterpret_cast<LoaderQuery*>(wParam));
      return 0;
    case kMessageDocumentAttached:
      ++m_attachedNotices;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void TestView::Answer(LoaderQuery& query) {
  // InSendMessage is true only while handling a message sent from another thread, so it has to be
  // asked here.
  m_questions.push_back({query.code, QuestionText(query), InSendMessage() != FALSE, GetCurrentThreadId() == m_thread});
  auto answer = m_answers.find(query.code);
  if (answer != m_answers.end()) query.answer = answer->second;
}

void TestView::RestyleAll() { m_calls.push_back("restyle"); }

void TestView::BuildRenderTree(bool keepBoxes) { m_calls.push_back(keepBoxes ? "build 1" : "build 0"); }

void TestView::Relayout() { m_calls.push_back("relayout"); }

void TestView::Redraw() { m_calls.push_back("redraw"); }

void TestView::ScrollIntoView(Node* node, bool toTop) {
  // A null node is logged with an empty id.
  const std::string id = node != nullptr ? platform::ToUtf8(node->GetId()) : "";
  m_calls.push_back("into-view " + id + (toTop ? " 1" : " 0"));
}

void TestView::ScrollTo(ViewPoint point) {
  m_scroll = point;
  m_calls.push_back("scroll " + std::to_string(point.x) + "," + std::to_string(point.y));
}

void TestView::ScrollLines(int n) {
  // A line counts as 16 units and nothing is clamped: 3 lines add 48, and negative counts can go
  // below zero.
  m_scroll.y += n * 16;
  m_calls.push_back("lines " + std::to_string(n));
}

std::unique_ptr<WindowView> CreateTestView(Document& document, ViewController& controller) {
  return std::make_unique<TestView>(document, controller);
}
