// What the fetcher reports while a load is in flight: requests started,
// connection events, redirects, certificate problems and response heads.
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/loader_query.h"
#include "loading/page_loader/page_loader.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"

namespace {

// Gives an empty string for a null or unreadable address, which CheckCertificate takes as the sign
// to fall back on the current page's host.
std::string HostOf(const char* url) {
  Url parsed;
  if (url == nullptr || !parsed.Set(url, false)) return "";
  return parsed.GetPart(UrlPart::Host);
}

// Looks the cookies up by the request's own host, path and scheme, so the request must already
// hold its final address. The line is set even when the jar has nothing to send, so that cookies
// chosen for an earlier address are not kept.
void SetCookieLineFor(PageRequest& request, CookieJar& jar) {
  const Url& url = request.GetUrl();
  const std::string line =
      jar.GetCookieHeader(url.GetPart(UrlPart::Host), url.GetPart(UrlPart::Path), url.Scheme() == UrlScheme::Https);
  request.SetCookieLine(line.c_str());
}

// The target's whole text with the fragment the page goes on with: the
// Location's own, else the one of the address redirected, which HTTP keeps
// across redirects (a unit's fragment names the function that runs).
std::string WithFragment(const Url& target, const Url& redirected) {
  std::string text = target.GetPart(UrlPart::Whole);
  const char* fragment = target.GetPart(UrlPart::Fragment);
  if (*fragment == 0) fragment = redirected.GetPart(UrlPart::Fragment);
  if (*fragment != 0) text.append("#").append(fragment);
  return text;
}

}  // namespace

// Sub-resources are found by their registered id. For the page, the text first asked for is
// preferred, since it survives redirects that change the address itself; the whole current address
// serves when there is no such text.
std::string PageLoader::RequestedUrl(std::int32_t id) {
  if (auto registered = listener_.LookupResource(id)) return *registered;
  const char* requested = current_.GetUrl().RequestedText();
  if (requested != nullptr && *requested != 0) return requested;
  return CurrentWholeUrl();
}

void PageLoader::OnRequestStarted(std::int32_t id, const char* url, const std::uint8_t* body,
                                  std::uint32_t length) {
  // The facts are gathered before the question below, because Ask returns only once the UI thread
  // has answered and the current request may be another one by then.
  const std::string requested = RequestedUrl(id);
  auto info = std::make_unique<ResponseInfo>(id != 0, url, requested.c_str(), EventBytes(body, length), nullptr,
                                             nullptr, false, false);
  ConnectQuery query;
  query.url = url != nullptr ? url : "";
  // The answer is not read: a started request goes on whatever it is. The event is posted after
  // Ask returns, so the UI side meets the question first.
  listener_.Ask(query);
  events_.PostObject(kEventRequestInformation, info);
  listener_.Wake();
}

// Only state -1 is a question, and its answer becomes the result. State 0 posts that the
// connection is up, and any other value is posted as a failure code; both return true because
// nothing is left to decide.
bool PageLoader::OnConnectionEvent(std::int32_t id, const char* url, std::int32_t state, const char* text) {
  if (state == -1) {
    ConnectQuery query;
    query.url = url != nullptr ? url : "";
    listener_.Ask(query);
    return query.answer != 0;
  }
  if (state == 0) {
    events_.Post(kEventConnected);
    listener_.Wake();
    return true;
  }
  // The address of the request that the failure ended; none when no
  // request reports it (the shell then says that no connection came up).
  const std::string resource = listener_.LookupResource(id).value_or(url != nullptr ? url : "");
  auto status = std::make_unique<StatusInfo>(resource.c_str(), state, "", text);
  events_.PostObject(kEventConnectionFailed, status);
  listener_.Wake();
  return true;
}

bool PageLoader::OnGatewayRedirect(const char* target, std::uint16_t value) {
  // A zero value names no usable target, so it is reported as a failed connection. Id 0 and the
  // null URL go through OnConnectionEvent like any other failure.
  if (value == 0) {
    OnConnectionEvent(0, nullptr, StackSession::kConnectionFailed, "");
    return false;
  }
  RedirectQuery query;
  query.target = target != nullptr ? target : "";
  query.value = value;
  listener_.Ask(query);
  return query.answer != 0;
}

// Returns whether the fetcher may follow the redirect. `request` already holds the target, while
// current_ still holds the address redirected until the user has agreed.
bool PageLoader::OnRedirect(std::int32_t id, PageRequest& request, const char*, const char* location, bool last) {
  const char* target = request.GetUrl().GetPart(UrlPart::Whole);
  std::uint8_t answer = 0;
  // An empty target skips the question and leaves the answer at 0, so it ends like a redirect the
  // user declined.
  if (target != nullptr && *target != 0) {
    RedirectQuery query;
    query.target = location != nullptr ? location : "";
    // The body kept by a 307 or 308 would leave the encrypted road here.
    const bool inClear =
        request.IsPost() && request.HoldsSecurePassword() && request.GetUrl().Scheme() == UrlScheme::Http;
    if (inClear) {
      query.passwordInClearTo = target;
      // Preset to refusal, so the password goes out unencrypted only if the listener writes
      // another answer.
      query.answer = 0;
    }
    // Assigned() is compared across the question to notice a navigation made meanwhile. In that
    // case neither current_ is changed nor an end of loading posted, since both now concern the
    // other page.
    const std::uint32_t asked = current_.Assigned();
    listener_.Ask(query);
    // Another page asked for while the user answered has ended this load.
    if (current_.Assigned() != asked) return false;
    answer = query.answer;
    // Once the user has agreed to send it in clear, the mark is dropped, so a further http hop of
    // the same request does not ask again. For the page the cleared mark is copied to current_
    // below.
    if (inClear && answer != 0) request.SetHoldsSecurePassword(false);
  }
  if (answer == 0) {
    if (last) PostLoadingEnded(true);
    return false;
  }
  // The fetcher sets the target's cookie line itself once the redirect is followed.
  if (id == 0) {
    // The page is now the target; the address first asked for stays as the requested text.
    current_.GetUrl().Resolve(WithFragment(request.GetUrl(), current_.GetUrl()), false);
    // Must follow Resolve, as the cookies are chosen by the address current_ holds now.
    SetCookieLineFor(current_, cookies_);
    // The check made for the old address does not count for the target: CheckContent will ask
    // again when the target's headers arrive.
    current_.SetContentChecked(false);
    // The fetcher decided whether the post goes on (307, 308) or turns into
    // a GET, and whether the credentials may follow.
    if (!request.IsPost()) current_.SetPost(false);
    current_.SetHoldsSecurePassword(request.HoldsSecurePassword());
    current_.SetHoldsTypedPassword(request.HoldsTypedPassword());
    current_.SetUserName(request.UserName());
    current_.SetPassword(request.Password());
  }
  return true;
}

// Returns true to go on with the connection despite the reported problem. The user's consent is
// remembered by host and holds only for the very same certificate bytes, so a changed certificate
// is asked about anew.
bool PageLoader::CheckCertificate(std::int32_t id, const char* url, const std::uint8_t* der, std::uint32_t length,
                                  std::int32_t error, std::int32_t depth) {
  if (der == nullptr || length == 0) return false;
  std::string host = HostOf(url);
  if (host.empty()) host = current_.GetUrl().GetPart(UrlPart::Host);
  auto remembered = acceptedCertificates_.find(host);
  if (remembered != acceptedCertificates_.end() && remembered->second.size() == length &&
      std::equal(remembered->second.begin(), remembered->second.end(), der)) {
    return true;
  }
  // Sub-resources never raise a question; they pass only through the remembered certificate above,
  // which is why that lookup comes first.
  if (id != 0) return false;

  // d2i_X509 advances the pointer it is given, so a copy is passed and `der` still points at the
  // start when the bytes are stored below.
  const unsigned char* cursor = der;
  X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(length));
  if (certificate == nullptr) {
    // OpenSSL keeps its errors in a queue per thread; entries left by the parsing could be
    // mistaken for a failure of the next TLS operation on this thread.
    ERR_clear_error();
    return false;
  }
  CertificateQuery query;
  query.error = error;
  // Only the certificate at depth 0 names the server, so issuers further up are not compared with
  // the host. The host may be a name or a literal IP address, and it is a mismatch only when both
  // checks fail.
  query.hostMismatch = error == X509_V_ERR_HOSTNAME_MISMATCH ||
                       (depth == 0 && X509_check_host(certificate, host.c_str(), host.size(), 0, nullptr) != 1 &&
                        X509_check_ip_asc(certificate, host.c_str(), 0) != 1);
  // X509_cmp_current_time gives a negative value for a past time, a positive one for a future time
  // and 0 on error. The comparisons include 0, so an unreadable date counts as invalid.
  query.datesInvalid = X509_cmp_current_time(X509_get0_notBefore(certificate)) >= 0 ||
                       X509_cmp_current_time(X509_get0_notAfter(certificate)) <= 0;
  X509_free(certificate);
  ERR_clear_error();
  listener_.Ask(query);
  // Any answer but 1 refuses and stores nothing, so the next connection asks again.
  if (query.answer != 1) return false;
  acceptedCertificates_[host].assign(der, der + length);
  return true;
}

// Asks once per page response, as soon as its headers are there, whether loading may go on.
// Sub-resources are not asked about.
void PageLoader::CheckContent(std::int32_t id, const char* url, std::uint32_t received, std::uint32_t headerLength,
                              const char* headers, hreq request, bool& claim, StackSessionListener*& requester) {
  if (id != 0 || headerLength == 0 || current_.ContentChecked()) return;
  // Set before the question, so that further data arriving for the same response does not ask a
  // second time.
  current_.SetContentChecked(true);
  ContentCheckQuery query;
  query.url = url != nullptr ? url : "";
  query.headers = headers != nullptr ? headers : "";
  query.received = received;
  query.request = request;
  query.claim = claim;
  query.requester = requester;
  listener_.Ask(query);
  if (query.answer == 1) {
    // The caller's values change only on consent; after a refusal they stay as they came in.
    claim = query.claim;
    requester = query.requester;
    return;
  }
  // There may be no session, but the end of loading is posted either way so the UI does not go on
  // waiting.
  if (StackSession* session = fetcher_.Session()) session->Abort(nullptr);
  PostLoadingEnded(true);
}

// The fetcher's open operations, forwarded.

PageFetcher::PageFetcher(PageLoader& loader, LockedPageRequest& current, CookieJar& cookies, DiskCache& cache)
    : Fetcher(current, cookies, cache), loader_(loader) {}

// Stops while the overrides below and the members they lead to still exist; in the base destructor
// a callback would no longer reach them.
PageFetcher::~PageFetcher() { Stop(); }

void PageFetcher::ResponseComplete(std::int32_t id, const char* url, std::int32_t code, const std::uint8_t* body,
                                   std::uint32_t length, const char* headers, const ContentInfo& info, bool last,
                                   bool fromCache, const EventBytes* held) {
  loader_.OnResponseComplete(id, url, code, body, length, headers, info, last, fromCache, held);
}

bool PageFetcher::Redirect(std::int32_t id, PageRequest& request, const char* headers, const char* location,
                           bool last) {
  return loader_.OnRedirect(id, request, headers, location, last);
}

void PageFetcher::RequestStarted(std::int32_t id, const char* url, const std::uint8_t* body, std::uint32_t length) {
  loader_.OnRequestStarted(id, url, body, length);
}

bool PageFetcher::ConnectionEvent(std::int32_t id, const char* url, std::int32_t code, const char* text) {
  return loader_.OnConnectionEvent(id, url, code, text);
}

// The port becomes `value` in OnGatewayRedirect, where 0 means failure.
bool PageFetcher::GatewayRedirect(const char* address, std::uint16_t port) {
  return loader_.OnGatewayRedirect(address, port);
}

bool PageFetcher::CheckCertificate(std::int32_t id, const char* url, const std::uint8_t* der, std::uint32_t length,
                                   std::int32_t error, std::int32_t depth) {
  return loader_.CheckCertificate(id, url, der, length, error, depth);
}

void PageFetcher::CheckContent(std::int32_t id, const char* url, std::uint32_t received, std::uint32_t headerLength,
                               const char* headers, hreq request, bool& claim, StackSessionListener*& requester) {
  loader_.CheckContent(id, url, received, headerLength, headers, request, claim, requester);
}
