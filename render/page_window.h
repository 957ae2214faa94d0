// A plain window that hosts a window view: it shows the view's back
// buffer, scrolls without scroll bars, passes keys and pointer input to
// the view and brings the rectangles of focused items into view. Tests and
// tools show pages in it; the shell has a view window of its own.
#pragma once

#include <functional>

#include "platform/ui/ui_types.h"
#include "render/view_host.h"

class WindowView;

class PageWindow : public ViewHost {
 public:
  // Messages the window does not handle itself go to the hook first
  // (answer true and set the result to take one).
  using MessageHook = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

  // Creates the window (a child of `parent` when given) and attaches the view.
  PageWindow(WindowView& view, const RECT& rect, HWND parent = nullptr, DWORD style = WS_VISIBLE);
  ~PageWindow() override;
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  void SetMessageHook(MessageHook hook) { m_hook = std::move(hook); }
  // The key handling of the view window: the view first; arrows it did not
  // use scroll a line and ask it again.
  LRESULT OnKeyDown(UINT key);
  // Repaints the window now.
  void PaintNow();

  // ViewHost.
  HWND GetWindow() override { return m_window; }
  void SetPageSize(std::int32_t width, std::int32_t height) override;
  void InvalidateAll() override;
  void InvalidatePageRect(const RECT& pageRect) override;
  POINT GetScrollOffset() override { return m_offset; }
  void SetScrollOffset(POINT offset, bool redraw) override;
  void ScrollLines(int n) override;
  SIZE GetClientSize() override;
  void DetachView() override { m_view = nullptr; }

  static constexpr std::int32_t kLineStep = 20;

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void ShowRect(const RECT& pageRect);
  POINT PagePoint(LPARAM lParam) const;

  // Null once the view has gone before the window.
  WindowView* m_view;
  HWND m_window = nullptr;
  MessageHook m_hook;
  POINT m_offset{0, 0};
  SIZE m_pageSize{0, 0};
  POINT m_lastPainted{-1, -1};
  bool m_arrowNotConsumed = true;
};
