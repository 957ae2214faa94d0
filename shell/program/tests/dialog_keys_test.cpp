// Every dialog the program opens, headless, with each of the keys a person
// may press in it (Back, the action key, both soft keys) and with the
// script's quit: each run ends within its bound with 0, and the screen after
// the key is the one the key leads to (the dialog still, what was there
// before it, or a screen the key moved on to). A dialog closed by a key
// once left the program spinning without taking the next step, so the quit
// after it never came.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

// Seconds a run may take before it counts as hanging.
constexpr const char* kRunLimit = "30";

// Where a key leaves the screen.
enum class After { kStays, kCloses, kMovesOn };

const char* Name(After after) {
  switch (after) {
    case After::kStays:
      return "the dialog stays";
    case After::kCloses:
      return "the dialog closes";
    default:
      return "another screen comes";
  }
}

struct DialogCase {
  const char* name;
  std::vector<std::string> before;  // from the start page to the screen the dialog opens over
  std::vector<std::string> open;    // the keys that open it
  After back, action, left, right;
  // A part of the screen that shows the dialog when its title and soft keys
  // are those of the screen below it (a pop-up over its owner); empty else.
  RECT mark = {0, 0, 0, 0};
};

struct KeyCase {
  DialogCase dialog;
  const char* key;  // a key name of the script, or "quit"
  After after;      // unless it quits
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.dialog.name << " " << c.key; }

std::vector<std::string> Steps(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

std::vector<std::string> Menu(int down, int subDown = -1) { return BrowserProgram::MenuSteps(down, subDown); }

// The page's links, first to last: the script's alert, confirm and prompt,
// and a download the browser does not show.
std::vector<std::string> Link(int index) {
  std::vector<std::string> steps(std::size_t(index) + 1, "key DOWN");
  steps.push_back("settle");
  return steps;
}
const std::vector<std::string> kFollow{"key ENTER", "settle"};
const std::vector<std::string> kAppearance = Menu(6, 2);
const std::vector<std::string> kDownload = Steps({Link(3), kFollow});
// Favorites, Menu > New, a name for the page, OK, and the list closed.
const std::vector<std::string> kAddFavourite{"key SOFT1",    "settle",    "key SOFT2", "settle",   "key ENTER",
                                             "settle",       "text Dialogs", "key SOFT1", "settle", "key BACK",
                                             "settle"};

using A = After;
const DialogCase kDialogs[] = {
    {"favourites_empty", {}, {"key SOFT1", "settle"}, A::kCloses, A::kCloses, A::kCloses, A::kMovesOn},
    {"favourites_full", kAddFavourite, {"key SOFT1", "settle"}, A::kCloses, A::kMovesOn, A::kMovesOn, A::kMovesOn},
    {"favourite_edit", {"key SOFT1", "settle"}, {"key SOFT2", "settle", "key ENTER", "settle"}, A::kStays,
     A::kStays, A::kStays, A::kCloses},
    {"enter_location", {}, Menu(1), A::kStays, A::kMovesOn, A::kMovesOn, A::kCloses},
    {"find", {}, Menu(3), A::kStays, A::kStays, A::kStays, A::kMovesOn},
    {"page_source", {}, Menu(4), A::kCloses, A::kCloses, A::kStays, A::kCloses},
    {"open_file", {}, Menu(5), A::kCloses, A::kMovesOn, A::kMovesOn, A::kCloses},
    {"general_settings", {}, Menu(6, 0), A::kStays, A::kCloses, A::kCloses, A::kCloses},
    {"network_settings", {}, Menu(6, 1), A::kStays, A::kStays, A::kCloses, A::kCloses},
    {"appearance_settings", {}, kAppearance, A::kStays, A::kStays, A::kCloses, A::kCloses},
    {"colour_picker", kAppearance, {"key DOWN", "key DOWN", "key DOWN", "key DOWN", "key ENTER", "settle"},
     A::kCloses, A::kCloses, A::kCloses, A::kCloses, RECT{40, 110, 180, 210}},
    {"online_update", {}, Menu(7), A::kCloses, A::kStays, A::kMovesOn, A::kCloses},
    {"about", {}, Menu(8), A::kCloses, A::kCloses, A::kStays, A::kCloses},
    // The left soft key is Stop while a script waits for its dialog.
    {"script_alert", Link(0), kFollow, A::kMovesOn, A::kMovesOn, A::kCloses, A::kMovesOn},
    {"script_confirm", Link(1), kFollow, A::kMovesOn, A::kMovesOn, A::kCloses, A::kMovesOn},
    {"script_prompt", Link(2), kFollow, A::kMovesOn, A::kMovesOn, A::kCloses, A::kMovesOn},
    {"download", Link(3), kFollow, A::kCloses, A::kMovesOn, A::kMovesOn, A::kCloses},
    {"save_file", kDownload, {"key RIGHT", "key ENTER", "settle"}, A::kStays, A::kMovesOn, A::kMovesOn, A::kCloses},
};

std::vector<KeyCase> KeyCases() {
  std::vector<KeyCase> cases;
  for (const DialogCase& d : kDialogs) {
    cases.push_back({d, "BACK", d.back});
    cases.push_back({d, "ENTER", d.action});
    cases.push_back({d, "SOFT1", d.left});
    cases.push_back({d, "SOFT2", d.right});
    cases.push_back({d, "quit", A::kStays});
  }
  return cases;
}

class DialogKeysTest : public testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override {
    const std::string fixtures = MARLIX_SOURCE_DIR "/shell/program/tests/fixtures";
    ASSERT_TRUE(m_server.StartServer({Python(), PeerScript("controller_peer.py"), fixtures})) << m_server.Error();
    // Online update opens its dialog only where an update server is set.
    ASSERT_EQ(RegistryStore().WriteString(kSettingsSubkey, u"update/address", platform::ToWide(Address("/update.php")),
                                          true),
              0);
  }

  std::string Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_server.Port()) + path;
  }
  std::string Shot(const std::string& name) const { return m_folder.File(name + ".png"); }

  // The same screen for a person: the same title and soft keys, and the
  // same mark when the dialog has one.
  static bool SameScreen(const std::string& a, const std::string& b, const RECT& mark) {
    platform::Picture first, second;
    if (!ReadSnapshot(a, first) || !ReadSnapshot(b, second)) return false;
    const int width = first.width, height = first.height;
    const RECT parts[] = {{0, 0, width, 24}, {0, height - 26, width, height}, mark};
    for (const RECT& part : parts) {
      if (part.right > part.left && SnapshotRegion(first, part) != SnapshotRegion(second, part)) return false;
    }
    return true;
  }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  PeerProcess m_server;
};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeysTest, testing::ValuesIn(KeyCases()),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return CaseName(info.param.dialog.name, info.param.key);
                         });

TEST_P(DialogKeysTest, EndsWhereTheKeyLeads) {
  const KeyCase& c = GetParam();
  const bool quits = std::string(c.key) == "quit";
  std::vector<std::string> steps = Steps({{"settle"}, c.dialog.before, {"snapshot " + Shot("before")},
                                          c.dialog.open, {"snapshot " + Shot("dialog")}});
  if (!quits) steps.insert(steps.end(), {std::string("key ") + c.key, "settle", "snapshot " + Shot("after")});
  steps.push_back("quit");
  std::string input;
  for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
  std::string errors;
  EXPECT_EQ(RunCommand(BrowserProgram::Bounded(kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=" + input,
                                                           Address("/dialogs.wml")}),
                       "", nullptr, &errors),
            0)
      << errors;
  ASSERT_FALSE(SameScreen(Shot("before"), Shot("dialog"), c.dialog.mark)) << "the dialog did not open";
  if (quits) return;
  ASSERT_FALSE(ReadFileText(Shot("after")).empty()) << "no screen after the key";
  const After seen = SameScreen(Shot("after"), Shot("dialog"), c.dialog.mark)   ? A::kStays
                     : SameScreen(Shot("after"), Shot("before"), c.dialog.mark) ? A::kCloses
                                                                                : A::kMovesOn;
  EXPECT_STREQ(Name(seen), Name(c.after));
}

}  // namespace
