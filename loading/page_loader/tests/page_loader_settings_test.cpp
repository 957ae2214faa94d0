#include <gtest/gtest.h>

#include <string>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/page_loader/tests/loader_harness.h"
#include "loading/settings/settings_store.h"
#include "testing/case_names.h"

namespace {

struct AgentCase {
  const char* name;
  const char* setting;  // null: the setting's default
  std::string sent;
};

class UserAgentSetting : public testing::TestWithParam<AgentCase> {};

TEST_P(UserAgentSetting, CustomTextIsCutOrMarked) {
  SettingsStore& settings = SettingsStore::Instance();
  const std::string standard = settings.GetString(kSettingUserAgent);
  if (GetParam().setting != nullptr) settings.SetString(kSettingUserAgent, GetParam().setting);
  CookieJar jar;
  DiskCache cache;
  FakeListener listener;
  {
    PageLoader loader(listener, jar, cache);
    loader.ApplySettings(settings);
  }
  const std::string sent = RequestInfo::UserAgent();
  settings.SetString(kSettingUserAgent, standard.c_str());
  RequestInfo().SetUserAgent(standard.c_str());
  EXPECT_EQ(sent, GetParam().setting != nullptr ? GetParam().sent : standard);
}

INSTANTIATE_TEST_SUITE_P(
    Agents, UserAgentSetting,
    testing::Values(AgentCase{"Default", nullptr, ""},
                    AgentCase{"LineBreakCuts", "Probe/1.0\r\nX-Injected: 1", "Probe/1.0"},
                    AgentCase{"EscapedLineBreakCuts", "Probe/1.0\\r\\nmore", "Probe/1.0"},
                    AgentCase{"PlainGetsTheVersionToken", "Probe/1.0", "Probe/1.0 Marlix/4.1.8.227"},
                    AgentCase{"EmptyIsTheTokenAlone", "", " Marlix/4.1.8.227"}),
    [](const testing::TestParamInfo<AgentCase>& info) { return std::string(info.param.name); });

struct ModeCase {
  std::int32_t netMode;
  std::int32_t sessionMode;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << "net/mode " << c.netMode; }

class NetModeSetting : public testing::TestWithParam<ModeCase> {};

TEST_P(NetModeSetting, ChoosesTheSessionMode) {
  SettingsStore& settings = SettingsStore::Instance();
  settings.SetInt(kSettingNetMode, GetParam().netMode);
  settings.SetString(kSettingGatewayHost, "127.0.0.1");
  CookieJar jar;
  DiskCache cache;
  FakeListener listener;
  PageLoader loader(listener, jar, cache);
  loader.ApplySettings(settings);
  settings.SetInt(kSettingNetMode, 0);
  settings.SetString(kSettingGatewayHost, "");
  ASSERT_NE(loader.GetFetcher().Session(), nullptr);
  EXPECT_EQ(loader.GetFetcher().Session()->Mode(), GetParam().sessionMode);
}

INSTANTIATE_TEST_SUITE_P(Modes, NetModeSetting,
                         testing::Values(ModeCase{0, kSessionHttp}, ModeCase{1, kSessionHttp},
                                         ModeCase{2, kSessionHttp}, ModeCase{3, kSessionWspConnectionless},
                                         ModeCase{4, kSessionWspConnectionOriented},
                                         ModeCase{5, kSessionWspSecureConnectionless},
                                         ModeCase{6, kSessionWspSecureConnectionOriented},
                                         ModeCase{7, kSessionHttp}),
                         [](const auto& info) { return CaseName("net mode", info.param.netMode); });

}  // namespace
