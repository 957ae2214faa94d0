#include "loading/settings/settings_store.h"

namespace {

bool IsBooleanId(std::int32_t id) { return id >= 0 && id < SettingsStore::kBooleanCount; }

}  // namespace

SettingsStore& SettingsStore::Instance() {
  static SettingsStore store;
  return store;
}

void SettingsStore::LoadDefaults() {
#define MARLIX_DEFAULT_BOOL(id, constant, name, value) SetBool(constant, value);
#define MARLIX_DEFAULT_INT(id, constant, name, value) SetInt(constant, value);
#define MARLIX_DEFAULT_STRING(id, constant, name, value) SetString(constant, value);
  MARLIX_SETTING_KEYS(MARLIX_DEFAULT_BOOL, MARLIX_DEFAULT_INT, MARLIX_DEFAULT_STRING)
#undef MARLIX_DEFAULT_BOOL
#undef MARLIX_DEFAULT_INT
#undef MARLIX_DEFAULT_STRING
}

bool SettingsStore::GetBool(const SettingKey& key) const {
  return IsBooleanId(key.id) && booleans_.test(static_cast<std::size_t>(key.id));
}

void SettingsStore::SetBool(const SettingKey& key, bool value) {
  if (IsBooleanId(key.id)) booleans_.set(static_cast<std::size_t>(key.id), value);
}

std::int32_t SettingsStore::GetInt(const SettingKey& key) const {
  auto found = integers_.find(key.id);
  return found == integers_.end() ? 0 : found->second;
}

void SettingsStore::SetInt(const SettingKey& key, std::int32_t value) { integers_[key.id] = value; }

const char* SettingsStore::GetString(const SettingKey& key) const {
  auto found = strings_.find(key.id);
  return found == strings_.end() ? "" : found->second.c_str();
}

void SettingsStore::SetString(const SettingKey& key, const char* value) {
  strings_[key.id] = value == nullptr ? "" : value;
}
