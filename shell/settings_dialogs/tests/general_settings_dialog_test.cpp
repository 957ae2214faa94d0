// General Settings opened from the main frame's menu on the headless
// screen: its edge cases as a table of keys and what the dialog, the beeps
// and the registry show afterwards, and the clear buttons, whose work is
// checked on the device and in the registry and survives Cancel.
#include "shell/settings_dialogs/general_settings_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/visited/visited_store.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"

namespace {

using G = GeneralSettingsDialog;

// What a case looks at just before it ends the dialog.
struct Seen {
  std::map<int, std::string> texts = {};
  std::map<int, bool> enabled = {};
  std::map<int, unsigned> checks = {};
  int focus = 0;
  unsigned beeps = 0;
};

struct EdgeCase {
  const char* name;
  int storedPeriod;
  std::function<void(DialogSteps&)> keys;  // played before the look and the last key
  UINT lastKey;                            // VK_TSOFT1 (OK) or VK_TSOFT2 (Cancel)
  Seen expected = {};  // only the entries given are compared
  std::map<std::u16string, long long> numbers = {};  // registry values after the dialog
  std::map<std::u16string, std::string> texts = {};
};

class GeneralEdgeCaseTest : public SettingsFrameTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(GeneralEdgeCaseTest, KeysFieldsBeepsAndTheRegistry) {
  const EdgeCase& c = GetParam();
  SettingsStore::Instance().SetInt(kSettingUpdatePeriodDays, c.storedPeriod);
  DialogSteps steps(u"General Settings");
  unsigned beepsBefore = 0;
  steps.Then([&](HWND) { beepsBefore = platform::MessageBeepCount(); });
  c.keys(steps);
  Seen seen;
  steps.Then([&](HWND dialog) {
    for (const auto& [id, text] : c.expected.texts) {
      seen.texts[id] = platform::ToUtf8(ReadTextField(dialog, id));
    }
    for (const auto& [id, on] : c.expected.enabled) seen.enabled[id] = IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
    for (const auto& [id, state] : c.expected.checks) seen.checks[id] = IsDlgButtonChecked(dialog, id);
    seen.focus = GetDlgCtrlID(GetFocus());
    seen.beeps = platform::MessageBeepCount() - beepsBefore;
  });
  steps.Key(c.lastKey);
  // A case that leaves the dialog open ends it with Cancel.
  steps.Key(VK_TSOFT2);
  Command(kCommandGeneralSettings);
  EXPECT_EQ(seen.texts, c.expected.texts);
  EXPECT_EQ(seen.enabled, c.expected.enabled);
  EXPECT_EQ(seen.checks, c.expected.checks);
  if (c.expected.focus != 0) {
    EXPECT_EQ(seen.focus, c.expected.focus);
  }
  EXPECT_EQ(seen.beeps, c.expected.beeps);
  for (const auto& [name, number] : c.numbers) EXPECT_EQ(RegistryNumber(name), number) << platform::ToUtf8(name);
  for (const auto& [name, text] : c.texts) EXPECT_EQ(RegistryText(name), text) << platform::ToUtf8(name);
}

void Nothing(DialogSteps&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralEdgeCaseTest,
    ::testing::Values(
        // Period 0: the box unchecked, the field disabled showing 7; OK stores 0 again.
        EdgeCase{"period_0_shows_7_unchecked",
                 0,
                 Nothing,
                 VK_TSOFT1,
                 {{{G::kUpdateDaysId, "7"}},
                  {{G::kUpdateDaysId, false}, {G::kUpdateDaysSpinnerId, false}},
                  {{G::kUpdateEnabledId, 0}}},
                 {{u"update/period", 0}}},
        EdgeCase{"checking_the_update_box_stores_7",
                 0,
                 [](DialogSteps& s) { s.Click(G::kUpdateEnabledId); },
                 VK_TSOFT1,
                 {{}, {{G::kUpdateDaysId, true}, {G::kUpdateDaysSpinnerId, true}}},
                 {{u"update/period", 7}}},
        // 120 days: OK beeps, focuses the field and keeps the dialog; nothing is stored.
        EdgeCase{"120_days_beeps_and_focuses",
                 14,
                 [](DialogSteps& s) { s.Type(G::kCacheDaysId, u"120").Focus(G::kHomePageId).Key(VK_TSOFT1); },
                 VK_TSOFT2,
                 {{{G::kCacheDaysId, "120"}}, {}, {}, G::kCacheDaysId, 1},
                 {{u"cache/def_expire", -1}, {u"update/period", -1}}},
        // The spinner instead sets 90, with one beep for the value it found.
        EdgeCase{"spinner_clamps_120_to_90",
                 14,
                 [](DialogSteps& s) { s.Type(G::kCacheDaysId, u"120").Key(VK_RIGHT); },
                 VK_TSOFT1,
                 {{{G::kCacheDaysId, "90"}}, {}, {}, G::kCacheDaysId, 1},
                 {{u"cache/def_expire", 90}}},
        EdgeCase{"spinner_steps_up_and_down",
                 14,
                 [](DialogSteps& s) { s.Focus(G::kCacheDaysId).Key(VK_RIGHT).Key(VK_RIGHT).Key(VK_LEFT); },
                 VK_TSOFT1,
                 {{{G::kCacheDaysId, "2"}}},
                 {{u"cache/def_expire", 2}}},
        EdgeCase{"update_spinner_never_below_1",
                 1,
                 [](DialogSteps& s) { s.Focus(G::kUpdateDaysId).Key(VK_LEFT).Key(VK_LEFT); },
                 VK_TSOFT1,
                 {{{G::kUpdateDaysId, "1"}}},
                 {{u"update/period", 1}}},
        EdgeCase{"size_spinner_stops_at_1024",
                 14,
                 [](DialogSteps& s) { s.Focus(G::kCacheSizeId).Key(VK_RIGHT); },
                 VK_TSOFT1,
                 {{{G::kCacheSizeId, "1024"}}},
                 {{u"cache/size", 1024}}},
        // Text that is no number refuses the spinner's step: nothing is written.
        EdgeCase{"empty_field_refuses_the_step",
                 14,
                 [](DialogSteps& s) { s.Type(G::kCacheSizeId, u"").Key(VK_RIGHT); },
                 VK_TSOFT2,
                 {{{G::kCacheSizeId, ""}}, {}, {}, G::kCacheSizeId, 1},
                 {{u"cache/size", -1}}},
        EdgeCase{"update_period_1000_refused",
                 14,
                 [](DialogSteps& s) { s.Type(G::kUpdateDaysId, u"1000").Key(VK_TSOFT1); },
                 VK_TSOFT2,
                 {{}, {}, {}, G::kUpdateDaysId, 1},
                 {{u"update/period", -1}}},
        EdgeCase{"cache_box_disables_its_fields",
                 14,
                 [](DialogSteps& s) { s.Click(G::kCacheEnabledId); },
                 VK_TSOFT1,
                 {{},
                  {{G::kCacheDaysId, false},
                   {G::kCacheDaysSpinnerId, false},
                   {G::kCacheSizeId, false},
                   {G::kClearCacheId, false},
                   {G::kClearCookiesId, true}}},
                 {{u"cache/enabled", 0}}},
        // A home page typed in the dialog is stored for both ways to the network.
        EdgeCase{"home_page_for_http_and_wap",
                 14,
                 [](DialogSteps& s) { s.Type(G::kHomePageId, u"wap.example/start"); },
                 VK_TSOFT1,
                 {},
                 {},
                 {{u"user/homepage_http", "wap.example/start"}, {u"user/homepage_wap", "wap.example/start"}}},
        EdgeCase{"use_default_home_page",
                 14,
                 [](DialogSteps& s) { s.Click(G::kUseDefaultId); },
                 VK_TSOFT1,
                 {{{G::kHomePageId, "http://wap.marlix.org/"}}},
                 {},
                 {{u"user/homepage_http", "http://wap.marlix.org/"}}},
        EdgeCase{"cancel_stores_nothing",
                 14,
                 [](DialogSteps& s) { s.Type(G::kHomePageId, u"x").Click(G::kCacheEnabledId); },
                 VK_TSOFT2,
                 {},
                 {{u"cache/enabled", -1}},
                 {{u"user/homepage_http", "<missing>"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The home page field takes no more than the settings loader reads back.
TEST_F(SettingsFrameTest, HomePageFieldIsLimitedToWhatIsReadBack) {
  DialogSteps steps(u"General Settings");
  LRESULT limit = 0;
  steps.Then([&](HWND dialog) { limit = SendDlgItemMessageW(dialog, G::kHomePageId, EM_GETLIMITTEXT, 0, 0); })
      .Key(VK_TSOFT2);
  Command(kCommandGeneralSettings);
  EXPECT_EQ(limit, static_cast<LRESULT>(kSettingTextLimit));
}

// The clear buttons act at once, on the device and in the registry, and
// Cancel does not bring anything back.
TEST_F(SettingsFrameTest, ClearButtonsEmptyTheStoresAndCancelKeepsThemEmpty) {
  ASSERT_TRUE(OpenDeck("a.wml", "Deck A"));
  ASSERT_TRUE(OpenDeck("b.wml", "Deck B"));
  ASSERT_EQ(SoftKey(0), "Back");
  // A cached answer, a cookie and a visited link, all on the device.
  const std::uint8_t body[] = "cached";
  CacheEntry entry;
  entry.url = "http://example.com/c.wml";
  entry.contentType = "text/vnd.wap.wml";
  entry.body = body;
  entry.bodyLength = sizeof body;
  ASSERT_TRUE(DiskCache::Instance().Store(entry));
  ASSERT_TRUE(DiskCache::Instance().Flush());
  CookieJar::Instance().SetCookie("id=42; expires=Fri, 01 Jan 2100 00:00:00 GMT", "example.com", "/");
  ASSERT_TRUE(CookieJar::Instance().Save(u"\\data\\Cookies.lst"));
  VisitedStore* visited = m_frame->Host().GetVisitedStore();
  ASSERT_NE(visited, nullptr);
  visited->Add("http://example.com/seen.wml", "");
  ASSERT_TRUE(visited->Save(u"\\data\\History.lst"));
  m_frame->Location().AddTypedAddress(u"http://typed.example/");
  m_frame->Location().SaveTypedAddresses(m_registry);
  ASSERT_EQ(RegistryText(u"0", u"History"), "http://typed.example/");
  ASSERT_NE(m_device.ReadHost("data/Cookies.lst").find("id"), std::string::npos);
  ASSERT_NE(m_device.ReadHost("data/History.lst").find("seen.wml"), std::string::npos);

  DialogSteps steps(u"General Settings");
  steps.Click(G::kClearCacheId).Click(G::kClearCookiesId).Click(G::kClearHistoryId).Key(VK_TSOFT2);
  Command(kCommandGeneralSettings);
  EXPECT_TRUE(steps.Done());

  std::string type;
  std::int32_t codePage = 0;
  std::string headers;
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(DiskCache::Instance().Lookup(entry.url.c_str(), type, codePage, headers, bytes));
  EXPECT_EQ(DiskCache::Instance().TotalSize(), 0u);
  EXPECT_EQ(CookieJar::Instance().Count(), 0u);
  EXPECT_EQ(m_device.ReadHost("data/Cookies.lst").find("id"), std::string::npos);
  EXPECT_FALSE(visited->Contains("http://example.com/seen.wml"));
  EXPECT_EQ(m_device.ReadHost("data/History.lst").find("seen.wml"), std::string::npos);
  EXPECT_TRUE(m_frame->Location().TypedAddresses().empty());
  EXPECT_EQ(RegistryText(u"0", u"History"), "<missing>");
  // The page shown stays; there is nothing to go back to.
  EXPECT_FALSE(m_frame->Host().CanGoBack());
  EXPECT_EQ(SoftKey(0), "Favorites");
  EXPECT_EQ(platform::ToUtf8(m_frame->Host().GetCurrentUrl()), "file:///b.wml");
}

}  // namespace
