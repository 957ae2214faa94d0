#include "loading/fetching/session/stack_session.h"

#include <cstring>

#include "loading/fetching/session/session_clients.h"
#include "loading/fetching/session/trusted_roots.h"
#include "loading/fetching/url_key.h"
#include "loading/request/page_request.h"
#include "loading/request/typed_passwords.h"
#include "platform/sys/busy.h"

namespace {

constexpr std::uint32_t kHttpsBudgetMs = 60000;
constexpr std::uint32_t kHttpResponseTimeoutMs = 180000;
constexpr const char* kProxyBypass[] = {"localhost", "127.0.0.0/8"};
constexpr std::uint32_t kTimerVariant = 0x80000000u;

int StackModeOf(std::int32_t mode) { return mode == kSessionHttp ? kWpsModeHttp : mode; }

// A stored text matches an argument when both are empty and the argument is
// absent, or both are non-empty and equal.
bool Matches(const std::string& stored, const char* argument) {
  if (argument == nullptr) return stored.empty();
  return !stored.empty() && stored == argument;
}

// Releases the caller's mutex for a listener call and retakes it afterwards.
class CallerUnlocked {
 public:
  explicit CallerUnlocked(Mutex* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) MutexUnlock(mutex_);
  }
  ~CallerUnlocked() {
    if (mutex_ != nullptr) MutexLock(mutex_);
  }
  CallerUnlocked(const CallerUnlocked&) = delete;
  CallerUnlocked& operator=(const CallerUnlocked&) = delete;

 private:
  Mutex* mutex_;
};

}  // namespace

StackSession::StackSession(StackSessionListener* listener) : listener_(listener), requests_(1) {
  MutexInit(&requestLock_);
  MutexInit(&handleLock_);
  client_ = session_clients::Register(this);
}

StackSession::~StackSession() {
  // Late callbacks find no session; those running are waited for.
  session_clients::Unregister(client_);
  wps_hide_in_log(client_, nullptr, 0);
  Abort(nullptr);
  ClosePairs(true);
  MutexDestroy(&handleLock_);
  MutexDestroy(&requestLock_);
}

void StackSession::ClosePairs(bool closeHandles) {
  struct Pair {
    hwps handle = nullptr;
    hses session = nullptr;
  };
  Pair pairs[2];
  auto take = [closeHandles](hwps& handle, hses& session) {
    Pair taken{handle, session};
    session = nullptr;
    if (closeHandles) handle = nullptr;
    return taken;
  };
  {
    // The loader thread makes handles under this lock. Closing may deliver
    // results, so it is done outside.
    ScopedLock hold(&handleLock_);
    pairs[0] = take(mainHandle_, mainSession_);
    pairs[1] = take(secureHandle_, secureSession_);
  }
  for (const Pair& pair : pairs) {
    if (pair.handle == nullptr) continue;
    if (pair.session != nullptr) wps_disconnect(pair.session);
    if (closeHandles) {
      if (rootsDue_ == pair.handle) rootsDue_ = nullptr;
      wps_close(pair.handle);
    }
  }
}

void StackSession::OpenHandle(hwps& handle, int stackMode) {
  const bool opened = handle == nullptr;
  if (opened && wps_open(&handle, client_, stackMode) != kWpsOk) {
    handle = nullptr;
    return;
  }
  if (wps_bind(handle, localAddress_.c_str(), 0) != kWpsOk) {
    if (rootsDue_ == handle) rootsDue_ = nullptr;
    wps_close(handle);
    handle = nullptr;
    return;
  }
  const bool http = stackMode == kWpsModeHttp || stackMode == kWpsModeHttps;
  if (stackMode != kWpsModeCL && !http) wps_reg_callback_func(handle, kWpsCbSessionEvent, &StackCallback, nullptr);
  wps_reg_callback_func(handle, kWpsCbResult, &StackCallback, nullptr);
  if (stackMode == kWpsModeHttps) {
    wps_set_prm(handle, kWpsLayerHttp, kWpsHttpBudget, kHttpsBudgetMs);
    // Decoding the system's bundle costs more than the rest of start-up;
    // most sessions never make an https request.
    if (opened) rootsDue_ = handle;
    wps_reg_callback_func(handle, kWpsCbCertCheck, &StackCallback, nullptr);
  }
  if (http) {
    wps_set_prm(handle, kWpsLayerHttp, kWpsHttpResponseTimeout, kHttpResponseTimeoutMs);
    for (const char* bypass : kProxyBypass) {
      wps_set_prm_ptr(handle, kWpsLayerHttp, kWpsHttpProxyBypass, bypass,
                      static_cast<std::uint32_t>(std::strlen(bypass) + 1));
    }
    wps_reg_callback_func(handle, kWpsCbHttpEvent, &StackCallback, nullptr);
  }
}

int StackSession::Configure(std::int32_t mode, const char* host, std::uint16_t port, const char* user,
                            const char* password) {
  if (configured_ && mode == mode_ && port == port_ && Matches(host_, host) && Matches(user_, user) &&
      Matches(password_, password)) {
    return 0;
  }
  if (mode != mode_) {
    ClosePairs(true);
  } else {
    ClosePairs(false);
  }
  // Over HTTP a new handle waits for the first request (Connect, and
  // ConnectSecure for HTTPS): its threads and sockets are not needed by a run
  // that shows only its own pages. A WSP handle is made now, as its
  // parameters are set on it before the first request; a kept one is bound
  // again.
  {
    ScopedLock hold(&handleLock_);
    if (mode != kSessionHttp || mainHandle_ != nullptr) OpenHandle(mainHandle_, StackModeOf(mode));
  }
  configured_ = true;
  mode_ = mode;
  port_ = port;
  host_ = host != nullptr ? host : "";
  user_ = user != nullptr ? user : "";
  password_ = password != nullptr ? password : "";
  // Direct HTTP has no proxy to present the credentials to; origin servers never get them.
  sessionHeader_ = (mode == kSessionHttp && host_.empty()) ? std::string() : BuildProxyAuthorization(user_, password_);
  connectState_ = 0;
  return 1;
}

int StackSession::SetLocalAddress(const char* address) {
  std::string text = address != nullptr ? address : "";
  if (text.size() > kMaxLocalAddress) {
    localAddress_.clear();
    return 0;
  }
  localAddress_ = text;
  ClosePairs(true);
  configured_ = false;
  // The handles are gone, so Configure opens and binds new ones.
  const std::string host = host_, user = user_, password = password_;
  return Configure(mode_, host.empty() ? nullptr : host.c_str(), port_, user.empty() ? nullptr : user.c_str(),
                   password.empty() ? nullptr : password.c_str());
}

int StackSession::Enqueue(StackSessionListener* requester, std::int32_t tag, PageRequest& request,
                          const TypedPasswords& typed) {
  HideInLog(typed);
  const Url& url = request.GetUrl();
  const char* whole = url.GetPart(UrlPart::Whole);
  SessionRequest record;
  record.url = EscapeUrl(whole != nullptr ? whole : "");
  if (record.url.empty()) return 0;
  record.secure = url.Scheme() == UrlScheme::Https;
  record.headers = request.BuildHeaders();
  if (request.IsPost()) {
    if (request.BodyLength() > PageRequest::kBodyLimit) return 0;
    record.body.assign(request.Body(), request.Body() + request.BodyLength());
  }
  record.post = request.IsPost();
  record.holdsPassword =
      request.HoldsTypedPassword() || typed.FoundIn(record.url) ||
      typed.FoundIn(std::string_view(reinterpret_cast<const char*>(record.body.data()), record.body.size()));
  const char* bodyType = request.GetBodyType();
  record.contentType = bodyType != nullptr && *bodyType != 0 ? bodyType : PageRequest::kDefaultBodyType;
  record.tag = tag;
  record.requester = requester;

  ScopedLock lock(&requestLock_);
  if (nextFree_ >= requests_.size()) requests_.emplace_back();
  requests_[nextFree_] = std::move(record);
  ++nextFree_;
  return 1;
}

void StackSession::HideInLog(const TypedPasswords& typed) {
  ScopedLock lock(&requestLock_);
  if (typed.SameTextsAs(hidden_)) return;
  std::vector<WpsHiddenText> texts;
  typed.ForEachSought([&](std::string_view bytes, bool decoded) {
    texts.push_back({bytes.data(), static_cast<std::uint32_t>(bytes.size()), decoded ? 1u : 0u});
  });
  wps_hide_in_log(client_, texts.data(), static_cast<std::uint32_t>(texts.size()));
  hidden_ = typed;
}

int StackSession::Connect(std::int32_t tag, const char* url, Mutex* callerMutex) {
  if (connectState_ != 0) return connectState_;
  {
    CallerUnlocked unlocked(callerMutex);
    if (!listener_->OnConnectionEvent(tag, url, -1, "", 0)) {
      // No URL: the requests stay queued, and no failure of theirs tells of it.
      listener_->OnConnectionEvent(tag, nullptr, kConnectionFailed, "", 0);
      return 0;
    }
  }
  const char* peer = host_.empty() ? nullptr : host_.c_str();
  {
    // The HTTP handle is made for the first request, under the lock with
    // which a new configuration closes it.
    ScopedLock hold(&handleLock_);
    if (mainHandle_ == nullptr && mode_ == kSessionHttp) OpenHandle(mainHandle_, StackModeOf(mode_));
  }
  if (mainSession_ == nullptr) {
    const unsigned code = wps_connect(&mainSession_, mainHandle_, peer, port_, sessionHeader_.c_str());
    if (code != kWpsOk) {
      mainSession_ = nullptr;
      ConnectFailed(tag, url, code, callerMutex);
      return 0;
    }
  }
  if (secureHandle_ != nullptr && secureSession_ == nullptr) {
    const unsigned code = wps_connect(&secureSession_, secureHandle_, peer, port_, sessionHeader_.c_str());
    if (code != kWpsOk) {
      secureSession_ = nullptr;
      ConnectFailed(tag, url, code, callerMutex);
      return 0;
    }
  }
  // A gateway quick to accept the session may have told of it already, on
  // the stack's thread, since wps_connect returned: that news stands.
  ScopedLock hold(&handleLock_);
  if (connectState_ == 0) connectState_ = (mode_ == kSessionWspConnectionless || mode_ == kSessionHttp) ? 2 : 1;
  return connectState_;
}

bool StackSession::SecureSessionDue() const { return mode_ == kSessionHttp && secureSession_ == nullptr; }

bool StackSession::ConnectSecure(std::int32_t tag, const char* url, Mutex* callerMutex) {
  unsigned code = kWpsOk;
  {
    // The loader thread makes the pair while a new configuration may be closing it.
    ScopedLock hold(&handleLock_);
    if (!SecureSessionDue()) return true;
    if (secureHandle_ == nullptr) OpenHandle(secureHandle_, kWpsModeHttps);
    if (secureHandle_ == nullptr) {
      // The request fails: the plain session would carry it, cookies and
      // form data with it, in the clear.
      code = kWpsNoObject;
    } else {
      const char* peer = host_.empty() ? nullptr : host_.c_str();
      code = wps_connect(&secureSession_, secureHandle_, peer, port_, sessionHeader_.c_str());
      if (code == kWpsOk) return true;
      secureSession_ = nullptr;
    }
  }
  ConnectFailed(tag, url, code, callerMutex);
  return false;
}

void StackSession::ConnectFailed(std::int32_t tag, const char* url, unsigned code, Mutex* callerMutex) {
  const platform::BusyScope ending;
  {
    CallerUnlocked unlocked(callerMutex);
    listener_->OnConnectionEvent(tag, url, kConnectionFailed, "", static_cast<std::int32_t>(code));
  }
  FailWaiting(code, callerMutex);
}

void StackSession::FailWaiting(unsigned code, Mutex* callerMutex) {
  std::vector<SessionRequest> waiting;
  std::uint32_t generation = 0;
  bool last = false;
  {
    ScopedLock lock(&requestLock_);
    while (nextToStart_ < nextFree_ && !requests_[nextToStart_].url.empty()) {
      waiting.push_back(requests_[nextToStart_++]);
    }
    generation = abortGeneration_;
    last = LastFlagLocked();
  }
  CallerUnlocked unlocked(callerMutex);
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    {
      // Requests aborted meanwhile belong to a navigation that is over.
      ScopedLock lock(&requestLock_);
      if (generation != abortGeneration_) return;
    }
    const SessionRequest& record = waiting[i];
    // Status 0: no response came, so the stack's code is what failed.
    record.requester->OnResult(record.tag, record.url.c_str(), code, nullptr, 0, "", 0, "",
                               last && i + 1 == waiting.size());
  }
}

int StackSession::Pump(Mutex* callerMutex) {
  std::int32_t tag = 0;
  std::string url;
  {
    ScopedLock lock(&requestLock_);
    if (nextToStart_ >= nextFree_ || requests_[nextToStart_].url.empty()) return 0;
    tag = requests_[nextToStart_].tag;
    url = requests_[nextToStart_].url;
  }
  const int state = Connect(tag, url.c_str(), callerMutex);
  if (state == 0) return -1;
  if (state == 1) return 0;
  if (mainSession_ == nullptr) return -1;
  int started = 0;
  for (;;) {
    std::int32_t limit;
    {
      ScopedLock lock(&requestLock_);
      limit = maxRequests_;
    }
    if (started >= limit) break;
    StartResult result = StartOne(callerMutex);
    if (result == StartResult::kNone) break;
    if (result == StartResult::kStarted) ++started;
  }
  return started;
}

StackSession::StartResult StackSession::StartOne(Mutex* callerMutex) {
  std::size_t index = 0;
  std::uint32_t generation = 0;
  SessionRequest copy;
  bool secureDue = false;
  {
    ScopedLock lock(&requestLock_);
    if (nextToStart_ >= nextFree_ || requests_[nextToStart_].url.empty()) return StartResult::kNone;
    secureDue = requests_[nextToStart_].secure && SecureSessionDue();
    if (secureDue) {
      copy.tag = requests_[nextToStart_].tag;
      copy.url = requests_[nextToStart_].url;
    }
  }
  // A failed connection has ended every waiting request, this one with them.
  if (secureDue && !ConnectSecure(copy.tag, copy.url.c_str(), callerMutex)) return StartResult::kNone;
  {
    ScopedLock lock(&requestLock_);
    if (nextToStart_ >= nextFree_ || requests_[nextToStart_].url.empty()) return StartResult::kNone;
    index = nextToStart_++;
    ++starting_;
    copy = requests_[index];
    generation = abortGeneration_;
  }
  // Over HTTP an https request goes on the secure session or not at all (a
  // configuration may have closed it meanwhile): never on the plain one. A
  // WAP gateway takes every request on its one session.
  const bool secure = copy.secure && mode_ == kSessionHttp;
  hses session = secure ? secureSession_ : mainSession_;
  if (rootsDue_ != nullptr && rootsDue_ == (secure ? secureHandle_ : mainHandle_)) {
    LoadSystemTrustedRoots(rootsDue_);
    rootsDue_ = nullptr;
  }
  {
    CallerUnlocked unlocked(callerMutex);
    copy.requester->OnRequestStarted(copy.tag, copy.url.c_str(), copy.body.data(),
                                     static_cast<std::uint32_t>(copy.body.size()));
  }
  unsigned code = kWpsOk;
  bool last = false;
  {
    // The handle goes straight into the record, so a result that arrives at once finds it.
    ScopedLock lock(&requestLock_);
    --starting_;
    if (generation != abortGeneration_) return StartResult::kNone;
    hreq* out = &requests_[index].request;
    const std::uint32_t flags = copy.holdsPassword ? std::uint32_t{kWpsRequestHoldsPassword} : 0u;
    code = copy.post ? wps_post(out, session, copy.url.c_str(), copy.body.data(),
                                static_cast<std::uint32_t>(copy.body.size()), copy.contentType.c_str(),
                                copy.headers.c_str(), flags)
                     : wps_get(out, session, copy.url.c_str(), copy.headers.c_str(), flags);
    if (code != kWpsOk) requests_[index].request = nullptr;
    last = LastFlagLocked();
  }
  if (code == kWpsOk) return StartResult::kStarted;
  CallerUnlocked unlocked(callerMutex);
  copy.requester->OnResult(copy.tag, copy.url.c_str(), code, nullptr, 0, "", 408, "", last);
  return StartResult::kFailed;
}

bool StackSession::LastFlagLocked() const {
  if (starting_ > 0) return false;
  if (nextToStart_ < nextFree_ && !requests_[nextToStart_].url.empty()) return false;
  std::size_t counted = 0;
  for (std::size_t i = nextToStart_; i > 0 && counted < static_cast<std::size_t>(maxRequests_); --i, ++counted) {
    if (requests_[i - 1].request != nullptr) return false;
  }
  return true;
}

bool StackSession::IsIdle() const {
  ScopedLock lock(&requestLock_);
  return LastFlagLocked();
}

int StackSession::CountInFlight() const {
  ScopedLock lock(&requestLock_);
  int live = 0;
  std::size_t counted = 0;
  for (std::size_t i = nextToStart_; i > 0 && counted < static_cast<std::size_t>(maxRequests_); --i, ++counted) {
    if (requests_[i - 1].request != nullptr) ++live;
  }
  return live;
}

template <typename Match>
std::vector<hreq> StackSession::TakeLiveLocked(Match matches) {
  std::vector<hreq> live;
  auto take = [&live, &matches](std::vector<SessionRequest>& list, std::size_t end) {
    for (std::size_t i = 0; i < end && i < list.size(); ++i) {
      if (list[i].request != nullptr && matches(list[i])) {
        live.push_back(list[i].request);
        list[i].request = nullptr;
      }
    }
  };
  take(detached_, detached_.size());
  take(requests_, nextFree_);
  return live;
}

bool StackSession::Abort(hreq request) {
  std::vector<hreq> live;
  {
    ScopedLock lock(&requestLock_);
    if (request != nullptr) {
      live = TakeLiveLocked([request](const SessionRequest& record) { return record.request == request; });
    } else {
      for (SessionRequest& record : requests_) {
        if (record.url.empty()) break;
        if (record.request != nullptr) live.push_back(record.request);
        record.request = nullptr;
        record.url.clear();
      }
      nextToStart_ = 0;
      nextFree_ = 0;
      ++abortGeneration_;
    }
  }
  // Aborted outside the lock: the stack's threads may be waiting for it to deliver a result.
  for (hreq handle : live) wps_abort(handle);
  if (request == nullptr) EndConnecting();
  return !live.empty();
}

void StackSession::EndConnecting() {
  // The gateway has not yet answered the Connect: the attempt ends with the
  // requests that waited for it, and the next request starts a new one.
  hses session = nullptr;
  {
    ScopedLock hold(&handleLock_);
    if (connectState_ != 1) return;
    connectState_ = 0;
    session = mainSession_;
    mainSession_ = nullptr;
  }
  if (session != nullptr) wps_disconnect(session);
}

bool StackSession::AbortUrl(const char* url) {
  const std::string key = EscapeUrl(url != nullptr ? url : "");
  if (key.empty()) return false;
  std::vector<hreq> live;
  {
    ScopedLock lock(&requestLock_);
    live = TakeLiveLocked([&key](const SessionRequest& record) { return record.url == key; });
  }
  for (hreq handle : live) wps_abort(handle);
  return !live.empty();
}

std::string StackSession::GatewayAddress() const {
  return mode_ == kSessionHttp ? std::string() : host_ + ":" + std::to_string(port_);
}

bool StackSession::SetMaxRequests(std::int32_t count) {
  if (count < 1 || count > 10) return false;
  ScopedLock lock(&requestLock_);
  maxRequests_ = count;
  return true;
}

bool StackSession::SetWspEncodingVersion(std::uint32_t value) {
  return mainHandle_ != nullptr && wps_set_prm(mainHandle_, kWpsLayerWsp, 0, value) == kWpsOk;
}

std::int32_t StackSession::GetWspEncodingVersion() const {
  std::uint32_t value = 0;
  if (mainHandle_ == nullptr || wps_get_prm(mainHandle_, kWpsLayerWsp, 0, &value) != kWpsOk) return -1;
  return static_cast<std::int32_t>(value);
}

bool StackSession::SetWtpTimers(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  if (mainHandle_ == nullptr ||
      (mode_ != kSessionWspConnectionOriented && mode_ != kSessionWspSecureConnectionOriented)) {
    return false;
  }
  struct Timer {
    int id;
    std::uint32_t value;
  };
  bool ok = true;
  for (Timer timer : {Timer{5, a}, Timer{4, b}, Timer{6, c}}) {
    ok = wps_set_prm(mainHandle_, kWpsLayerWtp, timer.id, timer.value) == kWpsOk && ok;
    ok = wps_set_prm(mainHandle_, kWpsLayerWtp, timer.id, timer.value | kTimerVariant) == kWpsOk && ok;
  }
  return ok;
}
