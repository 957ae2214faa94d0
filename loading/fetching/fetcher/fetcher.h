// The network side of a page loader: reads file: URLs, answers from the disk
// cache, queues requests on its stack session and pumps them on its loader
// thread, follows redirects, works out the content type and stores
// cacheable responses. What it finds it reports through the open
// operations, which the page loader implements.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "loading/content/content_type.h"
#include "loading/fetching/session/stack_session.h"
#include "loading/request/typed_passwords.h"
#include "stack/sys/threads.h"

class CookieJar;
class DiskCache;
class EventBytes;
class LockedPageRequest;
class PageRequest;

struct ContentInfo {
  ContentType type = kContentTextPlain;
  const char* mimeType = nullptr;
  std::int32_t status = 0;
  std::int32_t codePage = 0;
};

// Result codes of the fetcher's own.
constexpr std::int32_t kFetchFileUnreadable = -8;
constexpr std::int32_t kFetchNotQueued = -9;
constexpr std::int32_t kFetchBadScheme = -10;
constexpr std::int32_t kFetchTooManyRedirects = -11;
constexpr std::int32_t kFetchRedirectWithoutLocation = -12;
// The server could not be reached or broke off its answer (the stack's own
// 503, which comes without any header).
constexpr std::int32_t kFetchConnectFailed = -13;
// A redirect to an address that does not parse or that the fetcher cannot
// load (ftp:, data:, ...).
constexpr std::int32_t kFetchBadRedirectTarget = -14;

class Fetcher : public StackSessionListener {
 public:
  static constexpr std::uint32_t kBodyLimit = 0x1400000;
  static constexpr int kMaxRedirects = 20;

  struct Resource {
    std::string url;  // absolute
    std::int32_t id;
  };

  Fetcher(LockedPageRequest& current, CookieJar& cookies, DiskCache& cache);
  ~Fetcher() override;
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  // Loads the current request: 0, or kFetchFileUnreadable, kFetchNotQueued, kFetchBadScheme.
  std::int32_t Start(StackSessionListener* listener, bool reload);
  void FetchResources(const std::vector<Resource>& resources, bool noCache);
  // Texts the user typed into password fields, kept with those noted before:
  // every request that carries one from now on, the page's, a sub-resource's
  // or a redirect's, goes marked for the stack log to mask.
  void NoteTypedPasswords(const TypedPasswords& typed);
  int Configure(const char* host, std::uint16_t port, const char* user, const char* password, std::int32_t mode);
  int SetLocalAddress(const char* address);
  bool SetTimeouts(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  void Wake(bool stop);
  StackSession* Session() { return session_.get(); }

  // The StackSessionListener side, called by the session.
  void OnResult(std::int32_t tag, const char* url, unsigned error, const std::uint8_t* body, std::uint32_t length,
                const char* contentType, std::int32_t status, const char* headers, bool last) override;
  void OnResponseHeaders(std::int32_t tag, const char* url, std::uint32_t received, std::uint32_t headerLength,
                         const char* headers, hreq request, bool& claim, StackSessionListener*& requester) override;
  bool OnConnectionEvent(std::int32_t tag, const char* url, std::int32_t code, const char* text,
                         std::int32_t value) override;
  bool OnGatewayRedirect(const char* address, std::uint16_t port) override;
  void OnRequestStarted(std::int32_t tag, const char* url, const std::uint8_t* body, std::uint32_t length) override;
  void OnCertificate(std::int32_t tag, const char* url, const std::uint8_t* der, std::uint32_t length,
                     std::uint32_t& accept, std::int32_t error, std::int32_t depth, std::int32_t chainLength) override;

 protected:
  // The open operations, implemented by the page loader.
  // `held` is the block that holds the body when it has one of its own (a
  // file's), which the page loader keeps instead of a copy; else null.
  virtual void ResponseComplete(std::int32_t id, const char* url, std::int32_t code, const std::uint8_t* body,
                                std::uint32_t length, const char* headers, const ContentInfo& info, bool last,
                                bool fromCache, const EventBytes* held) = 0;
  // `request` already points at the Location target, an http or https
  // address, with the method it goes on with: a
  // POST only after 307 and 308, a GET without a body after the others and
  // for every sub-resource; true follows it.
  virtual bool Redirect(std::int32_t id, PageRequest& request, const char* headers, const char* location,
                        bool last) = 0;
  virtual void RequestStarted(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length) = 0;
  virtual bool ConnectionEvent(std::int32_t id, const char* url, std::int32_t code, const char* text) = 0;
  virtual bool GatewayRedirect(const char* address, std::uint16_t port) = 0;
  virtual bool CheckCertificate(std::int32_t id, const char* url, const std::uint8_t* der, std::uint32_t length,
                                std::int32_t error, std::int32_t depth) = 0;
  virtual void CheckContent(std::int32_t id, const char* url, std::uint32_t received, std::uint32_t headerLength,
                            const char* headers, hreq request, bool& claim, StackSessionListener*& requester) = 0;

  bool ReadFile(const char* path);
  bool LookupCache(std::int32_t id, PageRequest& request, bool last);
  // Aborts every request, ends the loader thread and closes the session.
  // A derived class calls it in its destructor, so that no response reaches
  // it half-destroyed; the base destructor calls it again harmlessly.
  void Stop();

 private:
  static DWORD LoaderThread(void* self);
  bool Stopping() const { return thread_.handle == nullptr && thread_.id == 0; }
  std::int32_t FollowRedirect(std::int32_t id, const char* url, std::int32_t status, const char* headers, bool last);
  // Ends a redirect that cannot be followed with `code`, as the request's result.
  void EndRedirect(std::int32_t id, const char* url, std::int32_t code, const char* headers, bool last);
  // The last result code, read under the fetcher's mutex: callers run unlocked.
  std::int32_t ResultCode();
  void StoreInCache(const char* url, const char* headers, const char* contentType, std::int32_t codePage,
                    const std::uint8_t* body, std::uint32_t length);
  bool CookiesAllowed() const;
  void SetCookieLine(PageRequest& request);
  // Queues `request` with the typed passwords noted so far.
  int Enqueue(StackSessionListener* requester, std::int32_t tag, PageRequest& request);
  bool RememberedCertificate(const std::string& host, const std::uint8_t* der, std::uint32_t length);
  // Gives the room of a body read from the cache back once it is handed
  // over or the read has failed.
  void ReleaseBody();

  LockedPageRequest& current_;
  std::unique_ptr<StackSession> session_;
  std::int32_t resultCode_ = 0;
  std::int32_t maxInFlight_ = StackSession::kDefaultMaxRequests;
  CookieJar& cookies_;
  DiskCache& cache_;
  // Bodies read from the disk cache.
  static constexpr std::size_t kBodyStart = 4096;
  std::vector<std::uint8_t> body_;
  std::string cacheMimeType_;
  std::string responseMimeType_;
  Mutex mutex_{};
  TypedPasswords typedPasswords_;  // under mutex_
  ThreadId thread_{};
  Condition work_{};
  // Work signalled while the loader thread was busy, so no wake is lost.
  bool workPending_ = false;
  ContentInfo contentInfo_{};
  // Redirects followed in a row, per request id.
  std::map<std::int32_t, int> redirects_;
  // Certificates the user accepted despite a problem, per host; never trusted for another host.
  Mutex certificateLock_{};
  std::map<std::string, std::set<std::string>> acceptedCertificates_;
};
