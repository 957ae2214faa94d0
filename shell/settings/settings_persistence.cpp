#include "shell/settings/settings_persistence.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"
#include "platform/sys/device_root.h"
#include "shell/settings/registry_store.h"
#include "stack/wps.h"

namespace {

WideString NameOf(const SettingKey& key) { return NarrowToWide(key.name, 0); }

// A setting as this program last read it from the registry or wrote it
// there: what the store held then (numbers in decimal), and whether the
// registry held the value or the store kept its own.
struct HeldSetting {
  WideString value;
  bool stored = false;
};

// By device, key path and value name. A save writes a setting only where
// the store no longer holds it as this program read or wrote it, so that
// what another program stored meanwhile stays unless this one changed it
// too; a value the registry did not hold is only added where it is still
// missing.
std::map<WideString, HeldSetting>& HeldSettings() {
  static auto* held = new std::map<WideString, HeldSetting>;
  return *held;
}

WideString HeldName(const RegistryStore& registry, WideStringView subkey, const SettingKey& key) {
  return platform::ToWide(platform::DeviceRoot()) + u'\n' + registry.PathOf(subkey) + u'\n' + NameOf(key);
}

WideString Decimal(std::int32_t number) { return platform::ToWide(std::to_string(number)); }

// A password as HeldSetting keeps it: its text, or that it stands for a
// stored one that does not open (which is held apart from an empty text,
// so that emptying it is a change).
WideString HeldPassword(const NetworkPassword& password) {
  return password.unopened ? WideString(u"unopened") : u"text " + password.text;
}

// The store's value of a setting, as HeldSetting keeps it.
WideString StoreText(const SettingKey& key) {
  if (key.id == kSettingProxyPassword.id || key.id == kSettingGatewayPassword.id) {
    return HeldPassword(StoredNetworkPassword(key));
  }
  const SettingsStore& settings = SettingsStore::Instance();
  switch (TypeOf(key)) {
    case SettingType::String: return WideSetting(key);
    case SettingType::Boolean: return settings.GetBool(key) ? u"1" : u"0";
    case SettingType::Integer: break;
  }
  return Decimal(settings.GetInt(key));
}

void Hold(const RegistryStore& registry, WideStringView subkey, const SettingKey& key, WideString value, bool stored) {
  HeldSettings()[HeldName(registry, subkey, key)] = {std::move(value), stored};
}

// Writes the store's value through `write` (told whether to overwrite)
// unless this program holds it as it is; true when the registry has the
// program's value, or another program's in place of one it did not change.
bool SaveSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey,
                 const std::function<LONG(bool overwrite)>& write) {
  const WideString name = HeldName(registry, subkey, key);
  const WideString value = StoreText(key);
  const auto held = HeldSettings().find(name);
  const bool unchanged = held != HeldSettings().end() && held->second.value == value;
  if (unchanged && held->second.stored) return true;
  const LONG result = write(!unchanged);
  if (result == ERROR_MORE_DATA && unchanged) return true;
  if (result != ERROR_SUCCESS) return false;
  HeldSettings()[name] = {value, true};
  return true;
}

// The network values a profile holds before its destination's values are
// read: those the registry does not hold keep them.
void HoldProfile(const RegistryStore& registry, WideStringView subkey, const ConnectionProfile& profile) {
  const std::pair<SettingKey, WideString> values[] = {{kSettingNetMode, Decimal(profile.mode)},
                                                      {kSettingProxyHost, profile.proxyHost},
                                                      {kSettingProxyPort, Decimal(profile.proxyPort)},
                                                      {kSettingProxyUser, profile.proxyUser},
                                                      {kSettingGatewayHost, profile.gatewayHost},
                                                      {kSettingGatewayPort, Decimal(profile.gatewayPort)},
                                                      {kSettingGatewayUser, profile.gatewayUser},
                                                      {kSettingProxyPassword, HeldPassword(profile.proxyPassword)},
                                                      {kSettingGatewayPassword, HeldPassword(profile.gatewayPassword)}};
  for (const auto& [key, value] : values) Hold(registry, subkey, key, value, false);
}

// A password is held as read, so that a save writes it only where this
// program gave a new one; one an earlier version stored in plain text is
// not, so that the next save stores it protected.
void ReadPassword(RegistryStore& registry, WideStringView subkey, const SettingKey& key, NetworkPassword& field) {
  bool plainText = false;
  if (!ReadNetworkPassword(registry, subkey, NameOf(key), field, &plainText)) return;
  if (plainText) {
    HeldSettings().erase(HeldName(registry, subkey, key));
  } else {
    Hold(registry, subkey, key, HeldPassword(field), true);
  }
}

// Runs `saves` as one step for the other programs of the device, whose
// lines name `unsaved` when it does not reach the registry's file: then
// nothing of it is held as stored, so that the next save writes it again.
bool SaveAsOneStep(const char* unsaved, const std::function<void()>& saves) {
  const std::map<WideString, HeldSetting> before = HeldSettings();
  platform::RegistryUpdate update(unsaved);
  saves();
  if (update.Finish() == ERROR_SUCCESS) return true;
  HeldSettings() = before;
  return false;
}

bool SavePassword(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  return SaveSetting(registry, key, subkey, [&](bool overwrite) {
    return WriteNetworkPassword(registry, subkey, NameOf(key), StoredNetworkPassword(key), overwrite);
  });
}

void ReadText(RegistryStore& registry, WideStringView subkey, const SettingKey& key, WideString& field) {
  WideString text;
  if (registry.ReadString(subkey, NameOf(key), text, kSettingTextLimit) != ERROR_SUCCESS) return;
  field = text;
  Hold(registry, subkey, key, field, true);
}

void ReadNumber(RegistryStore& registry, WideStringView subkey, const SettingKey& key, std::int32_t& field) {
  DWORD number = 0;
  if (registry.ReadValue(subkey, NameOf(key), number) != ERROR_SUCCESS) return;
  field = static_cast<std::int32_t>(number);
  Hold(registry, subkey, key, Decimal(field), true);
}

}  // namespace

WideString WideSetting(const SettingKey& key) {
  const char* text = SettingsStore::Instance().GetString(key);
  return NarrowToWide(text != nullptr ? text : "", 0);
}

void SetWideSetting(const SettingKey& key, WideStringView text) {
  SettingsStore::Instance().SetString(key, WideToNarrow(text, 0).c_str());
  // A text given for a password is a new password.
  ForgetUnopenedPassword(key);
}

ConnectionProfile StoredProfile() {
  const SettingsStore& settings = SettingsStore::Instance();
  ConnectionProfile profile;
  profile.guid = WideSetting(kSettingConnection);
  profile.mode = settings.GetInt(kSettingNetMode);
  profile.proxyHost = WideSetting(kSettingProxyHost);
  profile.proxyPort = settings.GetInt(kSettingProxyPort);
  profile.proxyUser = WideSetting(kSettingProxyUser);
  profile.proxyPassword = StoredNetworkPassword(kSettingProxyPassword);
  profile.gatewayHost = WideSetting(kSettingGatewayHost);
  profile.gatewayPort = settings.GetInt(kSettingGatewayPort);
  profile.gatewayUser = WideSetting(kSettingGatewayUser);
  profile.gatewayPassword = StoredNetworkPassword(kSettingGatewayPassword);
  return profile;
}

void StoreProfile(const ConnectionProfile& profile) {
  SettingsStore& settings = SettingsStore::Instance();
  settings.SetInt(kSettingNetMode, profile.mode);
  SetWideSetting(kSettingProxyHost, profile.proxyHost);
  settings.SetInt(kSettingProxyPort, profile.proxyPort);
  SetWideSetting(kSettingProxyUser, profile.proxyUser);
  StoreNetworkPassword(kSettingProxyPassword, profile.proxyPassword);
  SetWideSetting(kSettingGatewayHost, profile.gatewayHost);
  settings.SetInt(kSettingGatewayPort, profile.gatewayPort);
  SetWideSetting(kSettingGatewayUser, profile.gatewayUser);
  StoreNetworkPassword(kSettingGatewayPassword, profile.gatewayPassword);
}

bool LoadStringSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  WideString text;
  const bool read = registry.ReadString(subkey, NameOf(key), text, kSettingTextLimit) == ERROR_SUCCESS;
  if (read) SetWideSetting(key, text);
  Hold(registry, subkey, key, StoreText(key), read);
  return read;
}

bool LoadBoolSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  DWORD number = 0;
  const bool read = registry.ReadValue(subkey, NameOf(key), number) == ERROR_SUCCESS;
  if (read) SettingsStore::Instance().SetBool(key, number == 1);
  Hold(registry, subkey, key, StoreText(key), read);
  return read;
}

bool LoadIntSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  DWORD number = 0;
  const bool read = registry.ReadValue(subkey, NameOf(key), number) == ERROR_SUCCESS;
  if (read) SettingsStore::Instance().SetInt(key, static_cast<std::int32_t>(number));
  Hold(registry, subkey, key, StoreText(key), read);
  return read;
}

bool SaveStringSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  return SaveSetting(registry, key, subkey, [&](bool overwrite) {
    return registry.WriteString(subkey, NameOf(key), WideSetting(key), overwrite);
  });
}

bool SaveBoolSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  return SaveSetting(registry, key, subkey, [&](bool overwrite) {
    return registry.WriteDword(subkey, NameOf(key), SettingsStore::Instance().GetBool(key) ? 1 : 0, overwrite);
  });
}

bool SaveIntSetting(RegistryStore& registry, const SettingKey& key, WideStringView subkey) {
  return SaveSetting(registry, key, subkey, [&](bool overwrite) {
    return registry.WriteDword(subkey, NameOf(key), static_cast<DWORD>(SettingsStore::Instance().GetInt(key)),
                               overwrite);
  });
}

void LoadNetworkSettings(RegistryStore& registry, ConnectionProfile& profile) {
  if (!registry.OpenBase(kSettingsSubkey)) return;
  const WideStringView subkey = profile.guid;
  HoldProfile(registry, subkey, profile);
  if (registry.ValueExists(subkey)) {
    std::int32_t mode = -1;
    ReadNumber(registry, subkey, kSettingNetMode, mode);
    if (mode == 0 || mode == 1 || mode == 3 || mode == 4) profile.mode = mode;
    ReadText(registry, subkey, kSettingProxyHost, profile.proxyHost);
    ReadNumber(registry, subkey, kSettingProxyPort, profile.proxyPort);
    ReadText(registry, subkey, kSettingProxyUser, profile.proxyUser);
    ReadPassword(registry, subkey, kSettingProxyPassword, profile.proxyPassword);
    ReadText(registry, subkey, kSettingGatewayHost, profile.gatewayHost);
    ReadNumber(registry, subkey, kSettingGatewayPort, profile.gatewayPort);
    ReadText(registry, subkey, kSettingGatewayUser, profile.gatewayUser);
    ReadPassword(registry, subkey, kSettingGatewayPassword, profile.gatewayPassword);
  }
  registry.Close();
}

void ReportUnopenedPasswords(const ConnectionProfile& profile) {
  for (const auto& [key, password] : {std::pair{kSettingProxyPassword, &profile.proxyPassword},
                                      std::pair{kSettingGatewayPassword, &profile.gatewayPassword}}) {
    if (!password->unopened) continue;
    std::fprintf(stderr,
                 "%s: %s: it is kept as it is stored and no password is sent; a password typed in the Network "
                 "dialog replaces it\n",
                 program_invocation_short_name, UnopenedPasswordText(profile.guid, key).c_str());
  }
}

bool SaveNetworkSettings(RegistryStore& registry, WideStringView guid, const char* unsaved) {
  return SaveAsOneStep(unsaved, [&] {
    if (!registry.OpenBase(kSettingsSubkey)) return;
    SaveIntSetting(registry, kSettingNetMode, guid);
    SaveStringSetting(registry, kSettingProxyHost, guid);
    SaveIntSetting(registry, kSettingProxyPort, guid);
    SaveStringSetting(registry, kSettingProxyUser, guid);
    SavePassword(registry, kSettingProxyPassword, guid);
    SaveStringSetting(registry, kSettingGatewayHost, guid);
    SaveIntSetting(registry, kSettingGatewayPort, guid);
    SaveStringSetting(registry, kSettingGatewayUser, guid);
    SavePassword(registry, kSettingGatewayPassword, guid);
    registry.Close();
  });
}

WideString ChooseDestination(RegistryStore& registry, const DestinationList& destinations) {
  WideString stored;
  if (registry.ReadString(kSettingsSubkey, NameOf(kSettingConnection), stored, kSettingTextLimit) == ERROR_SUCCESS) {
    return stored;
  }
  for (const ConnectionDestination& destination : destinations) {
    if (destination.description == u"The Internet") return destination.guid;
  }
  return destinations.empty() ? WideSetting(kSettingConnection) : destinations.front().guid;
}

void LoadRegistrySettings(RegistryStore& registry, const DestinationList& destinations) {
  SetWideSetting(kSettingConnection, ChooseDestination(registry, destinations));
  Hold(registry, kSettingsSubkey, kSettingConnection, WideSetting(kSettingConnection),
       registry.ValueExists(kSettingsSubkey, NameOf(kSettingConnection)));

  ConnectionProfile profile;
  profile.guid = WideSetting(kSettingConnection);
  LoadNetworkSettings(registry, profile);
  ReportUnopenedPasswords(profile);
  StoreProfile(profile);

  for (const SettingKey& key : kSettingsReadAtStart) {
    switch (TypeOf(key)) {
      case SettingType::String:
        LoadStringSetting(registry, key, kSettingsSubkey);
        break;
      case SettingType::Boolean:
        LoadBoolSetting(registry, key, kSettingsSubkey);
        break;
      case SettingType::Integer:
        LoadIntSetting(registry, key, kSettingsSubkey);
        break;
    }
  }
}

std::optional<SettingType> TypeReadByTheBrowser(std::string_view name) {
  const WideString wide = platform::ToWide(name);
  for (const ShellSetting& setting : kShellSettings) {
    if (wide == setting.name) return setting.type;
  }
  for (const SettingKeyInfo& info : kSettingKeys) {
    if (name != info.key.name) continue;
    // "net/net" names the destination; the other "net/" values are its own.
    if (name.starts_with("net/")) return info.type;
    for (const SettingKey& key : kSettingsReadAtStart) {
      if (key.id == info.key.id) return info.type;
    }
  }
  return std::nullopt;
}

bool IsStackLogRequested(RegistryStore& registry) {
  DWORD value = 0;
  return registry.ReadValue(kSettingsSubkey, kStackLogSetting.name, value) == ERROR_SUCCESS && value == 1;
}

void StartRequestedStackLog(RegistryStore& registry) {
  if (!IsStackLogRequested(registry)) return;
  // The device has no working folder: a bare file name lies at its root,
  // wherever the program was started from. A link there is not logged through.
  const auto file = platform::LocateDevicePath(u"\\marlix.log");
  if (!file || file->RefuseLink()) return;
  const WpsLogPrm log{file->hostPath.c_str(), 4, 0x80000000u};
  wps_init_log(&log);
}

bool SaveAllSettings(RegistryStore& registry, const char* unsaved) {
  return SaveAsOneStep(unsaved, [&] {
    SaveStringSetting(registry, kSettingConnection, kSettingsSubkey);
    SaveNetworkSettings(registry, WideSetting(kSettingConnection), unsaved);
    for (const SettingKey& key : {kSettingHomePageHttp, kSettingHomePageWap, kSettingFont}) {
      SaveStringSetting(registry, key, kSettingsSubkey);
    }
    for (const SettingKey& key : {kSettingFontSize, kSettingFontColor, kSettingBackgroundColor, kSettingLinkColor,
                                  kSettingVisitedLinkColor, kSettingLinkFocusColor, kSettingLinkFocusBackgroundColor}) {
      SaveIntSetting(registry, key, kSettingsSubkey);
    }
    SaveBoolSetting(registry, kSettingCacheEnabled, kSettingsSubkey);
    for (const SettingKey& key : {kSettingCacheExpireDays, kSettingCacheSizeKb, kSettingUpdatePeriodDays}) {
      SaveIntSetting(registry, key, kSettingsSubkey);
    }
    for (const SettingKey& key : {kSettingUpdateDate, kSettingUpdateAddress, kSettingUpdatePublisher}) {
      SaveStringSetting(registry, key, kSettingsSubkey);
    }
  });
}
