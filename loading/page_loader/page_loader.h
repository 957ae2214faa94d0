// The loader of one browser window: the current page request, the fetcher
// with its loader thread, the back/forward list, the event queue to the UI
// thread, the POST data waiting to be sent and the visited links. The
// navigation operations run on the UI thread; the fetcher's callbacks run
// on the loading threads and reach the UI only through events and
// synchronous questions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text/inline_buffer.h"
#include "loading/events/event_queue.h"
#include "loading/fetching/fetcher/fetcher.h"
#include "loading/fetching/visited/visited_store.h"
#include "loading/history/navigation_history.h"
#include "loading/page_loader/document_parsing.h"
#include "loading/page_loader/page_loader_listener.h"
#include "loading/page_loader/response_body.h"
#include "loading/request/page_request.h"
#include "markup/document/document_owner.h"

class CookieJar;
class DiskCache;
class PageLoader;
class SettingsStore;

// The fetcher a page loader embeds: forwards the open operations to it.
class PageFetcher : public Fetcher {
 public:
  PageFetcher(PageLoader& loader, LockedPageRequest& current, CookieJar& cookies, DiskCache& cache);
  ~PageFetcher() override;

  NavigationHistory& History() { return history_; }
  ParseTreeHolder& Holder() { return holder_; }
  void StopLoading() { Stop(); }
  std::int32_t m_historyMove = 0;
  std::int32_t m_authenticationAttempts = 0;

 protected:
  void ResponseComplete(std::int32_t id, const char* url, std::int32_t code, const std::uint8_t* body,
                        std::uint32_t length, const char* headers, const ContentInfo& info, bool last,
                        bool fromCache, const EventBytes* held) override;
  bool Redirect(std::int32_t id, PageRequest& request, const char* headers, const char* location,
                bool last) override;
  void RequestStarted(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length) override;
  bool ConnectionEvent(std::int32_t id, const char* url, std::int32_t code, const char* text) override;
  bool GatewayRedirect(const char* address, std::uint16_t port) override;
  bool CheckCertificate(std::int32_t id, const char* url, const std::uint8_t* der, std::uint32_t length,
                        std::int32_t error, std::int32_t depth) override;
  void CheckContent(std::int32_t id, const char* url, std::uint32_t received, std::uint32_t headerLength,
                    const char* headers, hreq request, bool& claim, StackSessionListener*& requester) override;

 private:
  PageLoader& loader_;
  NavigationHistory history_;
  ParseTreeHolder holder_;
};

class PageLoader {
 public:
  static constexpr std::uint32_t kPostLimit = 0x100000;
  static constexpr int kMaxAuthenticationAttempts = 3;
  // A compiled deck is no larger than its text, and its decoded text about
  // as large: any deck that loads as text loads compiled within the body's
  // bound, and a small body that expands further ends at it.
  static constexpr std::uint32_t kWmlcInputLimit = Fetcher::kBodyLimit;
  static constexpr std::uint32_t kWmlcOutputLimit = Fetcher::kBodyLimit;

  explicit PageLoader(PageLoaderListener& listener);
  PageLoader(PageLoaderListener& listener, CookieJar& cookies, DiskCache& cache);
  virtual ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  // Navigation, on the UI thread.
  bool StartNavigation(const PageRequest& request, bool reload);
  // `relative` marks an address that the page gave (a link, timer, event,
  // refresh or script) rather than one the user typed or chose: a page may
  // open file: addresses only when it is a file: page itself. So may Submit.
  bool OpenUrl(const char* text, bool relative, std::uint8_t contentChecked, std::uint32_t pageFlags);
  // Whether OpenUrl of `text` would only show another card or fragment of
  // the page shown, asking no server.
  bool OpensWithinPage(const char* text, bool relative);
  // kTooLarge: the data does not fit a request (the body is over its limit,
  // or the query would make the address longer than an address may be).
  // kRefused: nothing was asked for; an address the browser cannot read
  // then ends in its error page, as OpenUrl's does.
  enum class SubmitResult { kStarted, kRefused, kTooLarge };
  // `password`: what the data carries of a password the user typed
  // (PageRequest::HoldsTypedPassword, and for kSecure HoldsSecurePassword).
  SubmitResult Submit(const char* url, const void* data, std::uint32_t length, const char* type, bool post,
                      SubmittedPassword password = SubmittedPassword::kNone);
  bool Back();
  bool Forward();
  bool GoToHistoryOffset(std::int32_t index);
  bool Reload(std::intptr_t, std::intptr_t);
  void Stop();
  // Aborts the stack session's requests for one URL (none without a session).
  bool AbortUrl(const char* url);
  void RestoreRequest() { current_.RestoreCopy(); }
  void ApplySettings(const SettingsStore& settings);
  void FetchResources(const std::vector<Fetcher::Resource>& resources);
  std::uint8_t GetShowErrorPages() const { return showErrorPages_; }
  void SetShowErrorPages(std::uint8_t show) { showErrorPages_ = show; }

  // Used by the controller on the UI thread for its own built-in pages too.
  bool DeliverDocument(const char* text, std::uint32_t length, ContentType type, std::int32_t codePage,
                       const char* headers, bool postSource, bool force, bool noStartEvent);

  EventQueue& Events() { return events_; }
  LockedPageRequest& Current() { return current_; }
  NavigationHistory& History() { return fetcher_.History(); }
  VisitedStore& Visited() { return visited_; }
  PageFetcher& GetFetcher() { return fetcher_; }
  std::uint32_t PendingPostLength() const { return pendingPostLength_; }

  // Called by the fetcher (through PageFetcher), on the loading threads or,
  // for file: and cached answers, inside the UI call that started the load.
  void OnResponseComplete(std::int32_t id, const char* url, std::int32_t code, const std::uint8_t* body,
                          std::uint32_t length, const char* headers, const ContentInfo& info, bool last,
                          bool fromCache, const EventBytes* held);
  bool OnRedirect(std::int32_t id, PageRequest& request, const char* headers, const char* location, bool last);
  void OnRequestStarted(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length);
  bool OnConnectionEvent(std::int32_t id, const char* url, std::int32_t state, const char* text);
  bool OnGatewayRedirect(const char* target, std::uint16_t value);
  bool CheckCertificate(std::int32_t id, const char* url, const std::uint8_t* der, std::uint32_t length,
                        std::int32_t error, std::int32_t depth);
  void CheckContent(std::int32_t id, const char* url, std::uint32_t received, std::uint32_t headerLength,
                    const char* headers, hreq request, bool& claim, StackSessionListener*& requester);

 private:
  bool JumpToFragment();
  // Ends an open that cannot be made (an address the browser cannot read,
  // a file asked for by a page from the network) in its error page.
  void RefuseOpen(const char* text, std::int32_t errorCode);
  // Whether the current page may open `target`: no file: address from a
  // page that is not one; refused in its error page.
  bool PageMayOpen(const Url& target);
  bool CheckAuthentication(std::int32_t status);
  std::uint8_t DownloadDecision(const char* url, const char* mimeType, const char* headers,
                                const std::uint8_t* body, std::uint32_t length, std::uint8_t preset);
  void PostResponseInfo(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length,
                        const char* mimeType, const char* headers, bool last, bool fromCache);
  void PostLoadFailed(const char* url, std::int32_t code, const char* text);
  void PostLoadingEnded(bool wake);
  // Files the response's cookies unless it came from the cache, then hands
  // the body on by its type.
  void Dispatch(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length, const char* headers,
                const ContentInfo& info, bool last, bool fromCache);
  void DeliverWml(const char* text, std::uint32_t length, std::int32_t codePage, const char* headers, bool retry);
  void DeliverCompiledWml(const std::uint8_t* body, std::uint32_t length, std::int32_t codePage,
                          const char* headers);
  void DeliverScript(const std::uint8_t* body, std::uint32_t length, bool compiled);
  void DeliverStyleSheet(std::int32_t id, const std::uint8_t* body, std::uint32_t length);
  void DeliverImage(std::int32_t id, const std::uint8_t* body, std::uint32_t length, const char* mimeType);
  void DeliverPlainText(const std::uint8_t* body, std::uint32_t length, std::int32_t codePage);
  void PostParsedDocument(bool cssCaseInsensitive);
  void FileCookies(const char* headers, const char* url);
  std::string RequestedUrl(std::int32_t id);
  std::string CurrentWholeUrl();
  // Keeps `body` for a retry of `url` and forgets it on any other navigation.
  void KeepPostForRetry(const PageRequest& request);
  void ShowNetworkError(const std::string& url, std::int32_t code);
  // Reports the failure of `url` and shows its error page, keeping no body for a retry.
  void ShowErrorPage(const std::string& url, std::int32_t code);

  PageLoaderListener& listener_;
  LockedPageRequest current_;
  PageFetcher fetcher_;
  EventQueue events_;
  ResponseBody responseBody_;
  std::map<std::string, std::vector<std::uint8_t>> acceptedCertificates_;
  std::uint8_t showErrorPages_ = 1;
  InlineBuffer<std::uint8_t, 4> pendingPost_;
  std::uint32_t pendingPostLength_ = 0;
  std::string pendingPostType_;
  bool pendingPostSecure_ = false;
  bool pendingPostTyped_ = false;
  // The URL the pending body was kept for; it is attached only to a retry
  // of that URL, the next navigation, by a link of the error page.
  std::string pendingPostUrl_;
  // Set while OpenUrl navigates to an address the page gave.
  bool fromPageLink_ = false;
  VisitedStore visited_;
  CookieJar& cookies_;
  DiskCache& cache_;
  bool cacheEnabled_ = true;
};
