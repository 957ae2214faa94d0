// A start with an address on the device root of a browser that has a modal
// dialog open, headless, for every such dialog of the program: the start ends
// with 1, and the dialog stays in front with its own caption and soft keys
// and keeps the keys: the key that closes it still does, nothing changed in
// it is saved, and the handed page is what shows behind it once it is gone,
// also after a script's dialog, whatever the script would have done next.
// The dialog once vanished behind the page while still taking the soft keys,
// so that the next left soft key saved what the user had never confirmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/hand_over_run.h"
#include "shell/program/tests/program_dialogs.h"
#include "testing/case_names.h"

namespace {

using namespace program_dialogs;

struct HandOverCase {
  DialogCase dialog;
  const char* close;  // the key that closes it without confirming anything
};

void PrintTo(const HandOverCase& c, std::ostream* out) { *out << c.dialog.name; }

std::vector<HandOverCase> Cases() {
  std::vector<HandOverCase> cases;
  for (const DialogCase& d : kDialogs) {
    if (!d.modal) continue;
    // Back answers a script's dialog as its Cancel does, and the script
    // goes on; its left soft key is Stop, which ends the script.
    const char* close = d.right == A::kCloses ? "SOFT2" : d.back != A::kStays ? "BACK" : "SOFT1";
    cases.push_back({d, close});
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
};

INSTANTIATE_TEST_SUITE_P(Dialogs, HandOverOverDialogTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HandOverCase>& info) {
                           return CaseName(info.param.dialog.name);
                         });

TEST_P(HandOverOverDialogTest, KeepsTheDialogInFrontWithTheKeys) {
  const HandOverCase& c = GetParam();
  const std::string handed = Address("/links.wml");
  // The handed page as the browser shows it when it opens it itself.
  ASSERT_EQ(hand_over::TakeReference(handed, {}, Shot("reference")), 0);

  std::string registry;
  const hand_over::Result run =
      hand_over::Run(Address("/dialogs.wml"), Steps({{"settle"}, c.dialog.before, c.dialog.open, c.dialog.edit}),
                     {Shot("dialog"), Shot("handed")},
                     Steps({{std::string("key ") + c.close, "settle"},
                            c.dialog.outer,
                            // A load handed over while the loader waited for the dialog's
                            // answer starts only once it has it.
                            {"settle", "wait 1000", "settle", "snapshot " + Shot("closed"), "quit"}}),
                     handed, [&] { registry = Registry(); });

  ASSERT_TRUE(hand_over::WentWell(run, true));
  EXPECT_TRUE(SameScreen(Shot("handed"), Shot("dialog"), c.dialog.mark)) << "the dialog is no longer in front";
  EXPECT_FALSE(SameScreen(Shot("closed"), Shot("dialog"), c.dialog.mark)) << c.close << " did not close the dialog";
  EXPECT_TRUE(Registry() == registry) << "the registry changed though nothing was confirmed";
  EXPECT_TRUE(hand_over::SameShots(Shot("closed"), Shot("reference")))
      << "the handed page does not show once the dialog went";
}

}  // namespace
