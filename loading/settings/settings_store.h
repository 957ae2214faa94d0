// The one store of the user's settings, starting with a default for every
// key. It does no registry access: the shell loads and saves the values.
// Not locked: values change only on the UI thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <string>

#include "loading/settings/setting_keys.h"

class SettingsStore {
 public:
  static constexpr std::int32_t kBooleanCount = 3;

  // Created with the defaults on the first call.
  static SettingsStore& Instance();

  void LoadDefaults();

  // Booleans are the ids 0 to 2; any other id reads false and is not set.
  bool GetBool(const SettingKey& key) const;
  void SetBool(const SettingKey& key, bool value);
  // A key without a value reads 0 or "".
  std::int32_t GetInt(const SettingKey& key) const;
  void SetInt(const SettingKey& key, std::int32_t value);
  // Valid until the value changes.
  const char* GetString(const SettingKey& key) const;
  void SetString(const SettingKey& key, const char* value);

 private:
  SettingsStore() { LoadDefaults(); }

  std::bitset<kBooleanCount> booleans_;
  std::map<std::int32_t, std::int32_t> integers_;
  std::map<std::int32_t, std::string> strings_;
};
