// The network values (mode, proxy, gateway, their users and passwords) as
// the browser keeps them: per connection destination, in the subkey of
// "Settings" named by the destination's GUID, for the destination the
// browser uses on the device. Written as the Network dialog writes them
// (the passwords protected) and read back as the browser reads them.
#pragma once

#include <cstdint>
#include <string>

#include "loading/settings/setting_keys.h"

class RegistryStore;

// Whether the setting is one of the network values ("net/net", the
// destination itself, is an ordinary setting).
bool IsNetworkSetting(const SettingKeyInfo& info);

// Why the browser would not take the number for the value (a mode it
// does not know, a port out of range); empty when it would.
std::string RefusedNetworkNumber(const SettingKeyInfo& info, std::uint32_t number);

// Prints the value the browser uses; 1, saying so on the standard error
// stream, when the destination holds none, or a password that does not
// open with this run's key.
int PrintNetworkSetting(RegistryStore& registry, const SettingKeyInfo& info);

// Stores the text (string values) or the number (the others); 1, saying so
// on the standard error stream, when it did not reach the registry's file
// or the browser would not read it back.
int StoreNetworkSetting(RegistryStore& registry, const SettingKeyInfo& info, const std::string& text,
                        std::uint32_t number);
