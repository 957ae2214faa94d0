// Responses from the network, on the thread that delivers the stack's callback.
#include <algorithm>
#include <ctime>

#include "base/http/header_lookup.h"
#include "base/text/charset_maps.h"
#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/fetcher/fetcher.h"
#include "loading/fetching/fetcher/response_cookies.h"
#include "loading/request/page_request.h"

namespace {

bool IsRedirectStatus(std::int32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsLoadableScheme(const Url& url) { return url.Scheme() == UrlScheme::Http || url.Scheme() == UrlScheme::Https; }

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

// 307 and 308 repeat a POST with its body; after the others the request
// goes on as a GET without one.
bool RedirectKeepsMethod(std::int32_t status) { return status == 307 || status == 308; }

}  // namespace

void Fetcher::OnResult(std::int32_t tag, const char* url, unsigned error, const std::uint8_t* body,
                       std::uint32_t length, const char* contentType, std::int32_t status, const char* headers,
                       bool last) {
  const char* headerText = headers != nullptr ? headers : "";
  ScopedLock lock(&mutex_);
  if (Stopping()) return;
  resultCode_ = static_cast<std::int32_t>(error);
  contentInfo_.status = status != 0 ? status : ParseStatusLine(headerText);
  if (error == 0 && status == 503 && *headerText == 0 && length == 0) {
    // No server said this: the stack could not connect or lost the answer.
    resultCode_ = kFetchConnectFailed;
    contentInfo_.status = 0;
  }
  if (IsRedirectStatus(status)) {
    std::int32_t code;
    {
      Released released(&mutex_);
      code = FollowRedirect(tag, url, status, headerText, last);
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
  ResponseComplete(tag, url, code, body, length, headerText, info, last, false, nullptr);
}

std::int32_t Fetcher::FollowRedirect(std::int32_t id, const char* url, std::int32_t status, const char* headers,
                                     bool last) {
  PageRequest request;
  Url page;
  {
    ScopedLock lock(&mutex_);
    request = current_;
    page = current_.GetUrl();
  }
  // A sub-resource is always a GET: the page's form body never goes with it,
  // nor anything else the user typed.
  if (id != 0) {
    request.SetPost(false);
    request.SetHoldsTypedPassword(false);
  }
  request.GetUrl().Resolve(url != nullptr ? url : "", true);
  const Url answered = request.GetUrl();
  if (CookiesAllowed()) FileResponseCookies(cookies_, headers, answered);

  auto location = FindHeaderValue(headers, "location");
  if (!location) {
    EndRedirect(id, url, kFetchRedirectWithoutLocation, headers, last);
    return 0;
  }
  bool tooMany;
  {
    ScopedLock lock(&mutex_);
    tooMany = redirects_[id] >= kMaxRedirects;
  }
  if (tooMany) {
    EndRedirect(id, url, kFetchTooManyRedirects, headers, last);
    return 0;
  }

  if (!request.GetUrl().Resolve(*location, true) || !IsLoadableScheme(request.GetUrl())) {
    EndRedirect(id, url, kFetchBadRedirectTarget, headers, last);
    return 0;
  }
  // Credentials go only where they were given: the same scheme, host and port.
  if (!Url::SameOrigin(request.GetUrl(), answered) || !Url::SameOrigin(request.GetUrl(), page)) {
    request.SetUserName("");
    request.SetPassword("");
  }
  if (!RedirectKeepsMethod(status)) request.SetPost(false);
  if (!Redirect(id, request, headers, location->c_str(), last)) return ResultCode();
  {
    ScopedLock lock(&mutex_);
    ++redirects_[id];
  }
  SetCookieLine(request);
  Enqueue(this, id, request);
  return ResultCode();
}

void Fetcher::EndRedirect(std::int32_t id, const char* url, std::int32_t code, const char* headers, bool last) {
  ContentInfo info{kContentUnknown, nullptr, ParseStatusLine(headers), 0};
  ResponseComplete(id, url, code, nullptr, 0, headers, info, last, false, nullptr);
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
      // 0 would mean "the default lifetime": an expiry already past stays past.
      const std::int64_t when = AddSeconds(std::time(nullptr), ParseDeltaSeconds(*maxAge));
      expiry = static_cast<std::uint32_t>(std::clamp<std::int64_t>(when, 1, UINT32_MAX));
    }
  }
  CacheEntry entry;
  entry.url = url != nullptr ? url : "";
  entry.expiry = expiry;
  entry.contentType = contentType != nullptr ? contentType : "";
  entry.codePage = codePage;
  // A cookie belongs to the response that set it: kept in the cache, a
  // session cookie would come back from every later load, after the session
  // and after the jar was cleared.
  entry.headers = WithoutHeader(WithoutHeader(headers != nullptr ? headers : "", "set-cookie"), "set-cookie2");
  entry.body = body;
  entry.bodyLength = length;
  cache_.Store(entry);
}
