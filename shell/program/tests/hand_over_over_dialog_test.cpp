// A start with an address on the device root of a browser that has a modal
// dialog open, headless, for every such dialog of the program: the start ends
// with 1, and the dialog stays in front with its own caption and soft keys
// and keeps the keys: the key that closes it still does, nothing changed in
// it is saved, and the handed page is what shows behind it once it is gone
// (after a script's dialog, the script's own next step decides).
// The dialog once vanished behind the page while still taking the soft keys,
// so that the next left soft key saved what the user had never confirmed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell/program/tests/program_dialogs.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"

namespace {

using namespace program_dialogs;

// Seconds a browser may run before it counts as hanging.
constexpr const char* kRunLimit = "60";
// How long the browser with the dialog waits for the second start to end,
// and how long the test waits for the dialog to come up.
constexpr int kHandOverWaitMs = 6000;
constexpr int kDialogWaitMs = 40000;
// The screen above the soft-key bar: the handed page shows there once the
// dialog went, whatever the left soft key then says.
constexpr RECT kAboveBar{0, 0, 240, 294};

struct HandOverCase {
  DialogCase dialog;
  const char* close;  // the key that closes it without confirming anything
  // A script's dialog ends with the script's own step, which decides what
  // shows after it.
  bool handedShows;
};

void PrintTo(const HandOverCase& c, std::ostream* out) { *out << c.dialog.name; }

std::vector<HandOverCase> Cases() {
  std::vector<HandOverCase> cases;
  for (const DialogCase& d : kDialogs) {
    if (!d.modal) continue;
    const char* close = d.right == A::kCloses ? "SOFT2" : d.back == A::kCloses ? "BACK" : "SOFT1";
    cases.push_back({d, close, std::string(d.name).rfind("script_", 0) != 0});
  }
  return cases;
}

class HandOverOverDialogTest : public DialogsSite, public testing::WithParamInterface<HandOverCase> {
 protected:
  void SetUp() override {
    DialogsSite::SetUp();
    // Closed, the favourites store their order: the one they have already.
    ASSERT_EQ(RegistryStore().WriteDword(kSettingsSubkey, u"gui/favorites_sort", 0, true), 0);
  }

  std::string Registry() const { return ReadFileText(m_device.Root() + "/registry.dat"); }

  // Waits until the file has been written.
  static bool WaitForFile(const std::string& path, int milliseconds) {
    for (int waited = 0; ReadFileText(path).empty(); waited += 50) {
      if (waited >= milliseconds) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
};

INSTANTIATE_TEST_SUITE_P(Dialogs, HandOverOverDialogTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HandOverCase>& info) {
                           return CaseName(info.param.dialog.name);
                         });

TEST_P(HandOverOverDialogTest, KeepsTheDialogInFrontWithTheKeys) {
  const HandOverCase& c = GetParam();
  const std::string handed = Address("/links.wml");
  // The handed page as the browser shows it when it opens it itself.
  ASSERT_EQ(RunCommand(BrowserProgram::Bounded(
                kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=settle;snapshot " + Shot("reference") + ";quit",
                            handed})),
            0);

  const std::vector<std::string> steps =
      Steps({{"settle"}, c.dialog.before, c.dialog.open, c.dialog.edit,
             {"snapshot " + Shot("dialog"), "wait " + std::to_string(kHandOverWaitMs), "snapshot " + Shot("handed"),
              std::string("key ") + c.close, "settle"},
             c.dialog.outer,
             // A load handed over while the loader waited for the dialog's
             // answer starts only once it has it.
             {"settle", "wait 1000", "settle", "snapshot " + Shot("closed"), "quit"}});
  int firstCode = -1;
  std::string firstErrors;
  std::thread first([&] {
    firstCode = RunCommand(BrowserProgram::Bounded(kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=" + Input(steps),
                                                               Address("/dialogs.wml")}),
                           "", nullptr, &firstErrors);
  });
  const bool opened = WaitForFile(Shot("dialog"), kDialogWaitMs);
  const std::string registry = Registry();
  std::string said;
  const int secondCode = opened ? RunCommand({MARLIX_PROGRAM, "--headless", "--input=quit", handed}, "", nullptr, &said)
                                : -1;
  const bool inTime = ReadFileText(Shot("handed")).empty();
  first.join();

  ASSERT_TRUE(opened) << "the dialog did not come up: " << firstErrors;
  EXPECT_EQ(secondCode, 1) << said;
  ASSERT_TRUE(inTime) << "the second start outlasted the first browser's wait";
  EXPECT_EQ(firstCode, 0) << firstErrors;
  EXPECT_TRUE(SameScreen(Shot("handed"), Shot("dialog"), c.dialog.mark)) << "the dialog is no longer in front";
  EXPECT_FALSE(SameScreen(Shot("closed"), Shot("dialog"), c.dialog.mark)) << c.close << " did not close the dialog";
  EXPECT_TRUE(Registry() == registry) << "the registry changed though nothing was confirmed";
  if (!c.handedShows) return;
  platform::Picture closed, reference;
  ASSERT_TRUE(ReadSnapshot(Shot("closed"), closed));
  ASSERT_TRUE(ReadSnapshot(Shot("reference"), reference));
  EXPECT_TRUE(SnapshotRegion(closed, kAboveBar) == SnapshotRegion(reference, kAboveBar))
      << "the handed page does not show once the dialog went";
}

}  // namespace
