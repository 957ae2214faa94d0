#include "tools/mx-setting/network_setting.h"

#include <cstdio>
#include <string_view>

#include "loading/settings/settings_store.h"
#include "platform/services/data_protection.h"
#include "platform/sys/device_root.h"
#include "platform/sys/wide_string.h"
#include "shell/connection/connection_link.h"
#include "shell/settings/gateway_ports.h"
#include "shell/settings/network_password.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"

namespace {

// The destination the browser takes its network values from.
WideString BrowserDestination(RegistryStore& registry) {
  DestinationList destinations;
  EnumerateDestinations(destinations);
  return ChooseDestination(registry, destinations);
}

// The destination's values, as the browser loads them, into the store.
void LoadProfile(RegistryStore& registry, const WideString& guid) {
  ConnectionProfile profile;
  profile.guid = guid;
  LoadNetworkSettings(registry, profile);
  StoreProfile(profile);
}

std::string StoredText(const SettingKeyInfo& info) {
  if (info.type == SettingType::String) return platform::ToUtf8(WideSetting(info.key));
  return std::to_string(SettingsStore::Instance().GetInt(info.key));
}

}  // namespace

bool IsNetworkSetting(const SettingKeyInfo& info) {
  return std::string_view(info.key.name).starts_with("net/") && info.key.id != kSettingConnection.id;
}

std::string RefusedNetworkNumber(const SettingKeyInfo& info, std::uint32_t number) {
  if (info.key.id == kSettingNetMode.id && number != 0 && number != 1 && number != 3 && number != 4) {
    return "net/mode is 0 (HTTP), 1 (HTTP proxy), 3 (WAP gateway, connectionless) or 4 (WAP gateway, "
           "connection-oriented)";
  }
  if ((info.key.id == kSettingProxyPort.id || info.key.id == kSettingGatewayPort.id) &&
      (number < 1 || number > 65535)) {
    return std::string(info.key.name) + " is a port from 1 to 65535";
  }
  return "";
}

int PrintNetworkSetting(RegistryStore& registry, const SettingKeyInfo& info) {
  const WideString guid = BrowserDestination(registry);
  const WideString subkey = WideString(kSettingsSubkey) + u"\\" + guid;
  if (!registry.ValueExists(subkey, platform::ToWide(info.key.name))) {
    std::fprintf(stderr, "mx-setting: %s is not set for the connection %s\n", info.key.name,
                 platform::ToUtf8(guid).c_str());
    return 1;
  }
  LoadProfile(registry, guid);
  // A password that does not open is no empty password.
  if (StoredNetworkPassword(info.key).unopened) {
    std::fprintf(stderr,
                 "mx-setting: %s: it was stored under another key, and stays as it is until a new one is stored\n",
                 UnopenedPasswordText(guid, info.key).c_str());
    return 1;
  }
  std::printf("%s\n", StoredText(info).c_str());
  return 0;
}

int StoreNetworkSetting(RegistryStore& registry, const SettingKeyInfo& info, const std::string& text,
                        std::uint32_t number) {
  // A password is stored protected or not at all: with no key to protect it
  // with, nothing of the connection is written.
  if (info.key.id == kSettingProxyPassword.id || info.key.id == kSettingGatewayPassword.id) {
    if (const std::string problem = platform::DataProtectionKeyProblem(); !problem.empty()) {
      std::fprintf(stderr, "mx-setting: %s is not stored: %s\n", info.key.name, UnusableKeyText(problem).c_str());
      return 1;
    }
  }
  const WideString guid = BrowserDestination(registry);
  // The destination's other values are written with it, as the dialog
  // writes them: those it held, or the defaults the browser uses.
  LoadProfile(registry, guid);
  SettingsStore& settings = SettingsStore::Instance();
  if (info.type == SettingType::String) {
    SetWideSetting(info.key, platform::ToWide(text));
  } else if (info.key.id == kSettingNetMode.id) {
    // As OK in the Network dialog: the gateway's port follows a change of mode.
    const auto mode = static_cast<std::int32_t>(number);
    if (mode != settings.GetInt(kSettingNetMode)) {
      settings.SetInt(kSettingGatewayPort, GatewayPortForMode(mode, settings.GetInt(kSettingGatewayPort)));
    }
    settings.SetInt(kSettingNetMode, mode);
  } else {
    settings.SetInt(info.key, static_cast<std::int32_t>(number));
  }
  const std::string wanted = StoredText(info);
  // A value that did not reach the file: the error output said so, and why.
  if (!SaveNetworkSettings(registry, guid, info.key.name)) return 1;
  LoadProfile(registry, guid);
  if (StoredText(info) != wanted) {
    std::fprintf(stderr, "mx-setting: the registry at %s refused %s for the connection %s\n",
                 platform::DeviceRoot().c_str(), info.key.name, platform::ToUtf8(guid).c_str());
    return 1;
  }
  return 0;
}
