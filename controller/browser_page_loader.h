// The page loader of a browser controller. Its listener side is called by
// the loader thread, the stack's callback threads and the UI thread; it
// reaches the UI only through the view's host window (a post to wake the
// pump, a send for a question) and reads the document's resource map only
// under that map's lock. It holds those two, not the controller, so that
// nothing of the controller is touched off the UI thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "loading/page_loader/page_loader.h"
#include "loading/page_loader/page_loader_listener.h"
#include "platform/ui/ui_types.h"

class ResourceMap;

// The private messages to the browser view window.
constexpr UINT kMessageLoaderEvents = 0x800F;  // drain the loader's event queue
constexpr UINT kMessageLoaderQuery = 0x8010;   // answer the LoaderQuery in wParam
constexpr UINT kMessageDocumentAttached = 0x8066;  // passed on to the main frame

class BrowserPageLoader : public PageLoaderListener, public PageLoader {
 public:
  BrowserPageLoader();
  ~BrowserPageLoader() override;

  // The window the listener reaches and the resource map it reads; both
  // belong to the controller, which sets them once its view and document
  // exist.
  void Attach(HWND hostWindow, ResourceMap* resources);
  // Cuts the listener off from the window and the map and waits until no
  // loading thread is inside a listener call any more, answering the
  // questions they have sent meanwhile. After it the controller may tear
  // its view and document down while requests are still in flight.
  void Detach();

  void Wake() override;
  void Ask(LoaderQuery& query) override;
  bool ConfirmResubmit() override;
  std::optional<std::string> LookupResource(std::int32_t id) override;

 private:
  // Enters a listener call: the window and map to use, or none after Detach.
  bool Enter(HWND& window, ResourceMap*& resources);
  void Leave();

  std::mutex m_lock;
  HWND m_window = nullptr;
  ResourceMap* m_resources = nullptr;
  int m_callsInside = 0;
};
