// The window the page is shown in: the main frame's client window, a child
// dialog made from the empty dialog 10101. It owns the browser host (and
// with it the whole engine) and hosts the host's window view: it copies the
// view's back buffer to the screen, scrolls the page with its scroll bars
// and the keys, turns taps and drags into link activation and selection,
// runs the page loader's event pump (0x800F) and answers the loader's
// synchronous questions (0x8010): the certificate prompt and the content
// check itself, every other question through the main frame (0x8012).
//
// It parents the page's native controls, which scroll with the page:
// - their notifications come back to them as the message number plus
//   OCM__BASE (0x2000): WM_COMMAND as OCM_COMMAND, WM_NOTIFY as OCM_NOTIFY,
//   WM_CTLCOLOR* as OCM_CTLCOLOR*, the owner-drawing and key-to-item
//   messages, and WM_HSCROLL / WM_VSCROLL sent by a control (lParam names
//   it; without one they scroll the page). A selection change (WM_COMMAND
//   with notification code 1) is instead posted back to the control as a
//   plain WM_COMMAND with the same parameters.
// - WM_NEXTDLGCTL moves the keyboard focus among them (the dialog
//   default), except that a request for the next or previous control
//   (wParam 0) right after an arrow key that the page did not use becomes
//   a Down (low word of lParam 0) or Up key for the page.
// - kMessageShowRect (0x8068, render/show_rect_message.h) brings a page
//   rectangle into view.
// The current back/forward entry remembers each scroll.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"
#include "render/view_host.h"
#include "shell/frame/browser_host.h"
#include "shell/frame/page_scroller.h"

class CertificateQuery;
class ContentCheckQuery;
class WindowView;

// The loader's questions the view window passes on to the main frame.
constexpr UINT kMessageViewRequest = 0x8012;

// The text of the certificate prompt for a TLS verification result and
// the name and date flags.
WideString CertificatePromptText(std::int32_t error, bool hostMismatch, bool datesInvalid);

class BrowserViewWindow : public ViewHost {
 public:
  static constexpr int kControlId = 300;
  static constexpr int kDialogId = 10101;
  // Bounds the recursion of page-size and view-size changes while scroll
  // bars come and go.
  static constexpr int kResizeBudget = 2;
  static constexpr std::int32_t kLineStep = 20;

  // Builds the engine; the window comes with Create.
  BrowserViewWindow();
  ~BrowserViewWindow() override;
  BrowserViewWindow(const BrowserViewWindow&) = delete;
  BrowserViewWindow& operator=(const BrowserViewWindow&) = delete;

  // The window, a child of `parent` over `rect`; the view is attached to it
  // and the page loader addresses it from then on. Null on failure.
  HWND Create(HWND parent, const RECT& rect);
  HWND Window() const { return m_window; }

  BrowserHost& Host() { return m_host; }
  WindowView& View() { return *m_host.GetView(); }

  // The keys the window gets and the main frame hands on (Enter and the
  // arrows): the view first; Page Up and Down, Home and End scroll; an
  // arrow the view did not use scrolls a line and is offered to the view
  // again (an item may have come into view). Answers whether it was used.
  LRESULT OnKeyDown(UINT key, UINT flags = 0);
  // A scroll request (SB_LINEUP ... SB_THUMBPOSITION) on SB_HORZ or
  // SB_VERT; the current back/forward entry remembers the new offset.
  void DoScroll(int bar, int code);

  // Whether the last arrow key was left to scrolling.
  bool ArrowNotConsumed() const { return m_arrowNotConsumed; }
  // The offset the back buffer was last painted at; (-1, -1) repaints.
  POINT LastPaintedOffset() const { return m_lastPainted; }
  int ResizeBudget() const { return m_resizeBudget; }
  const PageScroller& Scroller() const { return m_scroller; }

  // ViewHost.
  HWND GetWindow() override { return m_window; }
  void SetPageSize(std::int32_t width, std::int32_t height) override;
  void InvalidateAll() override;
  void InvalidatePageRect(const RECT& pageRect) override;
  POINT GetScrollOffset() override { return m_scroller.Offset(); }
  void SetScrollOffset(POINT offset, bool redraw) override;
  void ScrollLines(int n) override;
  SIZE GetClientSize() override;
  void DetachView() override { m_view = nullptr; }

 private:
  static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool OnCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnInitDialog();
  void OnSize(LPARAM lParam);
  void OnPaint();
  void DoPaint(HDC dc);
  bool OnNextDialogControl(WPARAM wParam, LPARAM lParam);
  void ShowPageRect(const RECT& pageRect);
  void ResizeBackBuffer();
  void RememberScroll();
  POINT PagePoint(LPARAM lParam) const;

  void Answer(LoaderQuery& query);
  void AnswerCertificate(CertificateQuery& query);
  void CheckContent(ContentCheckQuery& query);

  BrowserHost m_host;
  // Null once the view has gone before the window.
  WindowView* m_view;
  HWND m_window = nullptr;
  PageScroller m_scroller;
  POINT m_lastPainted{-1, -1};
  SIZE m_lastWindowSize{0, 0};
  int m_resizeBudget = kResizeBudget;
  bool m_arrowNotConsumed = true;
};
