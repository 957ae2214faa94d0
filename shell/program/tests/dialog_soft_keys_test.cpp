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

#include "platform/ui/shellbar/menu_bar.h"
#include "shell/program/tests/program_dialogs.h"
#include "testing/case_names.h"
#include "testing/scripted_screen.h"
#include "testing/test_window.h"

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

// The screen's soft-key bar.
RECT BarOf(const platform::Picture& picture) { return RECT{0, picture.height - 26, picture.width, picture.height}; }

// The bar with these labels as this process draws it under a window of its
// own, snapshot into `path`.
bool DrawSoftKeys(const std::string& path, const char16_t* left, const char16_t* right) {
  ui_test::TestWindow window([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); });
  if (!platform::CreateLabelledBar(window.hwnd, {{1, left}, {2, right}})) return false;
  return PlayScript({}, path);
}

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
  ASSERT_TRUE(DrawSoftKeys(Shot("keys"), c.left, c.right));
  platform::Picture shown, keys;
  ASSERT_TRUE(ReadSnapshot(Shot("dialog"), shown));
  ASSERT_TRUE(ReadSnapshot(Shot("keys"), keys));
  EXPECT_EQ(SnapshotRegion(shown, BarOf(shown)), SnapshotRegion(keys, BarOf(keys)))
      << "the soft keys shown are not " << platform::ToUtf8(c.left) << " / " << platform::ToUtf8(c.right);
}

}  // namespace
