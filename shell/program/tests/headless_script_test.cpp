// The program driven by a headless script as a person drives it by the
// keys, against the logging peer: the keys the page answers work from the
// first press, each step meets what the step before left (no settle needed
// between them), a page shown again keeps its focused link, pages that
// reopen themselves end in an error page, a script asking without end is
// ended by Stop and by quitting, and Back in a script's prompt deletes. What
// the program asked for is read from the peer's log; every run is bounded,
// so one that hangs ends as a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/program/tests/fixtures_site.h"
#include "testing/browser_program.h"
#include "testing/program_folder.h"

namespace {

constexpr const char* kProgram = MARLIX_PROGRAM;
// Seconds a run may take before it counts as hanging.
constexpr const char* kRunLimit = "60";
// What `timeout` answers for a program it had to end.
constexpr int kTimedOut = 124;

struct ScriptCase {
  const char* name;
  const char* page;    // the start page, a path of the peer
  const char* script;  // the steps after the start page has settled
  std::vector<std::string> requests;  // what the peer gets, the start page first
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class HeadlessScriptTest : public FixturesSite<testing::TestWithParam<ScriptCase>> {
 protected:
  // Runs the program on the page with the script; its exit status.
  int Run(const std::string& page, const std::string& script) {
    return RunCommand(
        BrowserProgram::Bounded(kRunLimit, {kProgram, "--headless", "--input=settle;" + script, Url(page)}));
  }

  ProgramFolder m_folder;
};

INSTANTIATE_TEST_SUITE_P(
    Keys, HeadlessScriptTest,
    testing::Values(
        // The first key on a fresh page: End, Page Down and a digit (an access key).
        ScriptCase{"end_first", "/long.wml", "key END;key UP;key ENTER;settle;quit",
                   {"GET /long.wml", "GET /last.wml"}},
        ScriptCase{"page_down_first", "/long.wml", "key PAGEDOWN;key DOWN;key ENTER;settle;quit",
                   {"GET /long.wml", "GET /middle.wml"}},
        ScriptCase{"digit_first", "/long.wml", "key 3;settle;quit", {"GET /long.wml", "GET /third.wml"}},
        // Text typed right after the key that moved into the field goes into that field.
        ScriptCase{"text_after_down", "/form.wml",
                   "key DOWN;text xy;key DOWN;text zw;key DOWN;key ENTER;settle;quit",
                   {"GET /form.wml", "GET /sent.wml?a=xy&b=zw"}},
        // Enter Location: the address confirmed once is offered again; chosen
        // from the list, it is edited from its end, as typed text is.
        ScriptCase{"location_entry_edited_from_its_end", "/links.wml",
                   "key SOFT2;key DOWN;key ENTER;settle;key ENTER;settle;key SOFT2;key DOWN;key ENTER;settle;"
                   "key DOWN;key ENTER;key BACK;key BACK;key BACK;text txt;key ENTER;settle;quit",
                   {"GET /links.wml", "GET /links.wml", "GET /links.txt"}},
        // Back to a page, and a refresh of it, keep the link that was focused.
        ScriptCase{"back_keeps_focus", "/links.wml", "key DOWN;key DOWN;key ENTER;settle;key SOFT1;settle;key ENTER;settle;quit",
                   {"GET /links.wml", "GET /two.wml", "GET /links.wml", "GET /two.wml"}},
        ScriptCase{"refresh_keeps_focus", "/links.wml",
                   "key DOWN;key DOWN;key DOWN;key DOWN;key ENTER;settle;key UP;key ENTER;settle;quit",
                   {"GET /links.wml", "GET /three.wml"}},
        // Pages that reopen themselves end; the snapshot and the quit are done.
        ScriptCase{"self_entering_card", "/self-enter.wml", "snapshot shot.png;quit", {"GET /self-enter.wml"}},
        ScriptCase{"cards_entering_each_other", "/each-other.wml", "snapshot shot.png;quit", {"GET /each-other.wml"}},
        // A script that alerts without end: Stop (the left soft key) ends it
        // and the page takes keys again; quitting ends the program.
        ScriptCase{"stop_ends_the_script", "/script.wml",
                   "key DOWN;key DOWN;key ENTER;settle;key ENTER;settle;key SOFT1;settle;key UP;key ENTER;settle;quit",
                   {"GET /script.wml", "GET /script.wmls", "GET /one.wml"}},
        ScriptCase{"quit_ends_the_script", "/script.wml", "key DOWN;key DOWN;key ENTER;settle;snapshot shot.png;quit",
                   {"GET /script.wml", "GET /script.wmls"}},
        // Back in a script's prompt deletes what was typed before the caret,
        // as in every text field; in an empty field, like the right soft
        // key, it cancels the prompt, which then answers empty text.
        ScriptCase{"prompt_back_deletes", "/dialogs.wml",
                   "key DOWN;key DOWN;key DOWN;key ENTER;settle;text abcd;key BACK;key BACK;text X;key ENTER;settle;quit",
                   {"GET /dialogs.wml", "GET /dialogs.wmls", "GET /answer.wml?a=abX"}},
        ScriptCase{"prompt_cancelled_after_typing", "/dialogs.wml",
                   "key DOWN;key DOWN;key DOWN;key ENTER;settle;text abcd;key SOFT2;settle;quit",
                   {"GET /dialogs.wml", "GET /dialogs.wmls", "GET /answer.wml?a="}},
        ScriptCase{"prompt_back_in_an_empty_field_cancels", "/dialogs.wml",
                   "key DOWN;key DOWN;key DOWN;key ENTER;settle;text a;key BACK;key BACK;settle;quit",
                   {"GET /dialogs.wml", "GET /dialogs.wmls", "GET /answer.wml?a="}},
        // A dialog waiting for the user has the program settled, however
        // long the settle step would wait.
        ScriptCase{"settled_with_a_dialog_open", "/script.wml",
                   "key DOWN;key DOWN;key DOWN;key ENTER;settle 3600000;snapshot shot.png;quit",
                   {"GET /script.wml", "GET /script.wmls"}}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_P(HeadlessScriptTest, DoesWhatThePersonsKeysDo) {
  const std::string script = GetParam().script;
  const std::string shot = m_folder.File("shot.png");
  std::string steps = script;
  for (std::size_t at = steps.find("shot.png"); at != std::string::npos; at = steps.find("shot.png", at + shot.size())) {
    steps.replace(at, 8, shot);
  }
  EXPECT_EQ(Run(GetParam().page, steps), 0);
  EXPECT_EQ(RequestLines(), GetParam().requests);
  if (script.find("snapshot") != std::string::npos) {
    EXPECT_TRUE(std::filesystem::exists(shot));
  }
}

}  // namespace
