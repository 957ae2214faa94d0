#include "shell/frame/browser_view_window.h"

#include <algorithm>

#include "markup/document/document.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "render/show_rect_message.h"
#include "render/window_view.h"
#include "shell/frame/reflected_notifications.h"

namespace {

// The notification code of a list's selection change.
constexpr WORD kSelectionChange = 1;

// The pointer's key state in the view's bits.
UINT SelectionButtons(WPARAM keys) {
  UINT buttons = 0;
  if (keys & MK_LBUTTON) buttons |= 2;
  if (keys & MK_RBUTTON) buttons |= 4;
  if (keys & MK_MBUTTON) buttons |= 8;
  if (keys & MK_CONTROL) buttons |= 16;
  if (keys & MK_SHIFT) buttons |= 32;
  return buttons;
}

// A page step along one axis: the view when the page is larger, the page
// when it is not; a tenth of the page before the view has a size.
std::int32_t PageStep(std::int32_t view, std::int32_t page) {
  if (view == 0) return std::max(1, page / 10);
  return std::min(view, page);
}

}  // namespace

BrowserViewWindow::BrowserViewWindow() : m_view(m_host.GetView()) {}

BrowserViewWindow::~BrowserViewWindow() {
  // No loading thread may reach the window once it is gone.
  m_host.GetPageLoader().Detach();
  if (m_view != nullptr) m_view->DetachHost();
  if (IsWindow(m_window)) {
    SetWindowLongPtrW(m_window, DWLP_USER, 0);
    DestroyWindow(m_window);
  }
}

HWND BrowserViewWindow::Create(HWND parent, const RECT& rect) {
  HWND window = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogId), parent, DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return nullptr;
  MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  // A window made at the size it already had saw no size change.
  if (m_lastWindowSize.cx == 0 && m_lastWindowSize.cy == 0) {
    RECT client{};
    GetClientRect(window, &client);
    OnSize(MAKELPARAM(WORD(client.right), WORD(client.bottom)));
  }
  m_host.GetPageLoader().Attach(window, &m_host.GetDocument()->GetResources());
  return window;
}

INT_PTR BrowserViewWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* self = reinterpret_cast<BrowserViewWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) self->m_window = dialog;
  if (self->m_window != dialog || self->m_view == nullptr) return FALSE;
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(message, wParam, lParam, result)) return FALSE;
  if (platform::AnswersDirectly(message)) return static_cast<INT_PTR>(result);
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
  return TRUE;
}

bool BrowserViewWindow::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    // The scrolling and painting.
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (lParam != 0) return ReflectNotification(m_window, message, wParam, lParam, result);
      DoScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return true;

    case WM_INITDIALOG:
      OnInitDialog();
      result = TRUE;
      return true;
    case WM_MOUSEMOVE:
      m_view->ExtendSelection(PagePoint(lParam), SelectionButtons(wParam));
      return true;
    case WM_SIZE:
      OnSize(lParam);
      return true;
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_LBUTTONDBLCLK:
      m_view->SelectAtPoint(PagePoint(lParam));
      return true;
    case WM_LBUTTONUP:
      m_view->OnClick(PagePoint(lParam));
      return true;
    case WM_LBUTTONDOWN:
      m_view->BeginSelection(PagePoint(lParam));
      SetFocus(m_window);
      return true;
    case kMessageShowRect:
      ShowPageRect(UnpackShowRect(wParam, lParam));
      return true;
    case kMessageLoaderEvents:
      result = m_host.ProcessLoaderEvents();
      m_host.FinishLoading();
      return true;
    case kMessageLoaderQuery:
      if (wParam != 0) Answer(*reinterpret_cast<LoaderQuery*>(wParam));
      return true;
    case kMessageDocumentAttached:
      PostMessageW(GetParent(m_window), message, wParam, lParam);
      return true;
    case WM_COMMAND:
      return OnCommand(wParam, lParam, result);
    case WM_GETDLGCODE:
      result = DLGC_WANTARROWS;
      return true;
    case WM_KEYDOWN:
      result = OnKeyDown(static_cast<UINT>(wParam), 0);
      return true;
    case WM_NEXTDLGCTL:
      return OnNextDialogControl(wParam, lParam);
    case WM_SETFOCUS:
      m_view->RestoreKeyboardFocus();
      return true;
    case WM_DESTROY:
      return true;
    default:
      return ReflectNotification(m_window, message, wParam, lParam, result);
  }
}

bool BrowserViewWindow::OnCommand(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND control = NotifyingControl(m_window, WM_COMMAND, lParam);
  if (control != nullptr && HIWORD(wParam) == kSelectionChange) {
    PostMessageW(control, WM_COMMAND, wParam, lParam);
    return true;
  }
  return ReflectNotification(m_window, WM_COMMAND, wParam, lParam, result);
}

void BrowserViewWindow::OnInitDialog() {
  m_scroller.Attach(m_window);
  m_view->Attach(*this);
  SetWindowLongPtrW(m_window, GWLP_ID, kControlId);
  SetWindowLongW(m_window, GWL_STYLE, GetWindowLongW(m_window, GWL_STYLE) | WS_TABSTOP);
}

void BrowserViewWindow::OnSize(LPARAM lParam) {
  m_scroller.OnSize();
  RECT rect{};
  GetWindowRect(m_window, &rect);
  const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
  if (size.cx == m_lastWindowSize.cx && size.cy == m_lastWindowSize.cy) return;
  m_lastWindowSize = size;
  m_view->SetViewSize(LOWORD(lParam), HIWORD(lParam));
  // A page no larger than the view keeps its content size through a new
  // width, and the view then reports no page size: the scroll range and
  // the back buffer follow the view here.
  const SIZE page{std::max(m_view->GetContentWidth(), m_view->GetViewWidth()),
                  std::max(m_view->GetContentHeight(), m_view->GetViewHeight())};
  const SIZE scrolled = m_scroller.PageSize();
  if (page.cx != scrolled.cx || page.cy != scrolled.cy) SetPageSize(page.cx, page.cy);
}

void BrowserViewWindow::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  // The window's origin moves with the page, as the scrolled contents do.
  const POINT offset = m_scroller.Offset();
  SetViewportOrgEx(dc, -offset.x, -offset.y, nullptr);
  DoPaint(dc);
  EndPaint(m_window, &paint);
}

void BrowserViewWindow::DoPaint(HDC dc) {
  const POINT offset = m_scroller.Offset();
  const std::int32_t width = m_view->GetViewWidth();
  const std::int32_t height = m_view->GetViewHeight();
  if (offset.x != m_lastPainted.x || offset.y != m_lastPainted.y) {
    m_view->ClearBackBuffer();
    m_view->PaintRect(RECT{offset.x, offset.y, offset.x + width, offset.y + height});
    m_lastPainted = offset;
  }
  BitBlt(dc, offset.x, offset.y, width, height, m_view->GetMemoryDC(), 0, 0, SRCCOPY);
}

LRESULT BrowserViewWindow::OnKeyDown(UINT key, UINT flags) {
  if (m_view == nullptr) return 0;
  const int result = m_view->OnKey(key, flags);
  if (key <= VK_SPACE) return result;
  switch (key) {
    case VK_PRIOR:
      DoScroll(SB_VERT, SB_PAGEUP);
      return result;
    case VK_NEXT:
      DoScroll(SB_VERT, SB_PAGEDOWN);
      return result;
    case VK_END:
      DoScroll(SB_VERT, SB_BOTTOM);
      return result;
    case VK_HOME:
      DoScroll(SB_VERT, SB_TOP);
      return result;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      m_arrowNotConsumed = result == 0;
      if (result != 0) return result;
      const bool across = key == VK_LEFT || key == VK_RIGHT;
      DoScroll(across ? SB_HORZ : SB_VERT, key == VK_LEFT || key == VK_UP ? SB_LINEUP : SB_LINEDOWN);
      // The view learns what is visible when it paints: paint before it is
      // asked again, so an item that scrolled into view can take the focus.
      UpdateWindow(m_window);
      if (m_view != nullptr && m_view->OnKey(key, flags) != 0) m_arrowNotConsumed = false;
      return 1;
    }
    default:
      return result;
  }
}

void BrowserViewWindow::DoScroll(int bar, int code) {
  if (m_window == nullptr) return;
  m_scroller.DoScroll(bar, code);
  RememberScroll();
}

void BrowserViewWindow::RememberScroll() {
  const POINT offset = m_scroller.Offset();
  m_host.SetEntryScroll(offset.x, offset.y);
}

bool BrowserViewWindow::OnNextDialogControl(WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  if (m_arrowNotConsumed && wParam == 0) {
    PostMessageW(m_window, WM_KEYDOWN, LOWORD(lParam) == 0 ? VK_DOWN : VK_UP, 0);
    handled = true;
  }
  m_arrowNotConsumed = true;
  return handled;
}

void BrowserViewWindow::ShowPageRect(const RECT& pageRect) {
  const SIZE client = GetClientSize();
  const POINT offset = m_scroller.Offset();
  const std::int32_t x = OffsetToShow(pageRect.left, std::int64_t(pageRect.right) - pageRect.left, offset.x, client.cx);
  const std::int32_t y = OffsetToShow(pageRect.top, std::int64_t(pageRect.bottom) - pageRect.top, offset.y, client.cy);
  if (x == offset.x && y == offset.y) return;
  m_scroller.ScrollTo(SB_HORZ, x);
  m_scroller.ScrollTo(SB_VERT, y);
  RememberScroll();
  InvalidateRect(m_window, nullptr, TRUE);
}

void BrowserViewWindow::SetPageSize(std::int32_t width, std::int32_t height) {
  if (m_window == nullptr || m_view == nullptr) return;
  const std::int32_t viewWidth = m_view->GetViewWidth();
  const std::int32_t viewHeight = m_view->GetViewHeight();
  m_scroller.SetScrollSize(width, height, true);
  m_scroller.SetPageStep(SIZE{PageStep(viewWidth, width), PageStep(viewHeight, height)});
  m_scroller.SetLineStep(SIZE{std::min(kLineStep, width), std::min(kLineStep, height)});
  ResizeBackBuffer();
  if (m_resizeBudget <= 0) return;
  // Scroll bars that came or went changed the client area: the view takes
  // its size, which lays the page out again and comes back here.
  --m_resizeBudget;
  const SIZE client = GetClientSize();
  if (m_view != nullptr && (client.cx != m_view->GetViewWidth() || client.cy != m_view->GetViewHeight())) {
    m_view->SetViewSize(client.cx, client.cy);
    ResizeBackBuffer();
  }
  ++m_resizeBudget;
}

void BrowserViewWindow::ResizeBackBuffer() {
  if (m_view == nullptr) return;
  HDC dc = GetDC(m_window);
  m_view->ResizeBackBuffer(dc);
  ReleaseDC(m_window, dc);
  // The new buffer is blank: the next paint fills it.
  m_lastPainted = POINT{-1, -1};
}

void BrowserViewWindow::InvalidateAll() {
  m_lastPainted = POINT{-1, -1};
  if (m_window != nullptr) InvalidateRect(m_window, nullptr, FALSE);
}

void BrowserViewWindow::InvalidatePageRect(const RECT& pageRect) {
  if (m_window == nullptr || m_view == nullptr) return;
  const POINT offset = m_scroller.Offset();
  const RECT visible{offset.x, offset.y, offset.x + m_view->GetViewWidth(), offset.y + m_view->GetViewHeight()};
  RECT part;
  if (!IntersectRect(&part, &pageRect, &visible)) return;
  OffsetRect(&part, -offset.x, -offset.y);
  InvalidateRect(m_window, &part, FALSE);
}

void BrowserViewWindow::SetScrollOffset(POINT offset, bool redraw) {
  if (m_window != nullptr) m_scroller.SetScrollOffset(offset.x, offset.y, redraw);
}

void BrowserViewWindow::ScrollLines(int n) {
  if (m_window == nullptr || n == 0) return;
  const std::int64_t line = m_scroller.LineStep().cy;
  m_scroller.ScrollTo(SB_VERT, m_scroller.Offset().y + line * n);
  RememberScroll();
}

SIZE BrowserViewWindow::GetClientSize() {
  RECT client{0, 0, 0, 0};
  GetClientRect(m_window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

POINT BrowserViewWindow::PagePoint(LPARAM lParam) const {
  const POINT offset = m_scroller.Offset();
  return POINT{GET_X_LPARAM(lParam) + offset.x, GET_Y_LPARAM(lParam) + offset.y};
}
