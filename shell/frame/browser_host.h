// The shell's browser engine: the controller completed with the host's
// operations. Every UI callback of the controller becomes an event on the
// host's own queue and a wake-up (0x8011) for the main frame, the parent
// of the view's host window, which drains the queue on the UI thread in
// its own order. Callbacks may come from any thread; the queue locks and
// the wake-up is a post, so the host never waits for the UI.
#pragma once

#include <cstdint>
#include <memory>

#include "controller/browser_controller.h"
#include "loading/events/event_queue.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"

// The wake-up the main frame drains the host queue on.
constexpr UINT kMessageEngineEvents = 0x8011;

// The codes of the host queue's events.
enum HostEventCode : std::int32_t {
  kHostDocumentReady = 0,
  kHostParsed = 1,
  kHostDocumentFailed = 2,
  kHostPageDone = 3,
  kHostIdle = 4,
  kHostRequestStarted = 5,  // owns a ResponseInfo
  kHostResponseInfo = 6,    // owns a ResponseInfo
  kHostLoadFailed = 7,      // owns a StatusInfo
  kHostConnected = 8,
  kHostConnectFailed = 9,   // owns a StatusInfo
  kHostLoaderNotice = 10,
  kHostScriptStarted = 16,  // owns a StatusInfo
  kHostScriptEnded = 17,    // owns a StatusInfo
  kHostScriptFailed = 18,   // owns a StatusInfo
  kHostScriptUrl = 19,      // owns a StatusInfo
  kHostReservedA = 20,
  kHostReservedB = 21,
  kHostReservedC = 22,
  kHostCookie = 24,  // the cookie text with its terminator
};

class BrowserHost : public BrowserController {
 public:
  BrowserHost() = default;
  // The queue goes first, discarding what is left, then the controller.
  ~BrowserHost() override;

  // A load runs from the navigation that started a request (or the start
  // of a request for a page) until the engine has reported the page done
  // and has nothing queued or in flight, or until the connection failed;
  // meanwhile the program counts as busy, so a headless script's `settle`
  // waits for it. TrackLoading follows every navigation call;
  // FinishLoading every pass of the loader's event pump.
  void TrackLoading();
  void FinishLoading();

  bool IsLoading() const { return m_loading; }
  // A page's request, or the session it waits for, is pending: from the
  // navigation that queued it until the page is done or stopped, or the
  // connection failed.
  bool IsPageLoading() const { return m_loading && !m_pageDone; }

  // Navigation, tracked.
  void OpenUrl(const WideString& url, bool relative, std::uint32_t pageFlags) override;
  bool Back() override;
  bool Forward() override;
  bool Reload(std::intptr_t a, std::intptr_t b) override;
  void ActivateElement(Node* element, int flag) override;
  void Submit(const char* url, const char* contentType, const char* body, std::size_t length, bool post,
              SubmittedPassword password) override;

  // BrowserEngine.
  int OpenTypedAddress(const WideString& address, const WideString& contentType, const void* body,
                       std::uint32_t length) override;
  void WakeUi() override;
  int SetLocalAddress(const WideString& address) override;
  int IsReady() override { return 1; }
  std::intptr_t Reserved2(std::intptr_t value) override { return value; }
  bool CanGoBack() override;
  bool CanGoForward() override;
  // The address of the focused link as the page gives it; empty without one.
  WideString GetFocusedLinkUrl() override;
  // The title of the card or page shown, WML variables substituted.
  WideString GetTitle();
  EventQueue& GetEventQueue() override { return m_events; }
  int CountCards() override;
  bool GoToHistoryOffset(std::int32_t offset) override;
  std::string GetAccept() override;
  void SetAccept(const char* text) override;
  std::string GetExtraHeaders() override;
  void SetExtraHeaders(const char* text) override;
  VisitedStore* GetVisitedStore() override;

  // The controller's UI callbacks, queued.
  void OnLoadEnded(bool stopped) override;
  void OnIdle() override { Notify(kHostIdle); }
  void OnRequestInfo(std::unique_ptr<ResponseInfo>& info) override;
  void OnResponseInfo(std::unique_ptr<ResponseInfo>& info) override { Notify(kHostResponseInfo, info); }
  void OnLoadFailed(std::unique_ptr<StatusInfo>& status) override { Notify(kHostLoadFailed, status); }
  void OnParseState(bool failed) override { Notify(failed ? kHostDocumentFailed : kHostDocumentReady); }
  void OnDocumentReady() override { Notify(kHostParsed); }
  void OnConnected() override { Notify(kHostConnected); }
  void OnConnectFailed(std::unique_ptr<StatusInfo>& status) override;
  void OnLoaderNotice(ObjectEvent&) override { Notify(kHostLoaderNotice); }
  void OnScriptStarted(std::unique_ptr<StatusInfo>& status) override { Notify(kHostScriptStarted, status); }
  void OnScriptEnded(std::unique_ptr<StatusInfo>& status) override;
  void OnScriptFailed(std::unique_ptr<StatusInfo>& status) override { Notify(kHostScriptFailed, status); }
  void OnScriptUrl(std::unique_ptr<StatusInfo>& status) override { Notify(kHostScriptUrl, status); }
  void OnReservedA(std::unique_ptr<StatusInfo>& object) override { Notify(kHostReservedA, object); }
  void OnReservedB(std::unique_ptr<StatusInfo>& object) override { Notify(kHostReservedB, object); }
  void OnReservedC() override { Notify(kHostReservedC); }
  void OnCookieReceived(const char* text) override;

  // WMLScript's dialogs, shown by the shell.
  void ShowAlert(const WideString& message) override;
  bool ShowConfirm(const WideString& message, const WideString& okLabel, const WideString& cancelLabel) override;
  WideString ShowPrompt(const WideString& message, const WideString& defaultText) override;

 private:
  // The main frame: the parent of the view's host window.
  HWND Frame();
  void Notify(std::int32_t code);
  bool SessionIdle();
  void EndLoading();
  template <typename T>
  void Notify(std::int32_t code, std::unique_ptr<T>& object) {
    m_events.PostObject(code, object);
    WakeUi();
  }

  EventQueue m_events;
  bool m_loading = false;
  bool m_pageDone = false;
};
