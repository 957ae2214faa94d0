// The user's settings between runs: loaded from the registry subkey
// "Settings" when the main frame is created, saved after a confirmed
// settings dialog and when the update date changes, never at shut-down.
// A save writes only what this program changed since it read or last wrote
// a value (or a default where the registry still has none), so that a
// value another program (mx-setting) stored meanwhile stays.
// The network values live per connection destination, in a subkey of
// "Settings" named by the destination's GUID text, their passwords as
// network_password.h keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "loading/settings/setting_keys.h"
#include "platform/sys/wide_string.h"
#include "shell/connection/connection_link.h"
#include "shell/settings/network_password.h"

class RegistryStore;

inline constexpr const char16_t* kSettingsSubkey = u"Settings";

// The longest text a string setting keeps, in characters; the dialogs that
// edit settings take no more, so what is saved is read back whole.
constexpr DWORD kSettingTextLimit = 8192;

// The network values of one destination.
struct ConnectionProfile {
  WideString guid = kNoDestination;
  std::int32_t mode = 0;
  WideString proxyHost;
  std::int32_t proxyPort = 80;
  WideString proxyUser;
  NetworkPassword proxyPassword;
  WideString gatewayHost;
  std::int32_t gatewayPort = 9201;
  WideString gatewayUser;
  NetworkPassword gatewayPassword;
};

// A string setting as wide text, and back, in the system's code page
// (empty for a setting without text). A text set for a password is the
// user's new password.
WideString WideSetting(const SettingKey& key);
void SetWideSetting(const SettingKey& key, WideStringView text);

// One setting from the value of its key's name in the subkey; true when
// it was there and read (the store keeps its value otherwise).
bool LoadStringSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey);
bool LoadBoolSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey);
bool LoadIntSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey);
bool SaveStringSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey);
bool SaveBoolSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey);
bool SaveIntSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey);

// The store's network values ("net/net" as the GUID text), and a
// profile's values into the store (all but the GUID text).
ConnectionProfile StoredProfile();
void StoreProfile(const ConnectionProfile& profile);

// Fills the profile from its destination's subkey; values that are
// missing, and a mode other than 0, 1, 3 or 4, keep what it held.
void LoadNetworkSettings(RegistryStore& registry, ConnectionProfile& profile);
// Says on the error output which of the profile's passwords do not open
// with this run's key.
void ReportUnopenedPasswords(const ConnectionProfile& profile);
// Writes the store's network values into the destination's subkey; false
// when they did not reach the registry's file, which the error output then
// says, naming `unsaved` ("the Network settings").
bool SaveNetworkSettings(RegistryStore& registry, WideStringView guid, const char* unsaved);

// The destination whose network values the browser uses: the one stored
// in "net/net", else "The Internet", else the first the device knows (the
// store's "net/net" when it knows none).
WideString ChooseDestination(RegistryStore& registry, const DestinationList& destinations);

// The settings that LoadRegistrySettings reads from "Settings" itself,
// beside the destination and its network values. The others ("user/int_level",
// "user/accept", ...) keep their defaults whatever the registry holds.
inline constexpr SettingKey kSettingsReadAtStart[] = {
    kSettingUserAgent,        kSettingHomePageHttp,     kSettingHomePageWap,      kSettingCachePath,
    kSettingLoadImages,       kSettingAllowCookies,     kSettingFont,             kSettingFontSize,
    kSettingFontColor,        kSettingBackgroundColor,  kSettingLinkColor,        kSettingVisitedLinkColor,
    kSettingLinkFocusColor,   kSettingLinkFocusBackgroundColor, kSettingWbmpColor, kSettingWbmpBackgroundColor,
    kSettingCacheEnabled,     kSettingCacheExpireDays,  kSettingCacheSizeKb,      kSettingUpdatePeriodDays,
    // The update server and the certificate its packages must be signed
    // with: the online update is reachable only once they are read.
    kSettingUpdateDate,       kSettingUpdateAddress,    kSettingUpdatePublisher};

// Values of "Settings" the shell reads itself, beside the settings of the
// store, with the type it reads them as.
struct ShellSetting {
  const char16_t* name;
  SettingType type;
};
// The switch of the stack log: 1 writes it.
inline constexpr ShellSetting kStackLogSetting{u"logwps", SettingType::Integer};
// The order of the favourites' list, as the Favorites dialog left it.
inline constexpr ShellSetting kFavoritesSortSetting{u"gui/favorites_sort", SettingType::Integer};
inline constexpr ShellSetting kShellSettings[] = {kStackLogSetting, kFavoritesSortSetting};

// The type the browser reads a value of its settings with: one of those it
// loads at start, the destination it keeps its network values for, those
// network values, or one the shell reads itself. Nothing for a name it never
// reads, whatever the registry holds under it.
std::optional<SettingType> TypeReadByTheBrowser(std::string_view name);

// The settings from the registry into the store: the destination
// (ChooseDestination), its network values (said on the error output when
// a password does not open), then the user's settings. Missing values keep
// their defaults.
void LoadRegistrySettings(RegistryStore& registry, const DestinationList& destinations);
// Whether the user asked for the stack log (the DWORD "logwps" is 1).
bool IsStackLogRequested(RegistryStore& registry);
// Starts the stack log, the file "marlix.log" at the device's root, when
// the user asked for it.
void StartRequestedStackLog(RegistryStore& registry);
// Writes the destination, its network values and the user's settings, in
// one step for the other programs of the device; false when they did not
// reach the registry's file, which the error output then says, naming
// `unsaved` ("the General settings"), and platform::RegistryFailure tells why.
bool SaveAllSettings(RegistryStore& registry, const char* unsaved);
