// The bound on the navigations a page makes by itself: entry events that
// enter each other, timers and refreshes of 0, scripts that go on, timers
// under a second that ask the server again and again. A chain of them with
// no key or tap between ends in an error page, as a redirect loop does,
// instead of loading for ever.
#include "controller/browser_controller.h"
#include "loading/page_loader/error_page.h"
#include "loading/page_loader/status_info.h"

bool BrowserController::MayNavigate(bool request) {
  if (m_mover == Mover::kUser) {
    m_automaticNavigations = 0;
    return true;
  }
  // A timer that only moves within the deck shown costs a paint, not a request.
  if (m_mover == Mover::kPageTimer && !request) return true;
  if (++m_automaticNavigations <= kMaxAutomaticNavigations) return true;
  ShowLoopErrorPage();
  return false;
}

void BrowserController::ShowLoopErrorPage() {
  StopPageTimers();
  m_automaticNavigations = 0;
  const char* whole = m_loader->Current().GetUrl().GetPart(UrlPart::Whole);
  const std::string url = whole != nullptr ? whole : "";
  auto status = std::make_unique<StatusInfo>(url.c_str(), kErrorPageReopensItself);
  OnLoadFailed(status);
  const std::string page = BuildErrorPage(url, kErrorPageReopensItself, 0, true);
  m_loader->DeliverDocument(page.c_str(), static_cast<std::uint32_t>(page.size()), kContentXhtml, 0, nullptr, false,
                            true, false);
}
