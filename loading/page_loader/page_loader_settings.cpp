// Applying the network, header and cache settings to the loader's fetcher.
#include <string>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/page_loader/page_loader.h"
#include "loading/settings/settings_store.h"

namespace {

// The host and the remaining connection values are chosen separately, because a mode may take its
// host from the gateway keys and its port and credentials from the proxy keys, as kOtherMode does.
struct ModeRow {
  std::int32_t netMode;
  std::int32_t sessionMode;
  bool gatewayHost;  // host from "net/gw-host", else none or the proxy host
  bool gatewayRest;  // port and credentials from the gateway keys, else the proxy keys
};

constexpr ModeRow kModes[] = {
    {0, kSessionHttp, false, false},
    {1, kSessionHttp, false, false},
    {2, kSessionHttp, false, false},
    {3, kSessionWspConnectionless, true, true},
    {4, kSessionWspConnectionOriented, true, true},
    {5, kSessionWspSecureConnectionless, true, true},
    {6, kSessionWspSecureConnectionOriented, true, true},
};
// Used for a mode missing from the table; its -1 is never compared with the setting.
constexpr ModeRow kOtherMode = {-1, kSessionHttp, true, false};

// The setting's own default, which is used as it stands.
#define MARLIX_SKIP_KEY(key, constant, name, value)
// Expands to one test for each key of this kind, and only the user agent's own key returns its
// default.
#define MARLIX_AGENT_DEFAULT(key, constant, name, value) \
  if constexpr (key == kSettingUserAgent.id) return value;
const char* DefaultUserAgent() {
  MARLIX_SETTING_KEYS(MARLIX_SKIP_KEY, MARLIX_SKIP_KEY, MARLIX_AGENT_DEFAULT)
  return "";
}
#undef MARLIX_AGENT_DEFAULT
#undef MARLIX_SKIP_KEY

constexpr const char kVersionToken[] = " Marlix/4.1.8.227";

// The default is sent unchanged. A custom text "Foo" gets kVersionToken appended, while "Foo", a
// line break and "Bar" gives just "Foo". The break may be a real CR LF or the four characters \r\n
// typed out; the typed form is looked for only when there is no real one.
std::string UserAgentOf(const char* setting, const char* standard) {
  std::string agent = setting != nullptr ? setting : "";
  if (agent == standard) return agent;
  std::size_t cut = agent.find("\r\n");
  if (cut == std::string::npos) cut = agent.find("\\r\\n");
  if (cut != std::string::npos) return agent.substr(0, cut);
  return agent + kVersionToken;
}

}  // namespace

void PageLoader::ApplySettings(const SettingsStore& settings) {
  const std::int32_t netMode = settings.GetInt(kSettingNetMode);
  ModeRow row = kOtherMode;
  for (const ModeRow& candidate : kModes) {
    if (candidate.netMode == netMode) row = candidate;
  }
  // Stays null in modes 0 and 2, which use no intermediate host. Port and credentials are still
  // read then, from the proxy keys.
  const char* host = nullptr;
  if (row.gatewayHost) {
    host = settings.GetString(kSettingGatewayHost);
  } else if (netMode == 1) {
    host = settings.GetString(kSettingProxyHost);
  }
  const std::int32_t port = settings.GetInt(row.gatewayRest ? kSettingGatewayPort : kSettingProxyPort);
  const char* user = settings.GetString(row.gatewayRest ? kSettingGatewayUser : kSettingProxyUser);
  const char* password = settings.GetString(row.gatewayRest ? kSettingGatewayPassword : kSettingProxyPassword);

  current_.SetUserAgent(UserAgentOf(settings.GetString(kSettingUserAgent), DefaultUserAgent()).c_str());
  const char* accept = settings.GetString(kSettingAccept);
  // An empty setting leaves the Accept value the request already has.
  if (accept != nullptr && *accept != 0) current_.SetAccept(accept);

  const bool cacheOn = settings.GetBool(kSettingCacheEnabled);
  // Flushes only on the change from on to off, so it must run before cacheEnabled_ is overwritten.
  // That member starts as true, so first settings with the cache off flush too.
  if (cacheEnabled_ && !cacheOn) cache_.Flush();
  cacheEnabled_ = cacheOn;
  cache_.SetEnabled(cacheOn);
  cache_.SetLimits(settings.GetInt(kSettingCacheExpireDays), settings.GetInt(kSettingCacheSizeKb));

  // An empty host is passed as null, so both mean that none is set.
  fetcher_.Configure(host != nullptr && *host != 0 ? host : nullptr, static_cast<std::uint16_t>(port), user, password,
                     row.sessionMode);
}
