// The program's dialogs with their controls, opened from the main frame on
// the headless screen as a person opens them and walked with the keys
// alone: Down goes from each control to the next, Up back from the last to
// the first, and from either end round to the other, whatever the control
// (a number field with its spinner, a list); a spinner's number changes
// with Left and Right. In a list Up and Down go from entry to entry and,
// from its first or last entry or when it is empty, on to the control
// before or after it. Once a number field kept Up and Down, and so did a
// list (Enter Location's typed addresses, the files of Open File), so that
// the controls past them were out of reach of the keys. Page Source, About,
// Online update, the find bar and a script's alert hold one control or none
// that takes the focus: they have nothing to walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/filedialog/filedialog.h"
#include "shell/dialogs/location_dialog.h"
#include "shell/dialogs/script_dialogs.h"
#include "shell/downloads/save_file_dialog.h"
#include "shell/favourites/favorite_list.h"
#include "shell/favourites/favorites_dialog.h"
#include "shell/settings_dialogs/appearance_settings_dialog.h"
#include "shell/settings_dialogs/colour_picker.h"
#include "shell/settings_dialogs/settings_dialog_frame.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

constexpr int kNoEntry = -1;

// Where the keys have brought the focus: the control and, in a list, the
// entry chosen in it. Made from a bare id, so that the rows read as ids.
struct Stop {
  Stop(int control, int entry = kNoEntry) : control(control), entry(entry) {}
  int control;
  int entry;
  bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& stop, std::ostream* out) {
  *out << stop.control;
  if (stop.entry != kNoEntry) *out << "#" << stop.entry;
}

struct WalkCase {
  const char* name;
  const char16_t* caption;
  // The places a person meets with Down, first to last; the first has the
  // focus when the dialog comes up.
  std::vector<Stop> down;
  // With Up from the last: `down` backwards unless given (a list entered
  // from elsewhere shows the entry chosen in it).
  std::vector<Stop> up = {};
  // The device holds three typed addresses and three favourites.
  bool remembered = false;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

const WalkCase kWalks[] = {
    {"general_settings", u"General Settings",
     {13011, 13012, 13014, 13015, 13017, 13019, 13020, 13021, 13087, 13088}},
    {"network_settings", u"Network Settings", {13030, 13031, 13032, 13033, 13034, 13039, 13040}},
    {"appearance_settings", u"Appearance Settings", {13050, 13051, 13053, 13052, 13054, 13055, 13056, 13057}},
    {"favourite_edit", u"Add To Favorites", {13064, 13065, 13066}},
    {"favourite_modify", u"Modify Favorites", {13064, 13065, 13066}, {}, true},
    {"favourites", u"Favorites", {{13063, 0}, {13063, 1}, {13063, 2}}, {}, true},
    {"enter_location_empty", u"Enter Location", {13061, 13080}},
    {"enter_location", u"Enter Location",
     {13061, 13080, {13080, 0}, {13080, 1}, {13080, 2}},
     {{13080, 2}, {13080, 1}, {13080, 0}, 13061},
     true},
    {"open_file", u"Open File: \\My Documents", {{lst1, 0}, {lst1, 1}, {lst1, 2}, edt1}, {edt1, {lst1, 0}}},
    {"auth", u"Auth Dialog", {13069, 13068, IDOK, IDCANCEL}},
    {"script_confirm", u"Confirm", {IDOK, IDCANCEL}},
    {"script_prompt", u"Prompt", {13071, IDOK, IDCANCEL}},
    {"save_file", u"Download", {IDOK, 13082, IDCANCEL}},
};

std::u16string ClassOf(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

int ChosenEntry(HWND control) {
  const std::u16string kind = ClassOf(control);
  if (kind == u"LISTBOX") {
    const LRESULT row = SendMessageW(control, LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? kNoEntry : static_cast<int>(row);
  }
  if (kind == WC_LISTVIEWW) {
    return static_cast<int>(SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  return kNoEntry;
}

void Choose(HWND control, int entry) {
  if (entry == kNoEntry) return;
  if (ClassOf(control) == WC_LISTVIEWW) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = item.stateMask;
    SendMessageW(control, LVM_SETITEMSTATE, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&item));
    return;
  }
  SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
}

std::vector<int> Controls(const std::vector<Stop>& stops) {
  std::vector<int> controls;
  for (const Stop& stop : stops) controls.push_back(stop.control);
  return controls;
}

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
    for (const char* name : {"a.wml", "b.wml", "c.wml"}) m_device.WriteHost(std::string("\\My Documents\\") + name, "");
  }

  // The typed addresses and favourites of a person who has used the browser,
  // read by the frame as it starts.
  void Remember() {
    for (const char16_t* index : {u"0", u"1", u"2"}) {
      m_registry.WriteString(LocationDialog::kHistorySubkey, index, WideString(u"http://typed/") + index, true);
    }
    for (const char16_t* name : {u"Mail", u"News", u"Wiki"}) {
      m_registry.WriteString(FavoriteList::kSubkey, name, WideString(name) + u"\nhttp://saved/\n3", true);
    }
  }

  // Opens the dialog of the case as a person does; the steps play in it
  // meanwhile.
  void Open(const WalkCase& c, const DialogSteps& steps) {
    const std::string name = c.name;
    if (name == "general_settings") return Command(kCommandGeneralSettings);
    if (name == "network_settings") return Command(kCommandNetworkSettings);
    if (name == "appearance_settings") return Command(kCommandAppearanceSettings);
    if (name == "favourites") return Command(kCommandFavorites);
    if (name == "favourite_edit") return FromFavorites(FavoritesDialog::kCommandNew);
    if (name == "favourite_modify") return FromFavorites(FavoritesDialog::kCommandModify);
    if (name.starts_with("enter_location")) return Command(kCommandEnterLocation);
    if (name == "open_file") return Command(kCommandOpenFile);
    if (name == "auth") return OpenLoginPage(steps);
    if (name == "script_confirm") return static_cast<void>(ShowConfirm(u"Sure?", u"Yes", u"No"));
    if (name == "script_prompt") return static_cast<void>(ShowPrompt(u"Name?", u""));
    SaveFileDialog dialog;
    dialog.SetCaption(u"Download");
    dialog.SetText(u"Download 'file.bin'?");
    dialog.SetPath(u"\\My Documents\\file.bin");
    dialog.Run();
  }

  // Favorites, then the command of its menu on the first favourite; the
  // list closes once the dialog of the command went.
  void FromFavorites(int command) {
    DialogSteps list(u"Favorites");
    list.Then([command](HWND dialog) { PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(command), 0); });
    list.Then([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
    Command(kCommandFavorites);
  }

  // A page that answers with a request for a login.
  void OpenLoginPage(const DialogSteps& steps) {
    PeerProcess server;
    const std::string fixtures = MARLIX_SOURCE_DIR "/shell/frame/tests/fixtures";
    if (!server.StartServer({Python(), PeerScript("controller_peer.py"), fixtures})) {
      ADD_FAILURE() << server.Error();
      return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/auth?path=/a.wml";
    m_frame->Host().OpenUrl(platform::ToWide(url), false, 0);
    PumpUntil([&steps] { return steps.Done(); }, 30000);
  }

  // Where the focus is after each press of the key, the start before any.
  std::vector<Stop> Walk(const WalkCase& c, UINT key, int presses, const Stop& from) {
    std::vector<Stop> seen;
    DialogSteps steps(c.caption);
    steps.Focus(from.control).Then([from](HWND dialog) { Choose(GetDlgItem(dialog, from.control), from.entry); });
    auto look = [&seen](HWND) { seen.emplace_back(GetDlgCtrlID(GetFocus()), ChosenEntry(GetFocus())); };
    steps.Then(look);
    for (int i = 0; i < presses; ++i) steps.Key(key).Then(look);
    steps.Then([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
    Open(c, steps);
    EXPECT_TRUE(steps.Done()) << "the dialog did not come up";
    return seen;
  }
};

class DialogWalkTest : public DialogFocusWalkTest, public testing::WithParamInterface<WalkCase> {
 protected:
  void BeforeFrame() override {
    if (GetParam().remembered) Remember();
  }
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogWalkTest, testing::ValuesIn(kWalks),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_P(DialogWalkTest, DownAndUpReachEveryControl) {
  const WalkCase& c = GetParam();
  const std::vector<Stop> up = c.up.empty() ? std::vector<Stop>(c.down.rbegin(), c.down.rend()) : c.up;
  EXPECT_EQ(Walk(c, VK_DOWN, static_cast<int>(c.down.size()) - 1, c.down.front()), c.down);
  EXPECT_EQ(Walk(c, VK_UP, static_cast<int>(up.size()) - 1, up.front()), up);
}

TEST_P(DialogWalkTest, FromEitherEndRoundToTheOther) {
  const WalkCase& c = GetParam();
  const int first = c.down.front().control;
  const int last = c.down.back().control;
  EXPECT_EQ(Controls(Walk(c, VK_UP, 1, c.down.front())), (std::vector<int>{first, last}));
  EXPECT_EQ(Controls(Walk(c, VK_DOWN, 1, c.down.back())), (std::vector<int>{last, first}));
}

// The colour picker, opened from Appearance with the action key on a colour
// button: Down goes a row lower in the palette's column, from the last row
// round to the first, and Up back.
TEST_F(DialogFocusWalkTest, ColourPickerWalksThePaletteColumn) {
  SettingsStore::Instance().SetInt(kSettingFontColor, 0x000000);  // the first cell
  std::vector<int> cells;
  DialogSteps steps(u"Appearance Settings");
  auto look = [&cells](HWND) { cells.push_back(colour_picker::SelectedIndex()); };
  steps.Focus(AppearanceSettingsDialog::kFontColourId).Key(VK_RETURN).Then(look);
  for (int i = 0; i < colour_picker::kRows; ++i) steps.Key(VK_DOWN).Then(look);
  for (int i = 0; i < colour_picker::kRows; ++i) steps.Key(VK_UP).Then(look);
  steps.Key(VK_ESCAPE).Then([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
  Command(kCommandAppearanceSettings);
  EXPECT_TRUE(steps.Done()) << "the dialog did not come up";
  EXPECT_EQ(cells, (std::vector<int>{0, 8, 16, 24, 32, 0, 32, 24, 16, 8, 0}));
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
  const auto walk = std::find_if(std::begin(kWalks), std::end(kWalks),
                                 [&c](const WalkCase& w) { return std::u16string(w.caption) == c.caption; });
  Open(*walk, steps);
  EXPECT_TRUE(steps.Done()) << "the dialog did not come up";
  EXPECT_EQ(seen, (std::vector<std::string>{c.shown, c.raised, c.shown}));
}

}  // namespace
