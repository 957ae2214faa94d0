#include "loading/page_loader/page_loader.h"

#include <cstring>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/error_page.h"
#include "loading/settings/settings_store.h"

PageLoader::PageLoader(PageLoaderListener& listener)
    : PageLoader(listener, CookieJar::Instance(), DiskCache::Instance()) {}

PageLoader::PageLoader(PageLoaderListener& listener, CookieJar& cookies, DiskCache& cache)
    : listener_(listener),
      fetcher_(*this, current_, cookies, cache),
      pendingPost_(0, kPostLimit),
      cookies_(cookies),
      cache_(cache) {}

namespace {

// A GET of the page shown, from or to one of its fragments, that is not a
// reload: the page shows the fragment without a request.
bool IsJumpWithinPage(const Url& shown, const Url& target) {
  return Url::Equals(shown, target) &&
         (*shown.GetPart(UrlPart::Fragment) != 0 || *target.GetPart(UrlPart::Fragment) != 0);
}

}  // namespace

PageLoader::~PageLoader() {
  // No callback may reach the loader while its members go.
  fetcher_.StopLoading();
}

bool PageLoader::StartNavigation(const PageRequest& request, bool reload) {
  if ((SettingsStore::Instance().GetInt(kSettingInteractionLevel) & 1) != 0) return false;
  const char* requested = request.GetUrl().GetPart(UrlPart::Whole);
  if (requested == nullptr || *requested == 0) return false;

  const bool jump = !request.IsPost() && !reload && IsJumpWithinPage(current_.GetUrl(), request.GetUrl());
  if (!jump) Stop();

  const Url previous = current_.GetUrl();
  current_.Assign(request);
  // Credentials go only where they were given: the same scheme, host and port.
  if (!Url::SameOrigin(previous, current_.GetUrl())) {
    current_.SetUserName("");
    current_.SetPassword("");
  }

  const std::string whole = CurrentWholeUrl();
  if (pendingPostLength_ != 0) {
    // A body kept from a failed POST goes only with the retry of that
    // request: the next navigation, made by a link of the error page to the
    // same URL. Whatever comes next, the body is not kept for a later one
    // (a failed retry keeps it again).
    if (fromPageLink_ && !current_.IsPost() && whole == pendingPostUrl_ &&
        current_.SetBody(pendingPost_.Data(), pendingPostLength_, pendingPostType_.c_str())) {
      current_.SetHoldsSecurePassword(pendingPostSecure_);
      current_.SetHoldsTypedPassword(pendingPostTyped_);
    }
    pendingPostLength_ = 0;
    pendingPostUrl_.clear();
  }

  if (jump) return JumpToFragment();

  const Url& url = current_.GetUrl();
  if (url.Scheme() == UrlScheme::Mailto) {
    OnRequestStarted(0, whole.c_str(), nullptr, 0);
    current_.RestoreCopy();
    return false;
  }
  if (url.Scheme() != UrlScheme::File) {
    const std::string line = cookies_.GetCookieHeader(url.GetPart(UrlPart::Host), url.GetPart(UrlPart::Path),
                                                      url.Scheme() == UrlScheme::Https);
    current_.SetCookieLine(line.c_str());
  }
  current_.SetNoCache(reload);

  const std::int32_t code = fetcher_.Start(nullptr, reload);
  if (code == 0) {
    pendingPostLength_ = 0;
    pendingPostUrl_.clear();
    return true;
  }
  ShowNetworkError(whole, code);
  return false;
}

void PageLoader::ShowNetworkError(const std::string& url, std::int32_t code) {
  if (showErrorPages_ != 0) KeepPostForRetry(current_);
  ShowErrorPage(url, code);
}

void PageLoader::ShowErrorPage(const std::string& url, std::int32_t code) {
  const std::string page = BuildErrorPage(url, code, 0, true);
  PostLoadFailed(url.c_str(), code, "");
  if (showErrorPages_ == 0) return;
  DeliverDocument(page.c_str(), static_cast<std::uint32_t>(page.size()), kContentXhtml, 0, nullptr, true, false,
                  false);
}

void PageLoader::KeepPostForRetry(const PageRequest& request) {
  if (!request.IsPost() || request.BodyLength() == 0 || !pendingPost_.Reserve(request.BodyLength())) {
    pendingPostLength_ = 0;
    pendingPostUrl_.clear();
    return;
  }
  std::memcpy(pendingPost_.Data(), request.Body(), request.BodyLength());
  pendingPostLength_ = request.BodyLength();
  const char* type = request.GetBodyType();
  pendingPostType_ = type != nullptr && *type != 0 ? type : PageRequest::kDefaultBodyType;
  pendingPostSecure_ = request.HoldsSecurePassword();
  pendingPostTyped_ = request.HoldsTypedPassword();
  const char* whole = request.GetUrl().GetPart(UrlPart::Whole);
  pendingPostUrl_ = whole != nullptr ? whole : "";
}

bool PageLoader::JumpToFragment() {
  if (fetcher_.m_historyMove == 0) fetcher_.History().Push(current_);
  const char* fragment = current_.GetUrl().GetPart(UrlPart::Fragment);
  events_.Post(kEventJumpToFragment, fragment, static_cast<std::uint32_t>(std::strlen(fragment) + 1));
  listener_.Wake();
  return true;
}

bool PageLoader::OpenUrl(const char* text, bool relative, std::uint8_t contentChecked, std::uint32_t pageFlags) {
  PageRequest request(current_);
  request.SetPost(false);
  request.SetContentChecked(contentChecked != 0);
  request.SetPageFlags(pageFlags);
  if (text == nullptr) return false;
  if (!request.GetUrl().Set(text, relative)) {
    RefuseOpen(text, kErrorUnreadableAddress);
    return false;
  }
  // A relative open comes from the page (a link, timer, event or script);
  // what the user typed or chose is opened as absolute.
  if (relative && !PageMayOpen(request.GetUrl())) return false;
  fetcher_.m_historyMove = 0;
  fetcher_.m_authenticationAttempts = 0;
  fromPageLink_ = relative;
  const bool started = StartNavigation(request, false);
  fromPageLink_ = false;
  return started;
}

void PageLoader::RefuseOpen(const char* text, std::int32_t errorCode) {
  // Nothing is asked for such an address: it ends as a failed load does, in
  // the error page that names it, and whatever loaded before stops, so that
  // no load is left pending behind the page (a card whose entry event opens
  // it would never be shown).
  Stop();
  ShowErrorPage(text, errorCode);
}

bool PageLoader::OpensWithinPage(const char* text, bool relative) {
  Url target(current_.GetUrl());
  return text != nullptr && target.Set(text, relative) && IsJumpWithinPage(current_.GetUrl(), target);
}

PageLoader::SubmitResult PageLoader::Submit(const char* url, const void* data, std::uint32_t length,
                                            const char* type, bool post, SubmittedPassword password) {
  fetcher_.m_historyMove = 0;
  if (url == nullptr) return SubmitResult::kRefused;
  PageRequest request(current_);
  if (!request.GetUrl().Resolve(url, true)) {
    // A go task or a form's action opens its address as a link does.
    RefuseOpen(url, kErrorUnreadableAddress);
    return SubmitResult::kRefused;
  }
  if (!PageMayOpen(request.GetUrl())) return SubmitResult::kRefused;
  if (post) {
    if (!request.SetBody(data, length, type)) return SubmitResult::kTooLarge;
    request.SetHoldsSecurePassword(password == SubmittedPassword::kSecure);
  } else {
    const char* query = static_cast<const char*>(data);
    if (!request.GetUrl().AppendQuery(query != nullptr ? std::string_view(query, length) : std::string_view()))
      return SubmitResult::kTooLarge;
  }
  request.SetHoldsTypedPassword(password != SubmittedPassword::kNone);
  StartNavigation(request, true);
  return SubmitResult::kStarted;
}

bool PageLoader::PageMayOpen(const Url& target) {
  if (target.Scheme() != UrlScheme::File || current_.GetUrl().Scheme() == UrlScheme::File) return true;
  RefuseOpen(target.GetPart(UrlPart::Whole), kErrorFileFromNetwork);
  return false;
}

bool PageLoader::Back() {
  NavigationHistory& history = fetcher_.History();
  if (!history.CanGoBack()) return false;
  history.StepBack();
  PageRequest* entry = history.Current();
  if (entry->IsPost() && !listener_.ConfirmResubmit()) {
    history.StepForward();
    return false;
  }
  fetcher_.m_historyMove = 1;
  StartNavigation(*entry, false);
  return true;
}

bool PageLoader::Forward() {
  NavigationHistory& history = fetcher_.History();
  if (!history.CanGoForward()) return false;
  history.StepForward();
  PageRequest* entry = history.Current();
  if (entry->IsPost() && !listener_.ConfirmResubmit()) {
    history.StepBack();
    return false;
  }
  fetcher_.m_historyMove = 0;
  StartNavigation(*entry, false);
  return true;
}

bool PageLoader::GoToHistoryOffset(std::int32_t index) {
  NavigationHistory& history = fetcher_.History();
  const std::int32_t moved = history.Move(index);
  if (moved == 0) return false;
  fetcher_.m_historyMove = moved < 1 ? 1 : 0;
  PageRequest* entry = history.Current();
  if (entry->IsPost() && !listener_.ConfirmResubmit()) return false;
  StartNavigation(*entry, false);
  return true;
}

bool PageLoader::Reload(std::intptr_t, std::intptr_t) {
  if (current_.IsPost() && !listener_.ConfirmResubmit()) return false;
  fetcher_.m_historyMove = 0;
  // Assignment keeps the POST body, which a copy would drop.
  PageRequest again;
  again = current_;
  return StartNavigation(again, true);
}

void PageLoader::Stop() {
  StackSession* session = fetcher_.Session();
  if (session != nullptr && session->Abort(nullptr)) current_.RestoreCopy();
  events_.Clear();
}

bool PageLoader::AbortUrl(const char* url) {
  StackSession* session = fetcher_.Session();
  return session != nullptr && session->AbortUrl(url);
}

void PageLoader::FetchResources(const std::vector<Fetcher::Resource>& resources) {
  fetcher_.FetchResources(resources, current_.NoCache());
}

bool PageLoader::CheckAuthentication(std::int32_t status) {
  if (status != 401 || fetcher_.m_authenticationAttempts >= kMaxAuthenticationAttempts) return false;
  ++fetcher_.m_authenticationAttempts;
  events_.Post(kEventAuthenticationRequired);
  listener_.Wake();
  return true;
}

std::string PageLoader::CurrentWholeUrl() {
  const char* whole = current_.GetUrl().GetPart(UrlPart::Whole);
  return whole != nullptr ? whole : "";
}
