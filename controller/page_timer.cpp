#include "controller/page_timer.h"

#include "controller/browser_controller.h"
#include "platform/ui/windows.h"
#include "render/window_view.h"

PageTimer::PageTimer(BrowserController& controller) : m_controller(controller) {}

PageTimer::~PageTimer() { Stop(); }

void PageTimer::Start(std::uint32_t delay, std::int32_t task) {
  Stop();
  m_task = task;
  m_delay = delay;
  WindowView* view = m_controller.GetView();
  HWND window = view != nullptr ? view->GetHostWindow() : nullptr;
  if (window == nullptr) return;
  const auto id = reinterpret_cast<UINT_PTR>(this);
  if (SetTimer(window, id, delay, OnTimer) == 0) return;
  m_id = id;
  m_window = window;
}

void PageTimer::Stop() {
  if (m_id == 0) return;
  KillTimer(m_window, m_id);
  m_id = 0;
  m_window = nullptr;
}

bool PageTimer::IsRunning() const { return m_id != 0; }

void PageTimer::OnTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  // A timer object kills its window timer before it goes, so the identifier
  // names a live object; it may have been rearmed or stopped since, though.
  auto* timer = reinterpret_cast<PageTimer*>(id);
  if (timer->m_id != id || timer->m_window != window) return;
  timer->Stop();
  timer->m_controller.RunTimerTask(timer->m_task, timer->m_delay);
}
