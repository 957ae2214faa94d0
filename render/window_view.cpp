#include "render/window_view.h"

#include <algorithm>

#include "markup/document/document.h"
#include "markup/dom/anchor_node.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/windows.h"
#include "render/cursor_set.h"
#include "render/font_object.h"
#include "render/gdi_image_object.h"
#include "render/render_box.h"
#include "render/text_box.h"
#include "render/view_controller.h"
#include "render/view_host.h"
#include "style/css_value.h"

namespace {

constexpr UINT kLinkDelay = 500;
constexpr int kMaxDpi = 120;
constexpr int kDefaultDpi = 96;
constexpr DWORD kFocusKeeperStyle = 0x50010000;  // child, visible, tab stop

class ViewGraphicsFactory final : public GraphicsFactory {
 public:
  std::unique_ptr<FontObject> CreateFont(const ComputedStyle& style, DocumentView& view) override {
    return std::make_unique<FontObject>(style, view);
  }
  std::unique_ptr<ImageObject> CreateImage(WideStringView source, DocumentView& view) override {
    return std::make_unique<GdiImageObject>(source, view);
  }
  CursorSet& GetCursorSet() override {
    static auto* cursors = new CursorSet;
    return *cursors;
  }
};

}  // namespace

WindowView::WindowView(Document& document, ViewController& controller)
    : DocumentView(document, controller), m_graphics(std::make_unique<ViewGraphicsFactory>()) {}

WindowView::~WindowView() {
  if (m_host != nullptr) m_host->DetachView();
  // The link timer's id is this view: it must not fire once the view is gone.
  StopLinkTimer();
  ReleaseBackBuffer();
  if (m_memoryDC != nullptr) DeleteDC(m_memoryDC);
}

std::unique_ptr<WindowView> CreateWindowView(Document& document, ViewController& controller) {
  return std::make_unique<WindowView>(document, controller);
}

void WindowView::ReleaseBackBuffer() {
  if (m_backBuffer == nullptr) return;
  SelectObject(m_memoryDC, m_previousBitmap);
  DeleteObject(m_backBuffer);
  m_backBuffer = nullptr;
  m_previousBitmap = nullptr;
}

void WindowView::Attach(ViewHost& host) {
  m_host = &host;
  m_hostWindow = host.GetWindow();
  ReleaseBackBuffer();
  if (m_memoryDC != nullptr) DeleteDC(m_memoryDC);
  HDC windowDC = GetDC(m_hostWindow);
  m_memoryDC = CreateCompatibleDC(windowDC);
  ReleaseDC(m_hostWindow, windowDC);
  m_dpi = 0;
  SetCssDpi(GetDpi());
  if (m_focusKeeper == nullptr) {
    m_focusKeeper = CreateWindowExW(0, u"BUTTON", u"", kFocusKeeperStyle, 0, 0, 0, 0, m_hostWindow, nullptr,
                                    nullptr, nullptr);
    if (m_focusKeeper != nullptr) {
      const LONG_PTR old = SetWindowLongPtrW(m_focusKeeper, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FocusKeeperProc));
      SetWindowLongPtrW(m_focusKeeper, GWLP_USERDATA, old);
    }
  }
}

void WindowView::DetachHost() {
  StopLinkTimer();
  m_host = nullptr;
  m_hostWindow = nullptr;
  m_focusKeeper = nullptr;
}

LRESULT WindowView::FocusKeeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTARROWS;
  if (message == WM_KEYDOWN) {
    PostMessageW(GetParent(window), WM_KEYDOWN, wParam, lParam);
    return 0;
  }
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return old != nullptr ? CallWindowProcW(old, window, message, wParam, lParam) : 0;
}

int WindowView::GetDpi() {
  if (m_dpi != 0) return m_dpi;
  // Before Attach there is nothing to ask; the answer is not kept.
  if (m_memoryDC == nullptr) return kDefaultDpi;
  const int dpi = GetDeviceCaps(m_memoryDC, LOGPIXELSY);
  if (dpi <= 0) return kDefaultDpi;
  m_dpi = dpi > kMaxDpi ? kDefaultDpi : dpi;
  return m_dpi;
}

void WindowView::BuildRenderTree(bool keepBoxes) {
  if (m_host != nullptr) m_host->SetScrollOffset(POINT{0, 0}, false);
  DocumentView::BuildRenderTree(keepBoxes);
}

void WindowView::BeginDraw() {
  if (m_drawNesting++ == 0 && m_memoryDC != nullptr) {
    SetViewportOrgEx(m_memoryDC, -m_visibleRect.left, -m_visibleRect.top, nullptr);
  }
}

void WindowView::EndDraw() {
  if (m_drawNesting > 0 && --m_drawNesting == 0 && m_memoryDC != nullptr) {
    SetViewportOrgEx(m_memoryDC, 0, 0, nullptr);
  }
}

void WindowView::PaintRect(const RECT& rect) {
  m_visibleRect = rect;
  BeginDraw();
  DocumentView::PaintRect(rect);
  EndDraw();
}

void WindowView::ClearBackBuffer() {
  m_visibleRect = RECT{0, 0, m_viewSize.cx, m_viewSize.cy};
  if (m_memoryDC == nullptr) return;
  HBRUSH brush = CreateSolidBrush(m_backgroundColour);
  FillRect(m_memoryDC, &m_visibleRect, brush);
  DeleteObject(brush);
}

bool WindowView::BackBufferFitsView() const {
  BITMAP info{};
  return m_backBuffer != nullptr && GetObjectW(m_backBuffer, sizeof info, &info) == sizeof info &&
         info.bmWidth == m_viewSize.cx && info.bmHeight == m_viewSize.cy;
}

void WindowView::ResizeBackBuffer(HDC windowDC) {
  // A new page size with the same view keeps the buffer: only a view of
  // another size needs another (each is a screenful of fresh memory).
  if (!BackBufferFitsView()) {
    ReleaseBackBuffer();
    if (m_memoryDC == nullptr) return;
    if (m_viewSize.cx > 0 && m_viewSize.cy > 0) {
      m_backBuffer = CreateCompatibleBitmap(windowDC, m_viewSize.cx, m_viewSize.cy);
      if (m_backBuffer != nullptr) m_previousBitmap = SelectObject(m_memoryDC, m_backBuffer);
    }
  }
  ClearBackBuffer();
}

void WindowView::SetContentSize(std::int32_t width, std::int32_t height) {
  if (width == m_contentSize.cx && height == m_contentSize.cy) return;
  m_contentSize = SIZE{std::max(width, m_viewSize.cx), std::max(height, m_viewSize.cy)};
  if (m_host != nullptr) m_host->SetPageSize(m_contentSize.cx, m_contentSize.cy);
}

void WindowView::SetViewSize(std::int32_t width, std::int32_t height) {
  m_viewSize.cy = height;
  if (width == m_viewSize.cx) {
    if (width != 0 && height != 0 && m_host != nullptr) {
      m_host->SetPageSize(std::max(m_contentSize.cx, width), std::max(m_contentSize.cy, height));
    }
    InvalidateAll();
    return;
  }
  m_viewSize.cx = width;
  if (width != 0 && height != 0) RelayoutToView();
}

void WindowView::RelayoutToView() {
  m_contentSize = m_viewSize;
  Relayout();
}

void WindowView::InvalidateRect(const RECT& pageRect) {
  if (m_host != nullptr) m_host->InvalidatePageRect(pageRect);
}

void WindowView::InvalidateAll() {
  if (m_host != nullptr) m_host->InvalidateAll();
}

void WindowView::UpdateWindow() {
  if (m_hostWindow != nullptr) ::UpdateWindow(m_hostWindow);
}

void WindowView::RestoreScrollPosition() {
  std::int32_t x = 0;
  std::int32_t y = 0;
  m_controller.GetEntryScroll(x, y);
  if (x != 0 || y != 0) {
    if (m_host != nullptr) m_host->SetScrollOffset(POINT{0, 0}, false);
  }
  ScrollTo(ViewPoint{x, y});
}

void WindowView::ScrollTo(ViewPoint point) {
  if (m_host != nullptr) m_host->SetScrollOffset(POINT{point.x, point.y}, true);
}

void WindowView::ScrollIntoView(Node* node, bool toTop) {
  RenderBox* box = BoxOf(node);
  if (box == nullptr || m_host == nullptr) return;
  const RECT rect = box->GetRect();
  const RECT& visible = m_visibleRect;
  const std::int64_t barWidth = GetSystemMetrics(SM_CXVSCROLL);
  const std::int64_t barHeight = GetSystemMetrics(SM_CYHSCROLL);
  std::int64_t x = visible.left;
  if (rect.left < visible.left || rect.left > visible.right - barWidth) {
    x = rect.left - (visible.right - barWidth - visible.left) / 2;
  }
  std::int64_t y = visible.top;
  if (toTop) {
    y = rect.top;
  } else if (rect.top < visible.top || rect.top > visible.bottom - barHeight) {
    y = rect.top - (visible.bottom - barHeight - visible.top) / 2;
  }
  m_host->SetScrollOffset(POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, true);
}

int WindowView::FindInPage(WideStringView text, bool matchCase, bool wholeWord, bool backward) {
  const int found = DocumentView::FindInPage(text, matchCase, wholeWord, backward);
  TextBox* startBox = m_matchStart.box;
  TextBox* endBox = m_matchEnd.box;
  RECT rect;
  if (found == 0 || m_host == nullptr || startBox == nullptr || !startBox->GetSelectionRect(rect)) return found;
  RECT end;
  if (endBox != nullptr && endBox != startBox && endBox->GetSelectionRect(end)) {
    rect.right = end.right;
    rect.bottom = end.bottom;
  }
  // A match that wraps onto a new line.
  if (rect.right < rect.left) rect.right = m_contentSize.cx;
  const ViewPoint at = GetScrollPosition();
  std::int64_t x = at.x, y = at.y;
  const std::int64_t width = m_viewSize.cx, height = m_viewSize.cy;
  if (rect.left < x) {
    x = rect.left;
  } else if (rect.right > x + width) {
    x = rect.right - width;
  }
  if (rect.top < y) {
    y = rect.top;
  } else if (rect.bottom > y + height) {
    y = rect.bottom - height;
  }
  m_host->SetScrollOffset(POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, true);
  return found;
}

void WindowView::ScrollLines(int n) {
  if (n != 0 && m_host != nullptr) m_host->ScrollLines(n);
}

ViewPoint WindowView::GetScrollPosition() {
  if (m_host == nullptr) return ViewPoint{};
  const POINT offset = m_host->GetScrollOffset();
  return ViewPoint{offset.x, offset.y};
}

bool WindowView::OnClick(POINT point) {
  if (DocumentView::OnClick(point)) return true;
  Node* link = LinkAtPoint(point);
  m_pendingLinkUrl.clear();
  auto* anchor = dynamic_cast<AnchorNode*>(link);
  if (anchor == nullptr) return false;
  SetFocusItem(anchor);
  UpdateWindow();
  m_pendingLinkUrl = anchor->GetHref();
  if (!m_pendingLinkUrl.empty()) {
    // A second tap within the delay restarts the same timer with its link.
    if (m_hostWindow != nullptr && SetTimer(m_hostWindow, LinkTimerId(), kLinkDelay, LinkTimerProc) != 0 &&
        !m_linkTimerBusy) {
      m_linkTimerBusy.emplace();
    }
  } else {
    m_controller.ActivateElement(link, 0);
  }
  return false;
}

void WindowView::LinkTimerProc(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<WindowView*>(id)->OnLinkTimer(); }

void WindowView::OnLinkTimer() {
  if (m_hostWindow != nullptr) KillTimer(m_hostWindow, LinkTimerId());
  // Busy until the link is followed, when its load is busy work of its own;
  // held here, as following it may end this view.
  const platform::BusyScope following;
  m_linkTimerBusy.reset();
  if (m_pendingLinkUrl.empty()) return;
  const WideString href = std::move(m_pendingLinkUrl);
  m_pendingLinkUrl.clear();
  m_controller.OpenLink(href);
}

void WindowView::StopLinkTimer() {
  if (m_hostWindow != nullptr) KillTimer(m_hostWindow, LinkTimerId());
  m_linkTimerBusy.reset();
}
