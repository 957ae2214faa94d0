#include "shell/update/update_session.h"

#include <map>
#include <mutex>

#include "base/http/header_lookup.h"
#include "base/url/url.h"
#include "loading/fetching/session/trusted_roots.h"
#include "loading/settings/settings_store.h"
#include "platform/sys/threads.h"
#include "stack/wsp/header_encoder.h"

namespace {

constexpr std::uint32_t kStatusOk = 0x20;
constexpr std::uint32_t kStatusMovedPermanently = 0x31;
constexpr std::uint32_t kStatusSeeOther = 0x33;
constexpr const char* kContentType = "application/x-www-form-urlencoded; charset=iso8859-1";
constexpr const char* kAcceptHeader = "Accept: application/octet-stream";
// A check reply is 4 or 8 bytes; anything much longer is refused by the stack
// before it is held in memory.
constexpr std::uint32_t kMaxCheckReply = 256;

// The stack hands back a 32-bit client value; this maps it to the session.
// A callback holds the lock while it works, so a session taken out of the
// table is never used by a callback again.
struct SessionTable {
  std::mutex lock;
  std::map<std::uint32_t, UpdateSession*> sessions;
  std::uint32_t next = 1;
};

SessionTable& Sessions() {
  static SessionTable table;
  return table;
}

std::uint32_t Register(UpdateSession* session) {
  SessionTable& table = Sessions();
  std::lock_guard guard(table.lock);
  std::uint32_t client = table.next++;
  if (table.next == 0) table.next = 1;
  table.sessions[client] = session;
  return client;
}

void Unregister(std::uint32_t client) {
  SessionTable& table = Sessions();
  std::lock_guard guard(table.lock);
  table.sessions.erase(client);
}

void FailReply(UpdateSession& session, UpdateErrorKind loadKind) {
  session.check.result = kUpdateCheckError;
  session.load.errorKind = loadKind;
  session.load.messageId = kTextNetworkProblem;
}

void HandleResult(UpdateSession& session, const WpsResultData& result) {
  session.redirect.clear();
  session.failure = result.error;
  if (result.status == kStatusOk) {
    if (session.query == UpdateQuery::kCheck) {
      ParseCheckReply(session.check, result.data, result.data_size);
    } else {
      ParseLoadReply(session.load, result.data, result.data_size, session.packageFile);
    }
  } else if (result.status >= kStatusMovedPermanently && result.status <= kStatusSeeOther) {
    std::optional<std::string> location = FindHeaderValue(result.hdrs != nullptr ? result.hdrs : "", "location");
    if (location) {
      session.redirect = *location;
    } else {
      FailReply(session, kUpdateStop);
    }
  } else {
    FailReply(session, kUpdateRetry);
  }
}

void ResultCallback(int id, void*, std::uint32_t client, void* record) {
  if (id != kWpsCbResult || record == nullptr) return;
  SessionTable& table = Sessions();
  std::lock_guard guard(table.lock);
  auto found = table.sessions.find(client);
  if (found == table.sessions.end()) return;
  UpdateSession& session = *found->second;
  HandleResult(session, *static_cast<const WpsResultData*>(record));
  SetEvent(session.event);
}

std::string SessionHeaders() {
  const SettingsStore& settings = SettingsStore::Instance();
  std::string headers;
  const std::string user = settings.GetString(kSettingProxyUser);
  if (*settings.GetString(kSettingProxyHost) != '\0' && !user.empty()) {
    const std::string credentials = user + ":" + settings.GetString(kSettingProxyPassword);
    std::string encoded(credentials.size() * 4 / 3 + 8, '\0');
    auto capacity = static_cast<std::uint32_t>(encoded.size());
    if (Base64Encode(reinterpret_cast<const std::uint8_t*>(credentials.data()),
                     static_cast<std::uint32_t>(credentials.size()), encoded.data(), &capacity) == 1) {
      encoded.resize(capacity - 1);
      headers += "Proxy-Authorization: Basic " + encoded + "\r\n";
    }
  }
  return headers + "User-Agent: " + kUpdateUserAgent;
}

bool IsSecureAddress(const std::string& address) {
  Url url;
  return url.Parse(address) && url.Scheme() == UrlScheme::Https;
}

bool Post(UpdateSession& session, const std::string& address) {
  session.address = address;
  const std::string body = MakeUpdateQueryBody(session.query, session.version);
  hreq request = nullptr;
  return wps_post(&request, session.session, address.c_str(), body.data(), static_cast<std::uint32_t>(body.size()),
                  kContentType, kAcceptHeader) == kWpsOk;
}

}  // namespace

bool OpenUpdateSession(UpdateSession& session, UpdateQuery query) {
  session.query = query;
  session.secure = IsSecureAddress(session.address);
  session.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (session.event == nullptr) return false;
  session.client = Register(&session);
  const int mode = session.secure ? kWpsModeHttps : kWpsModeHttp;
  bool open = wps_open(&session.handle, session.client, mode) == kWpsOk;
  if (!open) session.handle = nullptr;
  open = open && wps_bind(session.handle, nullptr, 0) == kWpsOk;
  if (open && query == UpdateQuery::kCheck) {
    open = wps_set_prm(session.handle, kWpsLayerHttp, kWpsHttpBodyLimit, kMaxCheckReply) == kWpsOk;
  }
  if (open && session.secure) LoadSystemTrustedRoots(session.handle);
  open = open && wps_reg_callback_func(session.handle, kWpsCbResult, &ResultCallback, nullptr) == kWpsOk;
  if (open) {
    const SettingsStore& settings = SettingsStore::Instance();
    const std::string headers = SessionHeaders();
    open = wps_connect(&session.session, session.handle, settings.GetString(kSettingProxyHost),
                       static_cast<std::uint16_t>(settings.GetInt(kSettingProxyPort)), headers.c_str()) == kWpsOk;
    if (!open) session.session = nullptr;
  }
  if (!open) CloseUpdateSession(session);
  return open;
}

void CloseUpdateSession(UpdateSession& session) {
  if (session.session != nullptr) wps_disconnect(session.session);
  session.session = nullptr;
  if (session.handle != nullptr) wps_close(session.handle);
  session.handle = nullptr;
  if (session.client != 0) Unregister(session.client);
  session.client = 0;
  if (session.event != nullptr) CloseHandle(session.event);
  session.event = nullptr;
}

bool UpdateRequestCheck(UpdateSession& session, const std::string& address) {
  session.query = UpdateQuery::kCheck;
  return Post(session, address);
}

bool UpdateRequestLoad(UpdateSession& session, const std::string& address) {
  session.query = UpdateQuery::kLoad;
  return Post(session, address);
}

bool FollowUpdateRedirect(UpdateSession& session) {
  if (session.redirect.empty()) return false;
  Url target;
  const bool valid = target.Parse(session.address) && target.Set(session.redirect, true) &&
                     (target.Scheme() == UrlScheme::Http || target.Scheme() == UrlScheme::Https);
  session.redirect.clear();
  if (!valid || ++session.redirects > kMaxUpdateRedirects) {
    FailReply(session, kUpdateStop);
    return false;
  }
  const std::string address = target.GetPart(UrlPart::Whole);
  ResetEvent(session.event);
  if ((target.Scheme() == UrlScheme::Https) != session.secure) {
    const UpdateQuery query = session.query;
    CloseUpdateSession(session);
    session.address = address;
    if (!OpenUpdateSession(session, query)) {
      FailReply(session, kUpdateRetry);
      return false;
    }
  }
  if (!Post(session, address)) {
    FailReply(session, kUpdateRetry);
    return false;
  }
  return true;
}
