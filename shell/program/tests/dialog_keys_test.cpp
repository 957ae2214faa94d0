// Every dialog the program opens, headless, with each of the keys a person
// may press in it (Back, the action key, both soft keys) and with the
// script's quit: each run ends within its bound with 0, and the screen after
// the key is the one the key leads to (the dialog still, what was there
// before it, or a screen the key moved on to). A dialog closed by a key
// once left the program spinning without taking the next step, so the quit
// after it never came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/program_dialogs.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"

namespace {

using namespace program_dialogs;

// Seconds a run may take before it counts as hanging.
constexpr const char* kRunLimit = "30";

struct KeyCase {
  DialogCase dialog;
  const char* key;  // a key name of the script, or "quit"
  After after;      // unless it quits
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.dialog.name << " " << c.key; }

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

class DialogKeysTest : public DialogsSite, public testing::WithParamInterface<KeyCase> {};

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
  std::string errors;
  EXPECT_EQ(RunCommand(BrowserProgram::Bounded(kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=" + Input(steps),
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
