// Every dialog the program opens, as a person reaches it with the keys from
// the dialogs page of the fixtures (shell/program/tests/fixtures/dialogs.wml)
// in a headless run, with where each key a person may press in it leads.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/windows.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace program_dialogs {

// Where a key leaves the screen.
enum class After { kStays, kCloses, kMovesOn };

inline const char* Name(After after) {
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
  // Whether it is modal: the find bar is a part of the page's screen.
  bool modal = true;
  // Changes made in the dialog that only its confirmation would keep.
  std::vector<std::string> edit = {};
  // The keys that close, unconfirmed, the dialogs it was opened over.
  std::vector<std::string> outer = {};
};

inline std::vector<std::string> Steps(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

inline std::string Input(const std::vector<std::string>& steps) {
  std::string input;
  for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
  return input;
}

inline std::vector<std::string> Menu(int down, int subDown = -1) { return BrowserProgram::MenuSteps(down, subDown); }

// The page's links, first to last: the script's alert, confirm and prompt,
// and a download the browser does not show.
inline std::vector<std::string> Link(int index) {
  std::vector<std::string> steps(std::size_t(index) + 1, "key DOWN");
  steps.push_back("settle");
  return steps;
}
inline const std::vector<std::string> kFollow{"key ENTER", "settle"};
inline const std::vector<std::string> kAppearance = Menu(6, 2);
inline const std::vector<std::string> kDownload = Steps({Link(3), kFollow});
// Favorites, Menu > New, a name for the page, OK, and the list closed.
inline const std::vector<std::string> kAddFavourite{"key SOFT1", "settle",       "key SOFT2", "settle",
                                                    "key ENTER", "settle",       "text Dialogs", "key SOFT1",
                                                    "settle",    "key BACK",     "settle"};

using A = After;
inline const DialogCase kDialogs[] = {
    {"favourites_empty", {}, {"key SOFT1", "settle"}, A::kCloses, A::kCloses, A::kCloses, A::kMovesOn},
    {"favourites_full", kAddFavourite, {"key SOFT1", "settle"}, A::kCloses, A::kMovesOn, A::kMovesOn, A::kMovesOn},
    {"favourite_edit", {"key SOFT1", "settle"}, {"key SOFT2", "settle", "key ENTER", "settle"}, A::kStays,
     A::kStays, A::kStays, A::kCloses, {}, true, {"text Unconfirmed"}, {"key BACK"}},
    {"enter_location", {}, Menu(1), A::kStays, A::kMovesOn, A::kMovesOn, A::kCloses, {}, true, {"text unconfirmed"}},
    {"find", {}, Menu(3), A::kStays, A::kStays, A::kStays, A::kMovesOn, {}, false},
    {"page_source", {}, Menu(4), A::kCloses, A::kCloses, A::kStays, A::kCloses},
    {"open_file", {}, Menu(5), A::kCloses, A::kMovesOn, A::kMovesOn, A::kCloses},
    {"general_settings", {}, Menu(6, 0), A::kStays, A::kCloses, A::kCloses, A::kCloses, {}, true,
     {"text unconfirmed"}},
    // HTTP Proxy chosen and an address typed for it.
    {"network_settings", {}, Menu(6, 1), A::kStays, A::kStays, A::kCloses, A::kCloses, {}, true,
     {"key DOWN", "key RIGHT", "key DOWN", "text 10.9.8.7"}},
    {"appearance_settings", {}, kAppearance, A::kStays, A::kStays, A::kCloses, A::kCloses},
    {"colour_picker", kAppearance, {"key DOWN", "key DOWN", "key DOWN", "key DOWN", "key ENTER", "settle"},
     A::kCloses, A::kCloses, A::kCloses, A::kCloses, RECT{40, 110, 180, 210}, true, {}, {"key SOFT2"}},
    {"online_update", {}, Menu(7), A::kCloses, A::kStays, A::kMovesOn, A::kCloses},
    {"about", {}, Menu(8), A::kCloses, A::kCloses, A::kStays, A::kCloses},
    // The left soft key is Stop while a script waits for its dialog.
    {"script_alert", Link(0), kFollow, A::kMovesOn, A::kMovesOn, A::kCloses, A::kMovesOn},
    {"script_confirm", Link(1), kFollow, A::kMovesOn, A::kMovesOn, A::kCloses, A::kMovesOn},
    {"script_prompt", Link(2), kFollow, A::kMovesOn, A::kMovesOn, A::kCloses, A::kMovesOn},
    {"download", Link(3), kFollow, A::kCloses, A::kMovesOn, A::kMovesOn, A::kCloses},
    {"save_file", kDownload, {"key RIGHT", "key ENTER", "settle"}, A::kStays, A::kMovesOn, A::kMovesOn, A::kCloses,
     {}, true, {}, {"key SOFT2"}},
};

// The same screen for a person: the same title and soft keys, and the same
// mark when the dialog has one.
inline bool SameScreen(const std::string& a, const std::string& b, const RECT& mark) {
  platform::Picture first, second;
  if (!ReadSnapshot(a, first) || !ReadSnapshot(b, second)) return false;
  const int width = first.width, height = first.height;
  const RECT parts[] = {{0, 0, width, 24}, {0, height - 26, width, height}, mark};
  for (const RECT& part : parts) {
    if (part.right > part.left && SnapshotRegion(first, part) != SnapshotRegion(second, part)) return false;
  }
  return true;
}

// The fixtures served by the controller's peer, and a device of the test's
// own for the program, on which Menu > Online update finds a server.
class DialogsSite : public testing::Test {
 protected:
  void SetUp() override {
    const std::string fixtures = MARLIX_SOURCE_DIR "/shell/program/tests/fixtures";
    ASSERT_TRUE(m_server.StartServer({Python(), PeerScript("controller_peer.py"), fixtures})) << m_server.Error();
    ASSERT_EQ(RegistryStore().WriteString(kSettingsSubkey, u"update/address", platform::ToWide(Address("/update.php")),
                                          true),
              0);
  }

  std::string Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_server.Port()) + path;
  }
  std::string Shot(const std::string& name) const { return m_folder.File(name + ".png"); }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  PeerProcess m_server;
};

}  // namespace program_dialogs
