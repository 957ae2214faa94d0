/*
 * Hosts a page view in a native window: it translates window messages into view calls, holds the
 * scroll offset and copies the view's back buffer to the screen. Input points are shifted by the
 * offset into page coordinates before the view sees them. Scrolling goes through SetScrollOffset,
 * which clamps the offset and invalidates the window; the next Paint notices that the offset
 * differs from the last painted one and has the view draw again. Content changes reach the same
 * path through InvalidateAll.
 */
#include "render/page_window.h"

#include <algorithm>

#include "platform/ui/windows.h"
#include "render/show_rect_message.h"
#include "render/window_view.h"

namespace {

constexpr char16_t kClassName[] = u"MarlixPageWindow";
constexpr UINT kPrimaryButton = 2;

}  // namespace

PageWindow::PageWindow(WindowView& view, const RECT& rect, HWND parent, DWORD style) : m_view(&view) {
  // A static local, so the class is registered once however many windows are made. CS_DBLCLKS is
  // needed for WM_LBUTTONDBLCLK to arrive.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
  m_window = CreateWindowExW(0, kClassName, u"", style | (parent != nullptr ? WS_CHILD : 0), rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, this);
  m_view->Attach(*this);
  // The messages sent during creation did not reach Handle, so the view gets its first size here.
  const SIZE client = GetClientSize();
  m_view->SetViewSize(client.cx, client.cy);
  HDC dc = GetDC(m_window);
  m_view->ResizeBackBuffer(dc);
  ReleaseDC(m_window, dc);
}

PageWindow::~PageWindow() {
  if (m_view != nullptr) m_view->DetachHost();
  // A parent window destroys its children with it, so the handle may already be gone. Clearing the
  // user data first sends the messages of DestroyWindow to DefWindowProcW instead of to this
  // object while it is being destroyed.
  if (IsWindow(m_window)) {
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

LRESULT PageWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The creation parameter is the this pointer passed to CreateWindowExW; storing it here lets
    // later messages find the object.
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The m_window test covers messages sent while CreateWindowExW is still running, before the
  // constructor has the handle.
  if (self == nullptr || self->m_window == nullptr || self->m_view == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

POINT PageWindow::PagePoint(LPARAM lParam) const {
  // The macros keep the sign, which matters for points left of or above the client area. Example:
  // client y 20 at scroll offset 300 is page y 320.
  return POINT{GET_X_LPARAM(lParam) + m_offset.x, GET_Y_LPARAM(lParam) + m_offset.y};
}

LRESULT PageWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since Paint covers the whole view; erasing first would
      // flicker.
      return 1;
    case WM_SIZE: {
      const SIZE client = GetClientSize();
      if (client.cx != m_view->GetViewWidth() || client.cy != m_view->GetViewHeight()) {
        m_view->SetViewSize(client.cx, client.cy);
        HDC dc = GetDC(m_window);
        m_view->ResizeBackBuffer(dc);
        ReleaseDC(m_window, dc);
      }
      return 0;
    }
    case WM_KEYDOWN:
      return OnKeyDown(static_cast<UINT>(wParam));
    case WM_LBUTTONDOWN:
      m_view->BeginSelection(PagePoint(lParam));
      // If the window lacked the focus, this sends WM_SETFOCUS at once, so RestoreKeyboardFocus
      // runs after BeginSelection.
      SetFocus(m_window);
      return 0;
    case WM_MOUSEMOVE:
      m_view->ExtendSelection(PagePoint(lParam), (wParam & MK_LBUTTON) != 0 ? kPrimaryButton : 0);
      return 0;
    case WM_LBUTTONUP:
      m_view->OnClick(PagePoint(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      m_view->SelectAtPoint(PagePoint(lParam));
      return 0;
    case WM_SETFOCUS:
      m_view->RestoreKeyboardFocus();
      return 0;
    case WM_NEXTDLGCTL:
      // Handles the form in which wParam is the window to focus; the next or previous form, with
      // lParam 0, does nothing.
      if (lParam != 0 && wParam != 0) SetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case kMessageShowRect:
      ShowRect(UnpackShowRect(wParam, lParam));
      return 0;
    default:
      break;
  }
  LRESULT result = 0;
  // The hook sees just the messages the switch leaves over, and its result counts if it returns
  // true.
  if (m_hook && m_hook(message, wParam, lParam, result)) return result;
  return DefWindowProcW(m_window, message, wParam, lParam);
}

void PageWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  // With an unchanged offset the back buffer is still current, so uncovering the window costs a
  // copy and no page painting.
  if (m_offset.x != m_lastPainted.x || m_offset.y != m_lastPainted.y) {
    m_view->ClearBackBuffer();
    m_view->PaintRect(RECT{m_offset.x, m_offset.y, m_offset.x + m_view->GetViewWidth(),
                          m_offset.y + m_view->GetViewHeight()});
    m_lastPainted = m_offset;
  }
  BitBlt(dc, 0, 0, m_view->GetViewWidth(), m_view->GetViewHeight(), m_view->GetMemoryDC(), 0, 0, SRCCOPY);
  EndPaint(m_window, &paint);
}

void PageWindow::PaintNow() {
  ::RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

LRESULT PageWindow::OnKeyDown(UINT key) {
  if (m_view == nullptr) return 0;
  const int result = m_view->OnKey(key, 0);
  // The scrolling keys below have codes above VK_SPACE. The paging keys scroll even when the view
  // has used the key.
  if (key <= VK_SPACE) return result;
  const SIZE client = GetClientSize();
  switch (key) {
    case VK_PRIOR:
      SetScrollOffset(POINT{m_offset.x, m_offset.y - client.cy}, true);
      return result;
    case VK_NEXT:
      SetScrollOffset(POINT{m_offset.x, m_offset.y + client.cy}, true);
      return result;
    case VK_END:
      // The page height lies past the last valid offset; SetScrollOffset clamps it to the bottom.
      SetScrollOffset(POINT{m_offset.x, m_pageSize.cy}, true);
      return result;
    case VK_HOME:
      SetScrollOffset(POINT{m_offset.x, 0}, true);
      return result;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      // Stays true only if the view declines the key both before and after the scroll.
      m_arrowNotConsumed = result == 0;
      if (result != 0) return result;
      const std::int32_t step = std::min(kLineStep, key == VK_LEFT || key == VK_RIGHT ? m_pageSize.cx : m_pageSize.cy);
      POINT offset = m_offset;
      if (key == VK_LEFT) offset.x -= step;
      if (key == VK_RIGHT) offset.x += step;
      if (key == VK_UP) offset.y -= step;
      if (key == VK_DOWN) offset.y += step;
      SetScrollOffset(offset, true);
      // Offered again because the scroll changed what is visible, and a link's IsFocusable depends
      // on that.
      if (m_view->OnKey(key, 0) != 0) m_arrowNotConsumed = false;
      return 1;
    }
    default:
      return result;
  }
}

void PageWindow::SetPageSize(std::int32_t width, std::int32_t height) {
  m_pageSize = SIZE{width, height};
  HDC dc = GetDC(m_window);
  m_view->ResizeBackBuffer(dc);
  ReleaseDC(m_window, dc);
  // Clamps the old offset to the new size, so m_pageSize must be set first: in a client 400 high,
  // offset 900 becomes 100 when the page shrinks to 500.
  SetScrollOffset(m_offset, true);
  InvalidateAll();
}

void PageWindow::InvalidateAll() {
  // No clamped offset is negative, so the next Paint is forced to draw the page again.
  m_lastPainted = POINT{-1, -1};
  ::InvalidateRect(m_window, nullptr, FALSE);
}

void PageWindow::InvalidatePageRect(const RECT& pageRect) {
  const SIZE client = GetClientSize();
  const RECT visible{m_offset.x, m_offset.y, m_offset.x + client.cx, m_offset.y + client.cy};
  RECT part;
  if (!IntersectRect(&part, &pageRect, &visible)) return;
  // Example: at offset 300 in a client 400 high, page rows 250 to 350 are cut to 300 to 350 and
  // become client rows 0 to 50.
  OffsetRect(&part, -m_offset.x, -m_offset.y);
  ::InvalidateRect(m_window, &part, FALSE);
}

void PageWindow::SetScrollOffset(POINT offset, bool redraw) {
  const SIZE client = GetClientSize();
  // A page smaller than the client gives 0, not a negative limit, which std::clamp does not allow
  // as its upper bound.
  const LONG maxX = std::max<LONG>(0, m_pageSize.cx - client.cx);
  const LONG maxY = std::max<LONG>(0, m_pageSize.cy - client.cy);
  const POINT clamped{std::clamp<LONG>(offset.x, 0, maxX), std::clamp<LONG>(offset.y, 0, maxY)};
  const bool changed = clamped.x != m_offset.x || clamped.y != m_offset.y;
  m_offset = clamped;
  if (redraw && changed) ::InvalidateRect(m_window, nullptr, FALSE);
}

void PageWindow::ScrollLines(int n) {
  // A negative n scrolls up; a page lower than one step limits the step to its height.
  const std::int32_t step = std::min(kLineStep, m_pageSize.cy);
  SetScrollOffset(POINT{m_offset.x, static_cast<LONG>(m_offset.y + std::int64_t(n) * step)}, true);
}

SIZE PageWindow::GetClientSize() {
  // Zeroed first, so a failed GetClientRect gives an empty size.
  RECT client{0, 0, 0, 0};
  GetClientRect(m_window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

void PageWindow::ShowRect(const RECT& pageRect) {
  const SIZE client = GetClientSize();
  // The extents are taken in 64 bits, so the subtraction can't overflow; each axis is settled on
  // its own.
  const POINT offset{
      OffsetToShow(pageRect.left, std::int64_t(pageRect.right) - pageRect.left, m_offset.x, client.cx),
      OffsetToShow(pageRect.top, std::int64_t(pageRect.bottom) - pageRect.top, m_offset.y, client.cy)};
  if (offset.x != m_offset.x || offset.y != m_offset.y) SetScrollOffset(offset, true);
}
