#include "tools/mx-load/load_host.h"

#include <chrono>

#include "loading/events/loader_event.h"
#include "loading/fetching/files/whole_file.h"
#include "loading/page_loader/error_page.h"
#include "loading/page_loader/response_info.h"
#include "loading/page_loader/status_info.h"
#include "loading/settings/settings_store.h"
#include "platform/sys/wide_string.h"

LoadHost::LoadHost() {
  const SettingsStore& settings = SettingsStore::Instance();
  m_directory = platform::ToWide(settings.GetString(kSettingCachePath));
  m_cookieList = JoinDevicePath(m_directory, u"Cookies.lst");
  m_cache.SetDirectory(m_directory);
  m_cookies.Load(m_cookieList);
  m_loader = std::make_unique<PageLoader>(*this, m_cookies, m_cache);
  m_loader->ApplySettings(settings);
}

LoadHost::~LoadHost() {
  if (m_loader) Finish();
}

bool LoadHost::Finish() {
  // The loader's threads may still call back into this host until it is gone.
  m_loader.reset();
  m_cache.Flush();
  const bool saved = m_cookies.Save(m_cookieList);
  return saved && !m_cookies.ListUnreadable() && !m_cache.IndexUnreadable();
}

void LoadHost::Wake() {
  std::lock_guard<std::mutex> hold(m_mutex);
  ++m_wakes;
  m_woken.notify_all();
}

std::string LoadHost::CookiesFor(const std::string& url) {
  Url parsed;
  if (!parsed.Set(url, false)) return "";
  const std::string line = m_cookies.GetCookieHeader(parsed.GetPart(UrlPart::Host), parsed.GetPart(UrlPart::Path),
                                                     parsed.Scheme() == UrlScheme::Https);
  constexpr std::string_view kPrefix = "Cookie: ";
  return line.starts_with(kPrefix) ? line.substr(kPrefix.size()) : line;
}

LoadResult LoadHost::Run(const LoadOptions& options) {
  LoadResult result;
  bool started = true;
  const char* refusal = "the address cannot be opened";
  if (options.postBody) {
    Url target;
    started = target.Set(options.url, false);
    const char* type = options.contentType.empty() ? nullptr : options.contentType.c_str();
    const PageLoader::SubmitResult submitted =
        started ? m_loader->Submit(options.url.c_str(), options.postBody->data(),
                                   static_cast<std::uint32_t>(options.postBody->size()), type, true)
                : PageLoader::SubmitResult::kRefused;
    started = submitted == PageLoader::SubmitResult::kStarted;
    if (submitted == PageLoader::SubmitResult::kTooLarge) refusal = "the body is larger than a request carries (1 MB)";
  } else if (options.reload) {
    PageRequest request(m_loader->Current());
    started = request.GetUrl().Set(options.url, false) && m_loader->StartNavigation(request, true);
  } else {
    started = m_loader->OpenUrl(options.url.c_str(), false, 0, 0);
  }
  // A load that could not start may still have posted its error page.
  Pump(options, result, started);
  if (!started && result.status == 0) result.failure = refusal;
  return result;
}

void LoadHost::Pump(const LoadOptions& options, LoadResult& result, bool wait) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  bool answered = false;  // the credentials were sent once
  bool done = false;
  while (!done) {
    int seen;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      seen = m_wakes;
    }
    while (std::unique_ptr<LoaderEvent> event = m_loader->Events().Pop()) {
      auto* object = dynamic_cast<ObjectEvent*>(event.get());
      auto* data = dynamic_cast<DataEvent*>(event.get());
      switch (event->Code()) {
        case kEventRequestInformation:
          if (ResponseInfo* info = object != nullptr ? object->Get<ResponseInfo>() : nullptr) {
            result.requests.push_back({info->BodyLength() > 0 ? "POST" : "GET", info->Url()});
          }
          break;
        case kEventResponseInformation:
          if (ResponseInfo* info = object != nullptr ? object->Get<ResponseInfo>() : nullptr) {
            if (info->IsSubResource()) break;
            result.status = 200;
            result.failure.clear();
            result.fromCache = info->IsFromCache();
            result.body.assign(reinterpret_cast<const char*>(info->Body()), info->BodyLength());
          }
          break;
        case kEventLoadFailed:
          if (StatusInfo* status = object != nullptr ? object->Get<StatusInfo>() : nullptr) {
            // An HTTP status, or a failure code of the stack (below 100) or the loader (negative).
            result.status = status->Code();
            result.failure = ErrorMessage(status->Code() >= 100 ? 0 : status->Code(), status->Code());
          }
          break;
        case kEventCookieReceived:
          if (data != nullptr && data->Length() > 0) {
            result.cookiesReceived.emplace_back(reinterpret_cast<const char*>(data->Bytes()), data->Length() - 1);
          }
          break;
        case kEventAuthenticationRequired:
          result.status = 401;
          result.failure = ErrorMessage(0, 401);
          if (answered || options.user.empty()) {
            done = true;
            break;
          }
          answered = true;
          {
            LockedPageRequest& current = m_loader->Current();
            current.SetUserName(options.user.c_str());
            current.SetPassword(options.password.c_str());
            // A full copy, so that a POST goes again with its body.
            PageRequest again;
            again = current;
            m_loader->StartNavigation(again, true);
          }
          break;
        case kEventPageSource:
        case kEventLoadingEnded: done = true; break;
        default: break;
      }
      if (done) break;
    }
    if (done || !wait) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      return;
    }
    std::unique_lock<std::mutex> hold(m_mutex);
    m_woken.wait_until(hold, deadline, [&] { return m_wakes != seen; });
  }
}
