// The proxy and gateway passwords of the network values, as the registry
// keeps them: protected for the user with the data protection key (a
// REG_BINARY), or as plain text by an earlier version (a REG_SZ, protected
// at the next save). A password protected under another key (another
// account, another $XDG_CONFIG_HOME, a key file removed) does not open in
// this run: it is kept as it is stored, byte for byte, until the user gives
// a new one, and meanwhile no password is sent. Saving its empty stand-in
// would lose it for every key.
#pragma once

#include <string>

#include "loading/settings/setting_keys.h"
#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

class RegistryStore;

struct NetworkPassword {
  WideString text;
  // Stored, but not to be opened with this run's key; the text is empty.
  bool unopened = false;

  bool operator==(const NetworkPassword&) const = default;
};

// The value of that name in the subkey; false when there is none (the
// password keeps what it held). `plainText` tells a password an earlier
// version stored unprotected.
bool ReadNetworkPassword(RegistryStore& registry, WideStringView subkey, WideStringView name,
                         NetworkPassword& password, bool* plainText = nullptr);
// Writes the password protected, over a stored one only with `overwrite`
// (as RegistryStore::WriteBinary); an unopened one stays as it is stored,
// and so does one that already opens to the same text. The registry's
// code; ERROR_INVALID_DATA when the text could not be protected.
LONG WriteNetworkPassword(RegistryStore& registry, WideStringView subkey, WideStringView name,
                          const NetworkPassword& password, bool overwrite);

// The store's password of that key. The store holds the text alone: whether
// an empty one stands for a stored password that does not open is kept
// beside it, from the last StoreNetworkPassword until a text is given for
// the key (SetWideSetting).
NetworkPassword StoredNetworkPassword(const SettingKey& key);
void StoreNetworkPassword(const SettingKey& key, const NetworkPassword& password);
void ForgetUnopenedPassword(const SettingKey& key);

// Says that the password of the key, stored for the connection, does not
// open with this run's key, and which key that is.
std::string UnopenedPasswordText(WideStringView guid, const SettingKey& key);

// Says that the key cannot be used, and why (platform::DataProtectionKeyProblem).
std::string UnusableKeyText(const std::string& problem);
