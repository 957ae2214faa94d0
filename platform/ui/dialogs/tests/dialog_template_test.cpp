// The dialog template text: what a good template yields, that every dialog
// file of the program reads, and that bad lines fail with file and line
// and leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/controls/static_control.h"
#include "platform/ui/dialogs/dialog_template.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "testing/case_names.h"

using platform::DialogTemplate;
using platform::ParseDialogTemplate;

namespace {

// The raw string keeps its backslashes, so the escapes in the caption reach the parser undecoded
// and turning them into characters is its job. The rows vary the accepted spellings on purpose: a
// comment line, an indented statement, styles joined by '|' with or without spaces or merely set
// side by side, NOT, a quoted class, a bare hex style and a second position after landscape.
const char* const kNameDialog = R"(# asks for a name
caption "Name \"first\"\tand\\last"
style WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER
size 224 104
landscape 300 100
font 12
control STATIC "&Name" -1 8 8 208 16 SS_CENTER
control EDIT "" 1001 8 26 208 20 WS_BORDER|WS_TABSTOP ES_AUTOHSCROLL WS_EX_CLIENTEDGE
   control BUTTON "OK" 1 8 70 100 24 WS_TABSTOP | BS_DEFPUSHBUTTON
control BUTTON "Cancel" 2 116 70 100 24 WS_TABSTOP NOT WS_VISIBLE landscape 200 70 90 24
control "ProgressView" "" 7 0 0 16 16 0x10
control EDIT "" 13062 0 0 10 10 0x844
)";

TEST(DialogTemplate, ReadsTheDialogAndEveryControl) {
  DialogTemplate dialog;
  std::string error;
  // ASSERT stops the test here, since the checks below index into the items; the parser's message
  // is printed with the failure.
  ASSERT_TRUE(ParseDialogTemplate(kNameDialog, "name.dlg", dialog, error)) << error;
  EXPECT_EQ(dialog.caption, u"Name \"first\"\tand\\last");
  EXPECT_EQ(dialog.style, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER);
  EXPECT_EQ(dialog.size.cx, 224);
  EXPECT_EQ(dialog.size.cy, 104);
  // The landscape size is optional, so its presence must be asserted before it is dereferenced.
  ASSERT_TRUE(dialog.landscape);
  EXPECT_EQ(dialog.landscape->cx, 300);
  EXPECT_EQ(dialog.fontHeight, 12);
  // Guards the fixed indexes 0 to 5 used below, which follow the order of the control lines in the
  // text.
  ASSERT_EQ(dialog.items.size(), 6u);

  const auto& label = dialog.items[0];
  EXPECT_EQ(label.className, u"STATIC");
  EXPECT_EQ(label.text, u"&Name");
  EXPECT_EQ(label.id, -1);
  // The line names only SS_CENTER; WS_CHILD and WS_VISIBLE are added to a control's style without
  // being written.
  EXPECT_EQ(label.style, WS_CHILD | WS_VISIBLE | SS_CENTER);

  const auto& edit = dialog.items[1];
  EXPECT_EQ(edit.style, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  // Extended styles stand in the same list as the plain ones and are sorted out by name:
  // WS_EX_CLIENTEDGE lands here, and the exact comparison above shows that it adds nothing to the
  // plain style.
  EXPECT_EQ(edit.exStyle, WS_EX_CLIENTEDGE);
  EXPECT_EQ(edit.box.x, 8);
  EXPECT_EQ(edit.box.y, 26);
  EXPECT_EQ(edit.box.width, 208);
  EXPECT_EQ(edit.box.height, 20);
  EXPECT_FALSE(edit.landscape);

  // The button type is a number held in the low bits, not a flag of its own, so it is masked out
  // and compared whole.
  EXPECT_EQ(dialog.items[2].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  const auto& cancel = dialog.items[3];
  // NOT takes away a bit that was there by default: WS_CHILD | WS_VISIBLE, plus WS_TABSTOP, less
  // WS_VISIBLE. The word landscape then ends the style list, and its four numbers go to the second
  // position.
  EXPECT_EQ(cancel.style, WS_CHILD | WS_TABSTOP);
  ASSERT_TRUE(cancel.landscape);
  EXPECT_EQ(cancel.landscape->x, 200);
  EXPECT_EQ(cancel.landscape->width, 90);

  EXPECT_EQ(dialog.items[4].className, u"ProgressView");
  EXPECT_EQ(dialog.items[4].style, WS_CHILD | WS_VISIBLE | 0x10);
  // 0x844 is 0x800 (ES_READONLY) + 0x40 (ES_AUTOVSCROLL) + 0x4 (ES_MULTILINE), so a numeric style
  // is merged with the default bits just as named ones are.
  EXPECT_EQ(dialog.items[5].style, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY);
}

TEST(DialogTemplate, DefaultsAndChildDialogs) {
  DialogTemplate dialog;
  std::string error;
  // A size statement alone makes a valid template; what is checked next are the values used for
  // statements left out.
  ASSERT_TRUE(ParseDialogTemplate("size 10 20\n", "x", dialog, error)) << error;
  EXPECT_EQ(dialog.style, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  EXPECT_TRUE(dialog.caption.empty());
  EXPECT_EQ(dialog.fontHeight, 0);
  EXPECT_TRUE(dialog.items.empty());

  // Parses into the same object again, with CRLF line ends. Unlike a control's styles, a dialog's
  // style statement replaces the default: WS_POPUP, WS_CAPTION and DS_MODALFRAME are gone
  // afterwards.
  ASSERT_TRUE(ParseDialogTemplate("style WS_CHILD | WS_VISIBLE\r\nsize 240 30\r\n", "x", dialog, error)) << error;
  EXPECT_EQ(dialog.style, WS_CHILD | WS_VISIBLE);  // a child dialog is no pop-up
}

// Every dialog of the program reads: a broken file would only show when
// its dialog is opened.
TEST(DialogTemplate, EveryDialogResourceReads) {
  const std::filesystem::path folder = std::filesystem::path(MARLIX_SOURCE_DIR) / "resources/data/DIALOG";
  // In a tree without this folder the test passes without having read a template.
  if (!std::filesystem::exists(folder)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Binary mode hands the parser the bytes as stored, line ends included.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    DialogTemplate dialog;
    std::string error;
    // EXPECT lets the loop go on after a bad file, so one run reports them all; the file name
    // passed in shows up in each message.
    EXPECT_TRUE(ParseDialogTemplate(text.str(), entry.path().filename().string(), dialog, error)) << error;
  }
}

// A template text and the complete message it must produce, position included.
struct BadTemplate {
  const char* text;
  const char* error;
};

class DialogTemplateErrors : public testing::TestWithParam<BadTemplate> {};

TEST_P(DialogTemplateErrors, FailWithFileAndLineAndLeaveTheResultAlone) {
  DialogTemplate dialog;
  // Marks the result before the call, so that a parser writing into it before it has read the
  // whole text would be caught below.
  dialog.caption = u"untouched";
  dialog.items.resize(1);
  std::string error;
  // The name given here is the prefix of the messages in the table; change both together.
  EXPECT_FALSE(ParseDialogTemplate(GetParam().text, "DIALOG/1.dlg", dialog, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(dialog.caption, u"untouched");
  EXPECT_EQ(dialog.items.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogTemplateErrors,
    testing::Values(
        BadTemplate{"size 10 10\nbogus 1\n", "DIALOG/1.dlg:2: unknown statement 'bogus'"},
        BadTemplate{"caption \"x\"\n", "DIALOG/1.dlg:1: no 'size' statement"},
        BadTemplate{"size 10 10\ncontrol BUTTONX \"\" 1 0 0 1 1\n",
                    "DIALOG/1.dlg:2: unknown control class BUTTONX (a program's own class is written in quotes)"},
        BadTemplate{"size 10 10\ncontrol EDIT \"\" 5 0 0 1 1 ES_PASWORD\n", "DIALOG/1.dlg:2: unknown style ES_PASWORD"},
        BadTemplate{"size 10 10\n\n# note\ncontrol EDIT \"\" 5 0 0 1 1 BS_DEFPUSHBUTTON\n",
                    "DIALOG/1.dlg:4: style BS_DEFPUSHBUTTON does not apply here"},
        BadTemplate{"size 10 10\ncontrol \"Mine\" \"\" 5 0 0 1 1 ES_NUMBER\n",
                    "DIALOG/1.dlg:2: style ES_NUMBER does not apply here"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 0 0 1 1 WS_BORDER\n",
                    "DIALOG/1.dlg:2: a control needs its id, x, y, width and height (id -1 for a control nobody "
                    "addresses)"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 70000 0 0 1 1\n",
                    "DIALOG/1.dlg:2: control id '70000' is not a number from -1 to 65535"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 WS_BORDER\n",
                    "DIALOG/1.dlg:2: a control needs its id, x, y, width and height (id -1 for a control nobody "
                    "addresses)"},
        BadTemplate{"size 10 10\ncontrol STATIC 1 0 0 1 1\n",
                    "DIALOG/1.dlg:2: expected a text in double quotes at '1'"},
        BadTemplate{"size 10 10\ncontrol STATIC \"open 1 0 0 1 1\n",
                    "DIALOG/1.dlg:2: text without its closing quote"},
        BadTemplate{"caption \"a\\qb\"\nsize 1 1\n",
                    "DIALOG/1.dlg:1: unknown escape in text (\\\" \\\\ \\n \\t are known)"},
        BadTemplate{"caption \"a\"\ncaption \"b\"\nsize 1 1\n", "DIALOG/1.dlg:2: second 'caption' statement"},
        BadTemplate{"size 10 10 10\n", "DIALOG/1.dlg:1: unexpected '10' at the end of the line"},
        BadTemplate{"size 0 10\n", "DIALOG/1.dlg:1: width '0' is not a number from 1 to 4096"},
        BadTemplate{"size 10 10\nstyle WS_POPUP |\n", "DIALOG/1.dlg:2: style list ends with '|'"},
        BadTemplate{"size 10 10\nstyle | WS_POPUP\n", "DIALOG/1.dlg:2: '|' without a style before it"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 1 DS_CENTER\n",
                    "DIALOG/1.dlg:2: style DS_CENTER does not apply here"},
        BadTemplate{"size 10 10\nexstyle WS_BORDER\n", "DIALOG/1.dlg:2: style WS_BORDER does not apply here"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 1 landscape 0 0 1\n",
                    "DIALOG/1.dlg:2: expected height"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 1 landscape 0 0 1 1 2\n",
                    "DIALOG/1.dlg:2: unexpected '2' after the landscape position"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 1 0x1FFFFFFFF\n",
                    "DIALOG/1.dlg:2: style number '0x1FFFFFFFF' is not a 32-bit number"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 1 NOT\n",
                    "DIALOG/1.dlg:2: expected a style name after NOT"},
        BadTemplate{"size 10 10\nfont 0\n", "DIALOG/1.dlg:2: font height '0' is not a number from 1 to 200"},
        BadTemplate{"size 10 10\ncontrol \"\" \"\" 1 0 0 1 1\n", "DIALOG/1.dlg:2: empty control class name"},
        BadTemplate{"size 10 10\ncontrol STATIC \"\" 1 0 0 1 1 \"text\"\n",
                    "DIALOG/1.dlg:2: expected a style name, not a text"},
        BadTemplate{"size 10 10\n| size\n", "DIALOG/1.dlg:2: expected a statement at '|'"}),
    [](const auto& info) { return CaseName(info.index, info.param.error); });

TEST(DialogTemplate, NulInsideTheTextFails) {
  // The explicit length carries the text past its NUL: 11 characters for the first line and 14 for
  // the second make 25. Built from the bare literal, the string would end after 21, before the
  // NUL, which is also why this case cannot be a row of the table above. Count again when editing
  // the text.
  const std::string text("size 10 10\ncaption \"a\0b\"\n", 25);
  DialogTemplate dialog;
  std::string error;
  EXPECT_FALSE(ParseDialogTemplate(text, "t", dialog, error));
  EXPECT_EQ(error, "t:2: NUL character in the text");
}

}  // namespace
