// The keys of the user's settings: a key id and the key name, which is also
// the name of the setting's value in the registry.
#pragma once

#include <cstdint>

struct SettingKey {
  std::int32_t id;
  const char* name;
};

enum class SettingType { Boolean, Integer, String };

// id, constant, key name, type, default (an integer or a text)
#define MARLIX_SETTING_KEYS(BOOL, INT, STRING)                                                  \
  BOOL(0, kSettingLoadImages, "user/load_img", true)                                             \
  BOOL(1, kSettingAllowCookies, "security/allow_cookies", true)                                  \
  BOOL(2, kSettingCacheEnabled, "cache/enabled", true)                                           \
  INT(5, kSettingNetMode, "net/mode", 0)                                                         \
  STRING(6, kSettingProxyHost, "net/proxy-host", "")                                             \
  INT(7, kSettingProxyPort, "net/proxy-port", 80)                                                \
  STRING(8, kSettingProxyUser, "net/proxy-usr", "")                                              \
  STRING(9, kSettingProxyPassword, "net/proxy-pwd", "")                                          \
  STRING(10, kSettingGatewayHost, "net/gw-host", "")                                             \
  INT(11, kSettingGatewayPort, "net/gw-port", 9201)                                              \
  STRING(12, kSettingGatewayUser, "net/gw-usr", "")                                              \
  STRING(13, kSettingGatewayPassword, "net/gw-pwd", "")                                          \
  INT(14, kSettingInteractionLevel, "user/int_level", 0)                                         \
  STRING(15, kSettingUserAgent, "user/agent", "Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)")     \
  STRING(16, kSettingFont, "user/font", "Arial")                                                 \
  INT(17, kSettingFontSize, "user/font_size", 10)                                                \
  INT(18, kSettingFontColor, "user/font_color", 0x000000)                                        \
  INT(19, kSettingBackgroundColor, "user/bg_color", 0xFFFFFF)                                    \
  INT(20, kSettingLinkColor, "user/link_color", 0xFF0000)                                        \
  INT(21, kSettingVisitedLinkColor, "user/link_selcolor", 0x800080)                              \
  INT(22, kSettingLinkFocusColor, "user/link_focus_color", 0xFFFFFF)                             \
  INT(23, kSettingLinkFocusBackgroundColor, "user/link_focus_bgcolor", 0xFF0000)                 \
  INT(24, kSettingWbmpColor, "user/wbmp_color", 0x000000)                                        \
  INT(25, kSettingWbmpBackgroundColor, "user/wbmp_bgcolor", 0xFFFFFF)                            \
  STRING(26, kSettingAccept, "user/accept", "")                                                  \
  INT(27, kSettingCacheExpireDays, "cache/def_expire", 1)                                        \
  INT(28, kSettingCacheSizeKb, "cache/size", 1024)                                               \
  STRING(31, kSettingCachePath, "cache/path", "\\Documents and Settings\\default\\Veltrane\\cache") \
  STRING(32, kSettingHomePageHttp, "user/homepage_http", "")                                     \
  STRING(33, kSettingHomePageWap, "user/homepage_wap", "")                                       \
  STRING(34, kSettingConnection, "net/net", "{00000000-0000-0000-0000-000000000000}")           \
  INT(29, kSettingUpdatePeriodDays, "update/period", 14)                                         \
  STRING(30, kSettingUpdateDate, "update/date", "")                                              \
  STRING(36, kSettingUpdateAddress, "update/address", "")                                        \
  STRING(37, kSettingUpdatePublisher, "update/publisher", "\\Program Files\\Marlix\\publisher.pem") \
  INT(35, kSettingScriptInstructionLimit, "script/max_instructions", 10000000)

#define MARLIX_SETTING_KEY_CONSTANT(id, constant, name, value) \
  inline constexpr SettingKey constant{id, name};
MARLIX_SETTING_KEYS(MARLIX_SETTING_KEY_CONSTANT, MARLIX_SETTING_KEY_CONSTANT,
                    MARLIX_SETTING_KEY_CONSTANT)
#undef MARLIX_SETTING_KEY_CONSTANT

// Every key with its type, in the order the defaults are loaded (for the
// shell's loading and saving of the registry values).
struct SettingKeyInfo {
  SettingKey key;
  SettingType type;
};

#define MARLIX_SETTING_KEY_BOOL(id, constant, name, value) {constant, SettingType::Boolean},
#define MARLIX_SETTING_KEY_INT(id, constant, name, value) {constant, SettingType::Integer},
#define MARLIX_SETTING_KEY_STRING(id, constant, name, value) {constant, SettingType::String},
inline constexpr SettingKeyInfo kSettingKeys[] = {
    MARLIX_SETTING_KEYS(MARLIX_SETTING_KEY_BOOL, MARLIX_SETTING_KEY_INT, MARLIX_SETTING_KEY_STRING)};
#undef MARLIX_SETTING_KEY_BOOL
#undef MARLIX_SETTING_KEY_INT
#undef MARLIX_SETTING_KEY_STRING

// The type a key's value has.
constexpr SettingType TypeOf(const SettingKey& key) {
  for (const SettingKeyInfo& info : kSettingKeys) {
    if (info.key.id == key.id) return info.type;
  }
  return SettingType::String;
}
