#include <gtest/gtest.h>

#include <set>
#include <string>

#include "loading/settings/settings_store.h"

namespace {

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override { SettingsStore::Instance().LoadDefaults(); }
  void TearDown() override { SettingsStore::Instance().LoadDefaults(); }
  SettingsStore& store = SettingsStore::Instance();
};

TEST_F(SettingsStoreTest, BooleanDefaults) {
  EXPECT_TRUE(store.GetBool(kSettingLoadImages));
  EXPECT_TRUE(store.GetBool(kSettingAllowCookies));
  EXPECT_TRUE(store.GetBool(kSettingCacheEnabled));
}

struct IntDefault {
  SettingKey key;
  std::int32_t value;
};

TEST_F(SettingsStoreTest, IntegerDefaults) {
  const IntDefault table[] = {
      {{5, "net/mode"}, 0},
      {{7, "net/proxy-port"}, 80},
      {{11, "net/gw-port"}, 9201},
      {{14, "user/int_level"}, 0},
      {{17, "user/font_size"}, 10},
      {{18, "user/font_color"}, 0x000000},
      {{19, "user/bg_color"}, 0xFFFFFF},
      {{20, "user/link_color"}, 0xFF0000},
      {{21, "user/link_selcolor"}, 0x800080},
      {{22, "user/link_focus_color"}, 0xFFFFFF},
      {{23, "user/link_focus_bgcolor"}, 0xFF0000},
      {{24, "user/wbmp_color"}, 0x000000},
      {{25, "user/wbmp_bgcolor"}, 0xFFFFFF},
      {{27, "cache/def_expire"}, 1},
      {{28, "cache/size"}, 1024},
      {{29, "update/period"}, 14},
      {{35, "script/max_instructions"}, 10000000},
  };
  for (const IntDefault& row : table) EXPECT_EQ(store.GetInt(row.key), row.value) << row.key.name;
}

struct StringDefault {
  SettingKey key;
  const char* value;
};

TEST_F(SettingsStoreTest, StringDefaults) {
  const StringDefault table[] = {
      {{6, "net/proxy-host"}, ""},
      {{8, "net/proxy-usr"}, ""},
      {{9, "net/proxy-pwd"}, ""},
      {{10, "net/gw-host"}, ""},
      {{12, "net/gw-usr"}, ""},
      {{13, "net/gw-pwd"}, ""},
      {{15, "user/agent"}, "Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)"},
      {{16, "user/font"}, "Arial"},
      {{26, "user/accept"}, ""},
      {{30, "update/date"}, ""},
      {{31, "cache/path"}, "\\Documents and Settings\\default\\Veltrane\\cache"},
      // No home page: the browser starts on its own start page.
      {{32, "user/homepage_http"}, ""},
      {{33, "user/homepage_wap"}, ""},
      {{34, "net/net"}, "{00000000-0000-0000-0000-000000000000}"},
  };
  for (const StringDefault& row : table) EXPECT_STREQ(store.GetString(row.key), row.value) << row.key.name;
}

// The key table: unique ids and names, the store's type for each, and
// every key given a default.
TEST_F(SettingsStoreTest, KeyTableIsConsistent) {
  std::set<std::int32_t> ids;
  std::set<std::string> names;
  for (const SettingKeyInfo& info : kSettingKeys) {
    EXPECT_TRUE(ids.insert(info.key.id).second) << info.key.id;
    EXPECT_TRUE(names.insert(info.key.name).second) << info.key.name;
    EXPECT_EQ(info.type == SettingType::Boolean, info.key.id < SettingsStore::kBooleanCount);
  }
  // 0 to 35 without 3 and 4, then the update server's address and publisher (36, 37).
  EXPECT_EQ(ids.size(), 36u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 37);
  EXPECT_EQ(ids.count(3) + ids.count(4), 0u);
}

TEST_F(SettingsStoreTest, SetAndGet) {
  store.SetBool(kSettingAllowCookies, false);
  EXPECT_FALSE(store.GetBool(kSettingAllowCookies));
  EXPECT_TRUE(store.GetBool(kSettingLoadImages));

  store.SetInt(kSettingGatewayPort, 9200);
  EXPECT_EQ(store.GetInt(kSettingGatewayPort), 9200);

  store.SetString(kSettingProxyHost, "proxy.example");
  EXPECT_STREQ(store.GetString(kSettingProxyHost), "proxy.example");
  store.SetString(kSettingProxyHost, std::string(200, 'p').c_str());
  EXPECT_EQ(std::string(store.GetString(kSettingProxyHost)), std::string(200, 'p'));
  store.SetString(kSettingProxyHost, nullptr);
  EXPECT_STREQ(store.GetString(kSettingProxyHost), "");

  store.LoadDefaults();
  EXPECT_TRUE(store.GetBool(kSettingAllowCookies));
  EXPECT_EQ(store.GetInt(kSettingGatewayPort), 9201);
}

TEST_F(SettingsStoreTest, WrongKindsAndUnknownKeys) {
  // A boolean access with another key is refused.
  store.SetBool(kSettingNetMode, true);
  EXPECT_FALSE(store.GetBool(kSettingNetMode));
  EXPECT_FALSE(store.GetBool(SettingKey{-1, "bad"}));
  EXPECT_EQ(store.GetInt(kSettingNetMode), 0);

  const SettingKey unknown{99, "test/unknown"};
  EXPECT_EQ(store.GetInt(unknown), 0);
  EXPECT_STREQ(store.GetString(unknown), "");
  store.SetInt(unknown, 5);
  EXPECT_EQ(store.GetInt(unknown), 5);
}

}  // namespace
