// The real window view of the render subsystem for a controller under test,
// shown in a PageWindow that runs the page loader's private messages for
// the controller as the browser view window does.
#pragma once

#include <memory>

#include "controller/browser_controller.h"
#include "loading/page_loader/loader_query.h"
#include "render/page_window.h"
#include "render/window_view.h"

class HostedView : public WindowView {
 public:
  HostedView(Document& document, ViewController& controller)
      : WindowView(document, controller), m_controller(dynamic_cast<BrowserController*>(&controller)) {
    m_window = std::make_unique<PageWindow>(*this, RECT{0, 0, 240, 320});
    m_window->SetMessageHook([this](UINT message, WPARAM, LPARAM, LRESULT& result) {
      if (message == kMessageLoaderEvents && m_controller != nullptr) {
        result = m_controller->ProcessLoaderEvents();
        return true;
      }
      // Questions keep the answers the loader preset.
      return message == kMessageLoaderQuery || message == kMessageDocumentAttached;
    });
  }
  ~HostedView() override { m_window.reset(); }

  PageWindow& Window() { return *m_window; }

 private:
  BrowserController* m_controller;
  std::unique_ptr<PageWindow> m_window;
};

inline std::unique_ptr<WindowView> CreateHostedView(Document& document, ViewController& controller) {
  return std::make_unique<HostedView>(document, controller);
}
