// Responses from the network, on the thread that delivers the stack's callback.
#include <cstdlib>
#include <ctime>

#include "base/http/header_lookup.h"
#include "base/text/charset_maps.h"
#include "engine/fetching/cache/disk_cache.h"
#include "engine/fetching/cookies/cookie_jar.h"
#include "engine/fetching/fetcher/fetcher.h"
#include "engine/fetching/fetcher/response_cookies.h"
#include "engine/request/page_request.h"

namespace {

bool IsRedirectStatus(std::int32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307;
}

// Releases a held mutex for a call out and takes it back afterwards.
class Released {
 public:
  explicit Released(Mutex* mutex) : mutex_(mutex) { MutexUnlock(mutex_); }
  ~Released() { MutexLock(mutex_); }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;

 private:
  Mutex* mutex_;
};

std::string HostOf(const Url& url) {
  const char* host = url.GetPart(UrlPart::Host);
  return host != nullptr ? host : "";
}

}  // namespace

void Fetcher::OnResult(std::int32_t tag, const char* url, unsigned error, const std::uint8_t* body,
                       std::uint32_t length, const char* contentType, std::int32_t status, const char* headers,
                       bool last) {
  const char* headerText = headers != nullptr ? headers : "";
  ScopedLock lock(&mutex_);
  if (Stopping()) return;
  resultCode_ = static_cast<std::int32_t>(error);
  contentInfo_.status = status != 0 ? status : ParseStatusLine(headerText);
  if (IsRedirectStatus(status)) {
    std::int32_t code;
    {
      Released released(&mutex_);
      code = FollowRedirect(tag, url, headerText, last);
    }
    if (code == 0 || Stopping()) return;
  }
  std::string mimeType;
  if (contentType != nullptr && *contentType != 0) {
    mimeType = contentType;
  } else if (auto found = FindHeaderValue(headerText, "content-type")) {
    mimeType = *found;
  }
  responseMimeType_ = mimeType;
  contentInfo_.mimeType = responseMimeType_.c_str();
  contentInfo_.type = LookupContentType(mimeType.c_str(), false);
  auto charset = FindHeaderParameter(mimeType, "charset");
  contentInfo_.codePage = charset ? static_cast<std::int32_t>(CharsetMaps::Instance().CodePageOf(*charset)) : 0;
  if (resultCode_ == 0 && status == 200) StoreInCache(url, headerText, mimeType.c_str(), contentInfo_.codePage, body, length);

  // Another response may overwrite the fields while the listener runs unlocked.
  ContentInfo info = contentInfo_;
  info.mimeType = mimeType.c_str();
  const std::int32_t code = resultCode_;
  Released released(&mutex_);
  ResponseComplete(tag, url, code, body, length, headerText, info, last, false);
}

std::int32_t Fetcher::FollowRedirect(std::int32_t id, const char* url, const char* headers, bool last) {
  PageRequest request;
  std::string pageHost;
  {
    ScopedLock lock(&mutex_);
    request = current_;
    pageHost = HostOf(current_.GetUrl());
  }
  auto location = FindHeaderValue(headers, "location");
  if (!location) return ResultCode();
  request.GetUrl().Resolve(url != nullptr ? url : "", true);
  const Url answered = request.GetUrl();
  if (CookiesAllowed()) FileResponseCookies(cookies_, headers, answered);

  bool tooMany;
  {
    ScopedLock lock(&mutex_);
    tooMany = redirects_[id] >= kMaxRedirects;
  }
  if (tooMany) {
    ContentInfo info{kContentUnknown, nullptr, ParseStatusLine(headers), 0};
    ResponseComplete(id, url, kFetchTooManyRedirects, nullptr, 0, headers, info, last, false);
    return 0;
  }

  const bool resolved = request.GetUrl().Resolve(*location, true);
  // Credentials go only to the host they were given for.
  const std::string target = HostOf(request.GetUrl());
  if (!resolved || target != HostOf(answered) || target != pageHost) {
    request.SetUserName("");
    request.SetPassword("");
  }
  if (!Redirect(id, request, headers, location->c_str(), last) || !resolved) return ResultCode();
  {
    ScopedLock lock(&mutex_);
    ++redirects_[id];
  }
  SetCookieLine(request);
  if (ParseStatusLine(headers) == 302) request.SetPost(false);
  if (session_ != nullptr) session_->Enqueue(this, id, request);
  return ResultCode();
}

std::int32_t Fetcher::ResultCode() {
  ScopedLock lock(&mutex_);
  return resultCode_;
}

void Fetcher::StoreInCache(const char* url, const char* headers, const char* contentType, std::int32_t codePage,
                           const std::uint8_t* body, std::uint32_t length) {
  if (body == nullptr || length == 0) return;
  auto cacheControl = FindHeaderValue(headers, "cache-control");
  auto pragma = FindHeaderValue(headers, "pragma");
  if (cacheControl) {
    for (const char* token : {"no-store", "private", "no-cache"}) {
      if (HasDirective(*cacheControl, token)) return;
    }
  } else if (pragma && HasDirective(*pragma, "no-cache")) {
    return;
  }
  if (current_.IsPost() && !cacheControl && !pragma) return;
  std::uint32_t expiry = 0;
  if (cacheControl) {
    if (auto maxAge = FindHeaderParameter(*cacheControl, "max-age")) {
      expiry = static_cast<std::uint32_t>(std::time(nullptr) + std::strtol(maxAge->c_str(), nullptr, 10));
    }
  }
  CacheEntry entry;
  entry.url = url != nullptr ? url : "";
  entry.expiry = expiry;
  entry.contentType = contentType != nullptr ? contentType : "";
  entry.codePage = codePage;
  entry.headers = headers != nullptr ? headers : "";
  entry.body = body;
  entry.bodyLength = length;
  cache_.Store(entry);
}
