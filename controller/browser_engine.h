// What the application shell drives a browser window through: navigation,
// settings, built-in pages, the current URL and page source, request
// headers and the back/forward state. The browser controller implements the
// engine's own operations; the shell's host class supplies the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/wide_string.h"

class EventQueue;
class Node;
class ResourceMap;
class VisitedStore;
class WindowView;

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;

  virtual WindowView* GetView() = 0;
  // Completes a typed address and opens it (a POST when a body is given); 1.
  virtual int OpenTypedAddress(const WideString& address, const WideString& contentType, const void* body,
                               std::uint32_t length) = 0;
  virtual void ActivateElement(Node* element, int flag) = 0;
  // `relative`: resolved against the current URL; `pageFlags` go to the new page request.
  virtual void OpenUrl(const WideString& url, bool relative, std::uint32_t pageFlags) = 0;
  virtual bool Forward() = 0;
  virtual bool Back() = 0;
  virtual bool Reload(std::intptr_t a, std::intptr_t b) = 0;
  virtual bool AbortUrl(const char* url) = 0;
  virtual void Stop() = 0;
  virtual void RestoreRequest() = 0;
  // Asks the UI thread to drain the host's UI event queue.
  virtual void WakeUi() {}
  // The current URL with its fragment (no "#" for an empty one).
  virtual WideString GetCurrentUrl() = 0;
  virtual std::string_view GetPageSource() = 0;
  virtual std::string GetUserAgent() = 0;
  virtual void ShowResourcePage(std::uint32_t stringId) = 0;
  virtual bool SetTimeouts(std::uint32_t a, std::uint32_t b, std::uint32_t c) = 0;
  virtual std::int32_t GetEncoding() = 0;
  virtual void SetEncoding(std::int32_t mibEnum) = 0;
  virtual std::intptr_t Reserved(std::intptr_t value) = 0;
  virtual void ApplySettings() = 0;
  virtual int SetLocalAddress(const WideString& address) = 0;
  virtual int IsReady() = 0;
  virtual std::intptr_t Reserved2(std::intptr_t value) = 0;
  virtual bool CanGoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual WideString GetFocusedLinkUrl() = 0;
  virtual EventQueue& GetEventQueue() = 0;
  virtual int CountCards() = 0;
  virtual bool GoToHistoryOffset(std::int32_t offset) = 0;
  virtual std::string GetAccept() = 0;
  virtual void SetAccept(const char* text) = 0;
  virtual std::string GetExtraHeaders() = 0;
  virtual void SetExtraHeaders(const char* text) = 0;
  // The WSP encoding version of the stack session's handle.
  virtual int SetStackParam(std::uint32_t value) = 0;
  virtual std::int32_t GetStackParam() = 0;
  virtual int SetMaxRequests(std::int32_t count) = 0;
  virtual std::int32_t GetMaxRequests() = 0;
  virtual ResourceMap& GetResourceMap() = 0;
  virtual bool GetShowErrorPages() = 0;
  virtual void SetShowErrorPages(bool show) = 0;
  virtual VisitedStore* GetVisitedStore() = 0;
  // The scroll position and focused element kept in the current back/forward entry.
  virtual void SetEntryScroll(std::int32_t x, std::int32_t y) = 0;
  virtual void GetEntryScroll(std::int32_t& x, std::int32_t& y) = 0;
  virtual void SetEntryFocus(std::int32_t index) = 0;
  virtual std::int32_t GetEntryFocus() = 0;
};
