// The window the page is shown in: the main frame's client window. It owns
// the browser host (and with it the whole engine), shows the host's window
// view, scrolls the page with the keys, turns taps into link activation,
// runs the page loader's event pump (0x800F) and answers the loader's
// synchronous questions (0x8010): the certificate prompt and the content
// check itself, every other question through the main frame (0x8012).
// The current back/forward entry remembers each scroll.
#pragma once

#include <memory>

#include "platform/ui/ui_types.h"
#include "shell/frame/browser_host.h"

class CertificateQuery;
class ContentCheckQuery;
class WindowView;

// The loader's questions the view window passes on to the main frame.
constexpr UINT kMessageViewRequest = 0x8012;

// The text of the certificate prompt for a TLS verification result and
// the name and date flags.
WideString CertificatePromptText(std::int32_t error, bool hostMismatch, bool datesInvalid);

class BrowserViewWindow {
 public:
  static constexpr int kControlId = 300;

  // Builds the engine; the window comes with Create.
  BrowserViewWindow();
  ~BrowserViewWindow();
  BrowserViewWindow(const BrowserViewWindow&) = delete;
  BrowserViewWindow& operator=(const BrowserViewWindow&) = delete;

  // The window, a child of `parent` over `rect`; the view is attached to it
  // and the page loader addresses it from then on.
  HWND Create(HWND parent, const RECT& rect);
  HWND Window() const;

  BrowserHost& Host() { return m_host; }
  WindowView& View() { return *m_host.GetView(); }

  // The keys the main frame hands on (Enter and the arrows): the view
  // first; arrows it did not use scroll a line.
  LRESULT OnKeyDown(UINT key);
  // Repaints the whole page at the next paint.
  void InvalidateAll();

 private:
  class PageHost;

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Answer(LoaderQuery& query);
  void AnswerCertificate(CertificateQuery& query);
  void CheckContent(ContentCheckQuery& query);

  BrowserHost m_host;
  std::unique_ptr<PageHost> m_window;
};
