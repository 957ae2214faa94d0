/*
 * Runs a small timer-driven animation in its own pop-up window. Start loads the frames, sets the
 * timer and shows the window; WM_TIMER leads to Step, which advances m_frame and draws it, and
 * WM_PAINT redraws the current frame. Stop goes back to the resting frame and hides the window.
 * Without a window from Create, Start does nothing.
 */
#include "shell/frame/progress_view.h"

#include "platform/gdi/gdi.h"
#include "platform/sys/resources.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"

namespace {

constexpr UINT_PTR kTimerId = 1;

}  // namespace

ProgressView::~ProgressView() {
  if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
  ReleaseDC();
  if (m_strip != nullptr) DeleteObject(m_strip);
}

HWND ProgressView::Create(HWND owner, int x, int y) {
  if (!EnsureWindowClass(kClassName, WindowProc)) return nullptr;
  m_window = CreateWindowExW(WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, x, y, kFrameSize, kFrameSize, owner,
                             nullptr, nullptr, this);
  return m_window;
}

void ProgressView::LoadFrames() {
  if (m_window == nullptr || m_memoryDC != nullptr) return;
  HDC windowDC = GetDC(m_window);
  m_memoryDC = CreateCompatibleDC(windowDC);
  ::ReleaseDC(m_window, windowDC);
  m_strip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(kStripBitmap));
}

void ProgressView::Start() {
  if (m_window == nullptr || m_timer != 0) return;
  LoadFrames();
  m_timer = SetTimer(m_window, kTimerId, kTimerPeriod, nullptr);
  // Leaves the resting frame before the window shows, so that the animation opens on frame 0.
  Step();
  SetWindowPos(m_window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void ProgressView::Stop() {
  if (m_window != nullptr && m_timer != 0) KillTimer(m_window, m_timer);
  m_timer = 0;
  m_frame = kRestingFrame;
  if (m_window != nullptr) ShowWindow(m_window, SW_HIDE);
}

void ProgressView::Step() {
  m_frame = m_frame == kRestingFrame ? 0 : m_frame + 1;
  HDC dc = GetDC(m_window);
  Draw(dc);
  ::ReleaseDC(m_window, dc);
}

void ProgressView::Draw(HDC dc) {
  if (m_memoryDC == nullptr || m_strip == nullptr) return;
  HGDIOBJ previous = SelectObject(m_memoryDC, m_strip);
  // The frames lie side by side in the strip: frame 5 starts at x = 5 * 16 = 80.
  BitBlt(dc, 0, 0, kFrameSize, kFrameSize, m_memoryDC, m_frame * kFrameSize, 0, SRCCOPY);
  // A bitmap still selected into a DC cannot be deleted, so the strip is taken out after each
  // draw.
  SelectObject(m_memoryDC, previous);
}

void ProgressView::ReleaseDC() {
  if (m_memoryDC != nullptr) DeleteDC(m_memoryDC);
  m_memoryDC = nullptr;
}

LRESULT ProgressView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<ProgressView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam != kTimerId) break;
      self->Step();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      self->Draw(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Draw's copy is as large as the window, so erasing first would only add flicker.
      return 1;
    case WM_DESTROY:
      self->Stop();
      self->ReleaseDC();
      // Windows destroys an owned window along with its owner; from here on Start and the
      // destructor see that none is left.
      self->m_window = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
