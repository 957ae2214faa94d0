/*
 * Answers page and sub-resource requests from files, the disk cache or the network. File bodies
 * and cache hits go to ResponseComplete within the call to Start or FetchResources; other requests
 * are queued on the session, and Wake makes LoaderThread pump them. mutex_ guards the wake flag,
 * the redirect counts and the typed passwords. Configure or SetLocalAddress has to come before a
 * network request, because they create the session and Enqueue queues nothing without one. Most
 * session callbacks here are handed straight to the operations a derived class implements.
 */
#include "loading/fetching/fetcher/fetcher.h"

#include <cstring>
#include <memory>
#include <utility>

#include "loading/events/loader_event.h"
#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/files/whole_file.h"
#include "loading/request/page_request.h"
#include "loading/settings/settings_store.h"

Fetcher::Fetcher(LockedPageRequest& current, CookieJar& cookies, DiskCache& cache)
    : current_(current), cookies_(cookies), cache_(cache) {
  body_.reserve(kBodyStart);
  // The new thread uses mutex_ and work_ at once, so both are ready before ThreadCreate.
  MutexInit(&mutex_);
  MutexInit(&certificateLock_);
  CondInit(&work_);
  // The thread waits for the mutex until its handle is stored; a wake that
  // comes before it waits is kept in workPending_, so there is no need to
  // wait for it to start.
  ScopedLock lock(&mutex_);
  // Without a thread, handle and id are both zero, and Stop finds nothing to join.
  if (ThreadCreate(&thread_, nullptr, &Fetcher::LoaderThread, this) != 0) thread_ = ThreadId{};
}

Fetcher::~Fetcher() {
  Stop();
  CondDestroy(&work_);
  MutexDestroy(&certificateLock_);
  MutexDestroy(&mutex_);
}

void Fetcher::Stop() {
  if (session_ != nullptr) session_->Abort(nullptr);
  // Wake(true) zeroes thread_, which is how Stopping() learns of the end, so the handle is copied
  // first. The join runs without the mutex, which the loader thread needs to leave its loop. A
  // second Stop finds no session and no handle and does nothing more than signal.
  HANDLE thread = thread_.handle;
  Wake(true);
  if (thread != nullptr) ThreadJoin(thread, nullptr, nullptr);
  // The session goes while the mutex still exists: its destructor waits for
  // callbacks in progress, which find the fetcher stopping.
  session_.reset();
}

DWORD Fetcher::LoaderThread(void* self) {
  Fetcher* fetcher = static_cast<Fetcher*>(self);
  MutexLock(&fetcher->mutex_);
  for (;;) {
    if (!fetcher->workPending_ && CondWait(&fetcher->work_, &fetcher->mutex_) != 0) break;
    // Cleared before the pump, not after it: a Wake that arrives once the pump has begun then
    // leaves the flag set, and the next turn pumps again instead of waiting.
    fetcher->workPending_ = false;
    if (fetcher->Stopping()) break;
    if (fetcher->session_ != nullptr) fetcher->session_->Pump(&fetcher->mutex_);
    if (fetcher->Stopping()) break;
  }
  MutexUnlock(&fetcher->mutex_);
  return 0;
}

void Fetcher::Wake(bool stop) {
  ScopedLock lock(&mutex_);
  if (stop) thread_ = ThreadId{};
  workPending_ = true;
  CondSignal(&work_);
}

int Fetcher::Configure(const char* host, std::uint16_t port, const char* user, const char* password,
                       std::int32_t mode) {
  if (session_ == nullptr) {
    session_ = std::make_unique<StackSession>(this);
    session_->SetMaxRequests(maxInFlight_);
  }
  return session_->Configure(mode, host, port, user, password);
}

int Fetcher::SetLocalAddress(const char* address) {
  if (session_ == nullptr) session_ = std::make_unique<StackSession>(this);
  return session_->SetLocalAddress(address);
}

// Unlike the two setters above, this creates no session and returns false until there is one.
bool Fetcher::SetTimeouts(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return session_ != nullptr && session_->SetWtpTimers(a, b, c);
}

std::int32_t Fetcher::Start(StackSessionListener* listener, bool reload) {
  resultCode_ = 0;
  std::int32_t code = 0;
  const Url& url = current_.GetUrl();
  if (url.GetPart(UrlPart::Scheme) == nullptr) return resultCode_ = kFetchBadScheme;
  switch (url.Scheme()) {
    case UrlScheme::File:
      ReadFile(url.GetPart(UrlPart::Path));
      code = resultCode_;
      break;
    case UrlScheme::Http:
    case UrlScheme::Https: {
      if (!reload && LookupCache(0, current_, true)) {
        code = resultCode_;
        break;
      }
      {
        ScopedLock lock(&mutex_);
        // The page has id 0 on every load, so its count starts afresh here; otherwise redirects of
        // an earlier page would still be counted.
        redirects_[0] = 0;
      }
      if (Enqueue(listener != nullptr ? listener : this, 0, current_) == 0) {
        code = resultCode_ = kFetchNotQueued;
      } else {
        Wake(false);
      }
      break;
    }
    default:
      code = resultCode_ = kFetchBadScheme;
      break;
  }
  // Not the field: once woken, the loader thread may already have stored a
  // later request's result there.
  return code;
}

bool Fetcher::ReadFile(const char* path) {
  // Failure is assumed until a non-empty file has been read; an empty one counts as unreadable. On
  // failure ResponseComplete is not called, and the caller learns of it from the result code
  // alone.
  resultCode_ = kFetchFileUnreadable;
  contentInfo_ = ContentInfo{0, nullptr, 0, 0};
  const std::string text = path != nullptr ? path : "";
  std::shared_ptr<std::uint8_t[]> block;
  std::uint32_t length = 0;
  if (!text.empty() &&
      ReadWholeFile(WideString(platform::ToWide(text).c_str()), block, length, nullptr, kBodyLimit) && length > 0) {
    std::size_t dot = text.rfind('.');
    ContentType type = dot == std::string::npos ? kContentUnknown : LookupContentType(text.c_str() + dot, true);
    contentInfo_ = ContentInfo{type, kContentTypes[type].mimeType, 200, 0};
    resultCode_ = 0;
  }
  if (resultCode_ != 0) return false;
  const char* whole = current_.GetUrl().GetPart(UrlPart::Whole);
  // `body` takes over the block, so the raw pointer passed below stays valid during the call; a
  // receiver that wants the bytes longer keeps the block through `held`.
  const EventBytes body(std::move(block), length);
  ResponseComplete(0, whole, 0, body.Data(), body.Length(), "", contentInfo_, true, false, &body);
  return true;
}

bool Fetcher::LookupCache(std::int32_t id, PageRequest& request, bool last) {
  const char* whole = request.GetUrl().GetPart(UrlPart::Whole);
  std::string headers;
  std::int32_t codePage = 0;
  if (whole == nullptr || !cache_.Lookup(whole, cacheMimeType_, codePage, headers, body_)) {
    ReleaseBody();
    return false;
  }
  // The type name points into cacheMimeType_ and the body into body_, both reused by the next
  // lookup. With no `held` block to keep, the receiver must copy what it needs before ReleaseBody
  // runs.
  ContentInfo info{LookupContentType(cacheMimeType_.c_str(), false), cacheMimeType_.c_str(), 200, codePage};
  resultCode_ = 0;
  ResponseComplete(id, whole, 0, body_.data(), static_cast<std::uint32_t>(body_.size()), headers.c_str(), info,
                   last, true, nullptr);
  ReleaseBody();
  return true;
}

void Fetcher::ReleaseBody() {
  // Whoever kept the body copied it; a big cached body's buffer is not held
  // for the pages after it, nor after a read that failed.
  if (body_.capacity() > kBodyStart) {
    // clear() alone would keep the capacity; swapping with an empty vector frees it. A body of
    // 3000 bytes leaves the starting buffer in place, one of a megabyte does not.
    std::vector<std::uint8_t>().swap(body_);
    body_.reserve(kBodyStart);
  }
  body_.clear();
}

void Fetcher::FetchResources(const std::vector<Resource>& resources, bool noCache) {
  if (resources.empty()) return;
  PageRequest request(current_);
  // Falls only on cache hits, so a hit is marked last only when all the others were hits too.
  // Three cached resources see 2, 1 and 0, and the third is last; if one of them is queued
  // instead, the two hits see 2 and 1 and neither is.
  std::size_t remaining = resources.size() - 1;
  const Url page = current_.GetUrl();
  for (const Resource& resource : resources) {
    if (!request.GetUrl().Set(resource.url, false)) continue;
    // Credentials go only where they were given: the same scheme, host and port.
    if (!Url::SameOrigin(page, request.GetUrl())) {
      request.SetUserName("");
      request.SetPassword("");
    } else {
      // One request object serves the whole list, so a resource from another origin may have
      // emptied these just before.
      request.SetUserName(current_.UserName());
      request.SetPassword(current_.Password());
    }
    {
      ScopedLock lock(&mutex_);
      redirects_[resource.id] = 0;
    }
    if (!noCache && LookupCache(resource.id, request, remaining == 0)) {
      if (remaining > 0) --remaining;
      continue;
    }
    // Set for each queued resource, even when no cookie applies: the empty line then replaces the
    // one left by the resource before.
    SetCookieLine(request);
    Enqueue(this, resource.id, request);
  }
  // One wake after the loop covers the whole batch.
  Wake(false);
}

void Fetcher::NoteTypedPasswords(const TypedPasswords& typed) {
  ScopedLock lock(&mutex_);
  typedPasswords_.Add(typed);
}

int Fetcher::Enqueue(StackSessionListener* requester, std::int32_t tag, PageRequest& request) {
  if (session_ == nullptr) return 0;
  TypedPasswords typed;
  {
    // The lock covers only the copy, so the session's own Enqueue is called without mutex_ held.
    ScopedLock lock(&mutex_);
    typed = typedPasswords_;
  }
  return session_->Enqueue(requester, tag, request, typed);
}

void Fetcher::SetCookieLine(PageRequest& request) {
  const Url& url = request.GetUrl();
  const std::string line = cookies_.GetCookieHeader(url.GetPart(UrlPart::Host), url.GetPart(UrlPart::Path),
                                                    url.Scheme() == UrlScheme::Https);
  request.SetCookieLine(line.c_str());
}

bool Fetcher::CookiesAllowed() const { return SettingsStore::Instance().GetBool(kSettingAllowCookies); }

void Fetcher::OnResponseHeaders(std::int32_t tag, const char* url, std::uint32_t received, std::uint32_t headerLength,
                                const char* headers, hreq request, bool& claim, StackSessionListener*& requester) {
  CheckContent(tag, url, received, headerLength, headers, request, claim, requester);
}

bool Fetcher::OnConnectionEvent(std::int32_t tag, const char* url, std::int32_t code, const char* text,
                                std::int32_t) {
  return ConnectionEvent(tag, url, code, text);
}

bool Fetcher::OnGatewayRedirect(const char* address, std::uint16_t port) { return GatewayRedirect(address, port); }

void Fetcher::OnRequestStarted(std::int32_t tag, const char* url, const std::uint8_t* body, std::uint32_t length) {
  RequestStarted(tag, url, body, length);
}
