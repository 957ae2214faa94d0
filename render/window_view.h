// The document view that lives in a window: it paints into an off-screen
// back buffer that its host window shows, scrolls through the host, makes
// the fonts of the styles, and opens a tapped link half a second after
// the tap.
#pragma once

#include <memory>
#include <optional>

#include "platform/sys/busy.h"
#include "platform/ui/ui_types.h"
#include "render/document_view.h"
#include "render/graphics_factory.h"

class Document;
class ViewController;
class ViewHost;

class WindowView : public DocumentView {
 public:
  WindowView(Document& document, ViewController& controller);
  ~WindowView() override;

  // The host window exists: a memory DC compatible with it, the resolution
  // for CSS, and the focus keeper.
  void Attach(ViewHost& host);
  // The host window goes before the view: the view forgets it.
  void DetachHost();
  // A back buffer of the view size compatible with the window's DC.
  void ResizeBackBuffer(HDC windowDC);
  // Follows the tapped link (the timer's work).
  void OnLinkTimer();
  const WideString& GetPendingLinkUrl() const { return m_pendingLinkUrl; }
  ViewHost* GetHost() const { return m_host; }

  // DocumentView.
  HWND GetHostWindow() override { return m_hostWindow; }
  HWND GetFocusKeeper() override { return m_focusKeeper; }
  HDC GetMemoryDC() override { return m_memoryDC; }
  void BuildRenderTree(bool keepBoxes) override;
  void BeginDraw() override;
  void EndDraw() override;
  void PaintRect(const RECT& rect) override;
  void ClearBackBuffer() override;
  void SetContentSize(std::int32_t width, std::int32_t height) override;
  void SetViewSize(std::int32_t width, std::int32_t height) override;
  void RelayoutToView() override;
  void InvalidateRect(const RECT& pageRect) override;
  void InvalidateAll() override;
  void UpdateWindow() override;
  void RestoreScrollPosition() override;
  void ScrollTo(ViewPoint point) override;
  void ScrollIntoView(Node* node, bool toTop) override;
  void ScrollLines(int n) override;
  ViewPoint GetScrollPosition() override;
  GraphicsFactory* GetGraphicsFactory() override { return m_graphics.get(); }
  bool OnClick(POINT point) override;
  // Scrolls a match found into view.
  int FindInPage(WideStringView text, bool matchCase, bool wholeWord, bool backward) override;
  // The memory DC's vertical resolution, 96 above 120; kept once known.
  int GetDpi() override;
  double GetZoom() override { return m_zoom; }
  void SetZoom(double zoom) override { m_zoom = zoom; }

 private:
  static void LinkTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  static LRESULT FocusKeeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  UINT_PTR LinkTimerId() const { return reinterpret_cast<UINT_PTR>(this); }
  void StopLinkTimer();
  void ReleaseBackBuffer();
  bool BackBufferFitsView() const;

  WideString m_pendingLinkUrl;
  // Held while the link timer runs: a tap's link is still to be followed,
  // which a headless script's `settle` waits for.
  std::optional<platform::BusyScope> m_linkTimerBusy;
  HGDIOBJ m_previousBitmap = nullptr;
  HBITMAP m_backBuffer = nullptr;
  HDC m_memoryDC = nullptr;
  HWND m_hostWindow = nullptr;
  ViewHost* m_host = nullptr;
  std::unique_ptr<GraphicsFactory> m_graphics;
  int m_drawNesting = 0;
  HWND m_focusKeeper = nullptr;
  COLORREF m_backgroundColour = 0xFFFFFF;
  double m_zoom = 1.0;
  int m_dpi = 0;
};

// A new view of the document for its controller, owned by the caller.
std::unique_ptr<WindowView> CreateWindowView(Document& document, ViewController& controller);
