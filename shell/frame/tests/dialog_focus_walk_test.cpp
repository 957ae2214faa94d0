// The program's dialogs with their controls, opened from the main frame on
// the headless screen and walked with the keys alone: Down goes from each
// control to the next, Up back from the last to the first, whatever the
// control (a number field with its spinner included), and a spinner's number
// changes with Left and Right. Once a number field kept Up and Down, so that
// the controls after it were out of reach of the keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialogs/dialogs.h"
#include "shell/dialogs/script_dialogs.h"
#include "shell/downloads/save_file_dialog.h"
#include "shell/settings_dialogs/settings_dialog_frame.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"
#include "testing/case_names.h"

namespace {

constexpr int kFavoritesNew = 14016;

struct WalkCase {
  const char* name;
  const char16_t* caption;
  // The controls a person meets, first to last; the first has the focus
  // when the dialog comes up.
  std::vector<int> controls;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

const WalkCase kWalks[] = {
    {"general_settings", u"General Settings",
     {13011, 13012, 13014, 13015, 13017, 13019, 13020, 13021, 13087, 13088}},
    {"network_settings", u"Network Settings", {13030, 13031, 13032, 13033, 13034, 13039, 13040}},
    {"appearance_settings", u"Appearance Settings", {13050, 13051, 13053, 13052, 13054, 13055, 13056, 13057}},
    {"favourite_edit", u"Add To Favorites", {13064, 13065, 13066}},
    {"script_confirm", u"Confirm", {IDOK, IDCANCEL}},
    {"script_prompt", u"Prompt", {13071, IDOK, IDCANCEL}},
    {"save_file", u"Download", {IDOK, 13082, IDCANCEL}},
};

class DialogFocusWalkTest : public SettingsFrameTest {
 protected:
  void SetUp() override {
    SettingsFrameTest::SetUp();
    // The controls enabled: the cache and the update check on, the gateway
    // (with the way it goes and its address and port) chosen; the numbers
    // inside their ranges.
    SettingsStore& settings = SettingsStore::Instance();
    settings.SetBool(kSettingCacheEnabled, true);
    settings.SetInt(kSettingCacheExpireDays, 5);
    settings.SetInt(kSettingCacheSizeKb, 500);
    settings.SetInt(kSettingUpdatePeriodDays, 7);
    settings.SetInt(kSettingNetMode, 3);
  }

  // Opens the dialog with the caption as a person does; the steps play in it
  // meanwhile.
  void Open(const WalkCase& c) {
    const std::u16string caption = c.caption;
    if (caption == u"General Settings") return Command(kCommandGeneralSettings);
    if (caption == u"Network Settings") return Command(kCommandNetworkSettings);
    if (caption == u"Appearance Settings") return Command(kCommandAppearanceSettings);
    if (caption == u"Confirm") return static_cast<void>(ShowConfirm(u"Sure?", u"Yes", u"No"));
    if (caption == u"Prompt") return static_cast<void>(ShowPrompt(u"Name?", u""));
    if (caption == u"Download") {
      SaveFileDialog dialog;
      dialog.SetCaption(u"Download");
      dialog.SetText(u"Download 'file.bin'?");
      dialog.SetPath(u"\\My Documents\\file.bin");
      dialog.Run();
      return;
    }
    // Favorites, then Menu > New in it; the list closes once the new one went.
    DialogSteps list(u"Favorites");
    list.Then([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, kFavoritesNew, 0); });
    list.Then([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
    Command(kCommandFavorites);
  }

  // The focused control after each press of the key, the first entry before
  // any.
  std::vector<int> Walk(const WalkCase& c, UINT key, int presses, int from) {
    std::vector<int> seen;
    DialogSteps steps(c.caption);
    steps.Focus(from);
    auto look = [&seen](HWND) { seen.push_back(GetDlgCtrlID(GetFocus())); };
    steps.Then(look);
    for (int i = 0; i < presses; ++i) steps.Key(key).Then(look);
    steps.Then([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
    Open(c);
    EXPECT_TRUE(steps.Done()) << "the dialog did not come up";
    return seen;
  }
};

class DialogWalkTest : public DialogFocusWalkTest, public testing::WithParamInterface<WalkCase> {};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogWalkTest, testing::ValuesIn(kWalks),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_P(DialogWalkTest, DownAndUpReachEveryControl) {
  const WalkCase& c = GetParam();
  const int last = static_cast<int>(c.controls.size()) - 1;
  EXPECT_EQ(Walk(c, VK_DOWN, last, c.controls.front()), c.controls);
  const std::vector<int> backwards(c.controls.rbegin(), c.controls.rend());
  EXPECT_EQ(Walk(c, VK_UP, last, c.controls.back()), backwards);
}

// A number field's spinner: Right raises the number by one, Left lowers it.
struct SpinCase {
  const char* name;
  const char16_t* caption;
  int field;
  const char* shown;  // the number the field shows first
  const char* raised;
};

const SpinCase kSpins[] = {
    {"cache_days", u"General Settings", 13015, "5", "6"},
    {"cache_size", u"General Settings", 13017, "500", "501"},
    {"update_days", u"General Settings", 13088, "7", "8"},
    {"favourite_rate", u"Add To Favorites", 13066, "0", "1"},
};

void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.name; }

class SpinnerKeysTest : public DialogFocusWalkTest, public testing::WithParamInterface<SpinCase> {};

INSTANTIATE_TEST_SUITE_P(Fields, SpinnerKeysTest, testing::ValuesIn(kSpins),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_P(SpinnerKeysTest, LeftAndRightChangeTheNumber) {
  const SpinCase& c = GetParam();
  std::vector<std::string> seen;
  DialogSteps steps(c.caption);
  auto look = [&](HWND dialog) { seen.push_back(platform::ToUtf8(ReadTextField(dialog, c.field))); };
  steps.Focus(c.field).Then(look).Key(VK_RIGHT).Then(look).Key(VK_LEFT).Then(look);
  steps.Then([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
  for (const WalkCase& walk : kWalks) {
    if (std::u16string(walk.caption) == c.caption) Open(walk);
  }
  EXPECT_TRUE(steps.Done()) << "the dialog did not come up";
  EXPECT_EQ(seen, (std::vector<std::string>{c.shown, c.raised, c.shown}));
}

}  // namespace
