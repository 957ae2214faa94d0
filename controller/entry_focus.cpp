// The focused element of a page, kept in its history entry when the page is
// left and focused again when the page comes back (back, forward, reload,
// a WML refresh), rather than leaving the keys to start from the first or
// last link.
#include <cstring>

#include "controller/browser_controller.h"
#include "markup/document/document.h"
#include "markup/dom/focus_manager.h"
#include "render/window_view.h"

namespace {

// The history entry of the page shown; null when the page shown has none
// (a built-in page, an error page).
PageRequest* ShownEntry(PageLoader& loader) {
  PageRequest* entry = loader.History().Current();
  const Url& shown = loader.Current().GetUrl();
  if (entry == nullptr || !Url::Equals(entry->GetUrl(), shown)) return nullptr;
  return std::strcmp(entry->GetUrl().GetPart(UrlPart::Fragment), shown.GetPart(UrlPart::Fragment)) == 0 ? entry
                                                                                                         : nullptr;
}

}  // namespace

void BrowserController::RememberFocus(bool again) {
  FocusManager* focus = m_document->GetFocusManager();
  PageRequest* entry = ShownEntry(*m_loader);
  if (focus != nullptr && entry != nullptr) entry->SetFocusedElement(focus->GetCurrentIndex());
  m_focusReturns = again;
}

void BrowserController::RestoreFocus() {
  if (!m_focusReturns) return;
  m_focusReturns = false;
  FocusManager* focus = m_document->GetFocusManager();
  PageRequest* entry = ShownEntry(*m_loader);
  const std::int32_t index = entry != nullptr ? entry->FocusedElement() : -1;
  FocusEntry* key = focus != nullptr && index >= 0 ? focus->GetKeyAt(index) : nullptr;
  if (key != nullptr) m_view->SetFocusItem(key);
}
