/*
 * Links the loading threads to the UI window and the resource map, and lets the controller cut
 * that link. Ask and LookupResource bracket their use of the two pointers with Enter and Leave,
 * which count callers under m_lock. Detach clears the pointers first, so that no new caller gets
 * in, then waits for the count to reach zero.
 */
#include "controller/browser_page_loader.h"

#include "loading/page_loader/loader_query.h"
#include "markup/document/document_resource.h"
#include "platform/ui/windows.h"

BrowserPageLoader::BrowserPageLoader() : PageLoader(static_cast<PageLoaderListener&>(*this)) {}

BrowserPageLoader::~BrowserPageLoader() { Detach(); }

void BrowserPageLoader::Attach(HWND hostWindow, ResourceMap* resources) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_window = hostWindow;
  m_resources = resources;
}

void BrowserPageLoader::Detach() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_window = nullptr;
    m_resources = nullptr;
  }
  // A loading thread may be blocked in a question sent to this (the UI)
  // thread: serve sent messages until every listener call has left.
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_callsInside == 0) return;
    }
    // Peeking delivers pending sent messages even with PM_NOREMOVE, while posted ones stay queued.
    // Leave signals nothing, so the 5 ms timeout makes the loop look at the count again.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_SENDMESSAGE, 0);
  }
}

bool BrowserPageLoader::Enter(HWND& window, ResourceMap*& resources) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_window == nullptr && m_resources == nullptr) return false;
  window = m_window;
  resources = m_resources;
  ++m_callsInside;
  return true;
}

void BrowserPageLoader::Leave() {
  std::lock_guard<std::mutex> hold(m_lock);
  --m_callsInside;
}

void BrowserPageLoader::Wake() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_window != nullptr) PostMessageW(m_window, kMessageLoaderEvents, 0, 0);
}

void BrowserPageLoader::Ask(LoaderQuery& query) {
  HWND window = nullptr;
  ResourceMap* resources = nullptr;
  if (!Enter(window, resources)) return;  // nobody to ask: the preset stands
  // Blocks until the window has answered, so m_lock must not be held here: Detach needs it on the
  // UI thread.
  if (window != nullptr) SendMessageW(window, kMessageLoaderQuery, reinterpret_cast<WPARAM>(&query), 0);
  Leave();
}

bool BrowserPageLoader::ConfirmResubmit() { return true; }

std::optional<std::string> BrowserPageLoader::LookupResource(std::int32_t id) {
  HWND window = nullptr;
  ResourceMap* resources = nullptr;
  if (!Enter(window, resources)) return std::nullopt;
  std::optional<std::string> url;
  // The sign test precedes the cast, which would turn -1 into a huge id.
  if (resources != nullptr && id > 0) url = resources->LookupUrl(static_cast<std::uint64_t>(id));
  Leave();
  return url;
}
