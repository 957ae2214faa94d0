// The soft keys a person reads at the bottom of the screen while a dialog
// is open are the keys that act in it, headless: the login a site asks for,
// the question before a download, a message box over a dialog, the
// script's alert, confirm and prompt (whose left key stops the script),
// and, as the measure, dialogs with a bar of their own. Each screen's bar is compared with the bar this
// process draws with the labels the keys act as, so no stored picture or
// font is assumed. A dialog without a bar once left the bar of the page
// below it standing: the login read "Stop / Menu" while its left key sent
// the credentials, the download question "Favorites / Menu", and the
// question whether to replace a favourite "OK / Cancel" for Yes and No.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/program_dialogs.h"
#include "shell/program/tests/soft_key_bar_shot.h"
#include "testing/case_names.h"

namespace {

using namespace program_dialogs;

// Seconds a run may take before it counts as hanging.
constexpr const char* kRunLimit = "30";

struct SoftKeysCase {
  const char* name;
  const char* start;              // the page the browser starts on
  std::vector<std::string> open;  // the keys that open the dialog once it settled
  const char16_t* left;           // the labels the keys act as
  const char16_t* right;
};

void PrintTo(const SoftKeysCase& c, std::ostream* out) { *out << c.name; }

const SoftKeysCase kCases[] = {
    {"login", "/auth?path=/dialogs.wml", {}, u"OK", u"Cancel"},
    {"download_question", "/dialogs.wml", Steps({Link(3), kFollow}), u"OK", u"Cancel"},
    // A message box over a dialog with a bar of its own: a second favourite
    // of the same name asks whether to replace the first.
    {"replace_favourite_question", "/dialogs.wml",
     Steps({kAddFavourite, std::vector<std::string>(kAddFavourite.begin(), kAddFavourite.end() - 2)}), u"Yes", u"No"},
    {"script_alert", "/dialogs.wml", Steps({Link(0), kFollow}), u"Stop", u"OK"},
    {"script_confirm", "/dialogs.wml", Steps({Link(1), kFollow}), u"Stop", u"No"},
    {"script_prompt", "/dialogs.wml", Steps({Link(2), kFollow}), u"Stop", u"Cancel"},
    {"general_settings", "/dialogs.wml", Menu(6, 0), u"OK", u"Cancel"},
    // The picker is a pop-up over the appearance dialog, whose keys take it.
    {"colour_picker", "/dialogs.wml",
     Steps({kAppearance, {"key DOWN", "key DOWN", "key DOWN", "key DOWN", "key ENTER", "settle"}}), u"OK", u"Cancel"},
};

class DialogSoftKeysTest : public DialogsSite, public testing::WithParamInterface<SoftKeysCase> {};

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogSoftKeysTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SoftKeysCase>& info) { return CaseName(info.param.name); });

TEST_P(DialogSoftKeysTest, ShowTheKeysThatAct) {
  const SoftKeysCase& c = GetParam();
  const std::vector<std::string> steps = Steps({{"settle"}, c.open, {"snapshot " + Shot("dialog"), "quit"}});
  std::string errors;
  ASSERT_EQ(RunCommand(BrowserProgram::Bounded(
                           kRunLimit, {MARLIX_PROGRAM, "--headless", "--input=" + Input(steps), Address(c.start)}),
                       "", nullptr, &errors),
            0)
      << errors;
  EXPECT_TRUE(ShowsSoftKeys(Shot("dialog"), c.left, c.right));
}

}  // namespace
