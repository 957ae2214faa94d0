// The file dialogs driven by keys on a device tree in a temporary root: a
// timer on the test's thread plays the keys into whatever has the focus
// while the modal dialog (or a message box over it) runs.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/screen/virtual_keys.h"
#include "platform/sys/files.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/filedialog/filedialog.h"
#include "testing/temp_device.h"

namespace {

// One step of the script: a key, typed text, or a look at the screen.
struct Step {
  // Tick tries look first, then a non-zero key, then text, so a step should set just one of the
  // three.
  UINT key = 0;
  std::u16string text;
  std::function<void()> look;
};

// Shared by the running test and the timer callback, which takes no argument of its own for it.
// Both run on one thread, so there is no lock.
std::deque<Step> g_steps;
int g_idleTicks = 0;

// Asked anew for each message, since earlier keys may have moved the focus to another control or
// opened a message box.
HWND Target() {
  HWND focus = GetFocus();
  return focus ? focus : GetActiveWindow();
}

// Plays one step per tick, so the modal loop can handle a step's messages before the next step
// looks at the screen or picks its target.
void Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (g_steps.empty()) {
    // The script ran out with a dialog still open: close it so the test fails instead of hanging.
    if (++g_idleTicks > 100) PostMessageW(Target(), WM_KEYDOWN, VK_F2, 0);
    return;
  }
  // Taken off the queue before it is played, so a step that let the timer in again would not be
  // played twice.
  Step step = std::move(g_steps.front());
  g_steps.pop_front();
  if (step.look) {
    step.look();
  } else if (step.key) {
    // Posted, not sent: a key that opens a message box would otherwise run that box's modal loop
    // inside this callback.
    PostMessageW(Target(), WM_KEYDOWN, step.key, 0);
    PostMessageW(Target(), WM_KEYUP, step.key, 0);
  } else {
    // Characters go straight to the focused window without key messages, so a test must have the
    // name field focused before it types.
    for (char16_t c : step.text) PostMessageW(Target(), WM_CHAR, c, 0);
  }
}

Step Key(UINT key) { return Step{key, {}, {}}; }
Step Type(std::u16string text) { return Step{0, std::move(text), {}}; }
Step Look(std::function<void()> look) { return Step{0, {}, std::move(look)}; }

std::u16string Text(HWND window) {
  WCHAR buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return buffer;
}

struct Screen {
  std::u16string caption;
  std::vector<std::u16string> rows;
  int selected = -1;
};

// What the active dialog shows: its caption, the list's rows and selection.
Step Capture(Screen& screen) {
  // The step keeps a reference, so the Screen must outlive the run. The reading has to happen
  // inside the script because the dialog's windows are gone once the call returns.
  return Look([&screen] {
    HWND dialog = GetActiveWindow();
    screen.caption = Text(dialog);
    HWND list = GetDlgItem(dialog, lst1);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    screen.rows.clear();
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR row[MAX_PATH] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(row));
      screen.rows.push_back(row);
    }
    screen.selected = int(SendMessageW(list, LB_GETCURSEL, 0, 0));
  });
}

// Gives each test its own device tree and a structure ready for an open dialog. Tests change the
// fields they care about, then call Run with a script; the result is read from file_ and ofn_.
class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // "B.txt" beside "a.txt" shows whether case affects the order, "notes.log" is what the first
    // filter hides, and "Other" gives the root a second folder.
    for (const char* file : {"My Documents/a.txt", "My Documents/B.txt", "My Documents/notes.log",
                             "My Documents/Sub/c.txt", "Other/x.txt"}) {
      Write(file);
    }
    std::filesystem::create_directories(device_.Root() + "/My Documents/Empty");
    ofn_.lStructSize = sizeof ofn_;
    // The buffer starts zeroed, so no path is passed in: the dialog opens in "\My Documents" with
    // an empty name field.
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = MAX_PATH;
    // The literal's own terminator is the second null that ends the filter list.
    ofn_.lpstrFilter = u"Text files\0*.txt\0All files (*.*)\0*.*\0";
    ofn_.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  }
  void Write(const std::string& file) { device_.WriteHost(file, "data"); }

  // Runs the dialog with the keys; answers what it answered.
  BOOL Run(bool save, std::deque<Step> steps) {
    // The script and the idle count are set before the timer starts, so nothing from an earlier
    // run is played. The dialog call blocks, and its modal loop is what delivers the ticks.
    g_steps = std::move(steps);
    g_idleTicks = 0;
    // A timer without a window gets its id from the system, and KillTimer needs that returned id.
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, Tick);
    const BOOL answer = save ? GetSaveFileNameW(&ofn_) : GetOpenFileNameW(&ofn_);
    KillTimer(nullptr, timer);
    // Catches a dialog that closed too early, which the answer alone may not show.
    EXPECT_TRUE(g_steps.empty()) << "the dialog ended before its script did";
    return answer;
  }

  TempDevice device_;
  WCHAR file_[MAX_PATH] = {};
  OPENFILENAMEW ofn_{};
};

TEST_F(FileDialog, ChoosesAFileWithTheKeys) {
  Screen shown;
  // The selection starts on row 0, so three Downs reach row 3, "B.txt".
  ASSERT_TRUE(Run(false, {Capture(shown), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}));
  // Folders first, then the files the first filter lets through, each by name without case.
  EXPECT_EQ(shown.rows, (std::vector<std::u16string>{u"Empty\\", u"Sub\\", u"a.txt", u"B.txt"}));
  EXPECT_EQ(shown.selected, 0);
  EXPECT_EQ(shown.caption, u"Open: \\My Documents");
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\B.txt");
  // "\My Documents\" is 14 characters, so the name starts at 14; the dot is at 15 and the
  // extension at 16.
  EXPECT_EQ(ofn_.nFileOffset, 14);
  EXPECT_EQ(ofn_.nFileExtension, 16);
  // The test passed 0, and the dialog writes back the pair it used.
  EXPECT_EQ(ofn_.nFilterIndex, 1u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialog, EntersAFolderAndComesBackWithBack) {
  Screen inside, back;
  // Down and Enter open "Sub" on row 1. Back selects that row again, so one more Down reaches
  // "a.txt" on row 2, and F1 takes it as Enter would.
  ASSERT_TRUE(Run(false, {Key(VK_DOWN), Key(VK_RETURN), Capture(inside), Key(VK_ESCAPE), Capture(back),
                          Key(VK_DOWN), Key(VK_F1)}));
  EXPECT_EQ(inside.caption, u"Open: \\My Documents\\Sub");
  EXPECT_EQ(inside.rows, (std::vector<std::u16string>{u"c.txt"}));
  // Back lands on the folder it came from.
  EXPECT_EQ(back.caption, u"Open: \\My Documents");
  EXPECT_EQ(back.selected, 1);
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\a.txt");
}

TEST_F(FileDialog, SecondFilterAndTheRootAreReachable) {
  ofn_.nFilterIndex = 2;
  Screen root, documents;
  // Back from "\My Documents" selects that folder at the root, so Down goes to "Other". The first
  // Enter opens it and the second takes its only file.
  ASSERT_TRUE(Run(false, {Capture(documents), Key(VK_ESCAPE), Capture(root), Key(VK_DOWN), Key(VK_RETURN),
                          Key(VK_RETURN)}));
  EXPECT_EQ(documents.rows,
            (std::vector<std::u16string>{u"Empty\\", u"Sub\\", u"a.txt", u"B.txt", u"notes.log"}));
  EXPECT_EQ(root.caption, u"Open: \\");
  EXPECT_EQ(root.rows, (std::vector<std::u16string>{u"My Documents\\", u"Other\\"}));
  EXPECT_EQ(std::u16string(file_), u"\\Other\\x.txt");
}

// One way to leave the dialog without choosing; a null initialFolder leaves the starting place to
// the default.
struct CancelCase {
  const char* name;
  const char16_t* initialFolder;
  std::vector<UINT> keys;
};

class Cancelling : public FileDialog, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancelling, AnswersFalseWithoutAnErrorAndLeavesTheBuffer) {
  const CancelCase& c = GetParam();
  ofn_.lpstrInitialDir = c.initialFolder;
  // copy writes no terminator; the zeroed buffer supplies it.
  std::u16string(u"keep.txt").copy(file_, 8);
  std::deque<Step> steps;
  for (UINT key : c.keys) steps.push_back(Key(key));
  // Opening puts the focus on the list, so Back climbs the folders although the name field holds
  // "keep.txt". The buffer is written only after an accepted choice, so a cancel leaves it alone.
  EXPECT_FALSE(Run(false, steps));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file_), u"keep.txt");
}

// In the last case the Backs go to "\My Documents", then to the root, then out. Its forward
// slashes also show that either separator is accepted.
INSTANTIATE_TEST_SUITE_P(
    Keys, Cancelling,
    ::testing::Values(CancelCase{"RightSoftKey", nullptr, {VK_DOWN, VK_F2}},
                      CancelCase{"BackAtTheRoot", u"\\", {VK_ESCAPE}},
                      CancelCase{"BackUpToTheRootAndOut", u"/My Documents/Sub", {VK_ESCAPE, VK_ESCAPE, VK_ESCAPE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDialog, ATooSmallBufferAnswersFalseWithTheSizeNeeded) {
  // "\My Documents\a.txt" has 19 characters and needs 20 with the terminator, so 10 is too small
  // and 20 comes back in the first character.
  ofn_.nMaxFile = 10;
  EXPECT_FALSE(Run(false, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_EQ(file_[0], char16_t(std::u16string(u"\\My Documents\\a.txt").size() + 1));
}

TEST_F(FileDialog, SaveAddsTheDefaultExtensionToATypedName) {
  ofn_.lpstrDefExt = u"txt";
  ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  // Saving puts the focus in the name field, so the text can be typed at once.
  ASSERT_TRUE(Run(true, {Type(u"report"), Key(VK_RETURN)}));
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\report.txt");
  EXPECT_EQ(ofn_.Flags & OFN_EXTENSIONDIFFERENT, 0u);
  EXPECT_FALSE(std::filesystem::exists(device_.Root() + "/My Documents/report.txt"));  // choosing writes nothing
}

TEST_F(FileDialog, SaveStartsInThePassedPathsFolderWithItsName) {
  ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  // The path is split at its last slash: "\Other" becomes the folder and "new.bin" the name in the
  // field, so Enter alone accepts it. The extension is kept, and the flag reports that it is not
  // "txt".
  std::u16string(u"\\Other\\new.bin").copy(file_, MAX_PATH);
  ofn_.lpstrDefExt = u"txt";
  ASSERT_TRUE(Run(true, {Key(VK_RETURN)}));
  EXPECT_EQ(std::u16string(file_), u"\\Other\\new.bin");
  EXPECT_NE(ofn_.Flags & OFN_EXTENSIONDIFFERENT, 0u);
}

TEST_F(FileDialog, SaveAsksBeforeReplacingAndNoKeepsTheDialogOpen) {
  ofn_.lpstrDefExt = u"txt";
  ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  std::u16string asked, afterNo;
  // "a" becomes "a.txt", which exists, so the first Enter brings up the question and Back answers
  // no. The field still holds "a": the next Enter asks again and the last one says yes.
  ASSERT_TRUE(Run(true, {Type(u"a"), Key(VK_RETURN), Look([&] { asked = Text(GetActiveWindow()); }),
                         Key(VK_ESCAPE), Look([&] { afterNo = Text(GetActiveWindow()); }), Key(VK_RETURN),
                         Key(VK_RETURN)}));
  EXPECT_EQ(asked, u"Save As");  // the question's caption
  // The folder after the colon tells the dialog's caption from that of a message box, which is the
  // title alone.
  EXPECT_EQ(afterNo, u"Save As: \\My Documents");
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\a.txt");
}

TEST_F(FileDialog, TypedNamesThatLeaveTheFolderAreRefused) {
  ofn_.Flags = OFN_PATHMUSTEXIST;
  // Each name holds a separator or a colon or is "..", so it is refused before any path is built.
  // Enter closes the notice and F2 the dialog; had a name been taken, steps would be left over and
  // Run would report it.
  for (const char16_t* name : {u"..", u"../x.txt", u"Sub\\c.txt", u"/etc/passwd", u"a:b"}) {
    std::u16string shown;
    EXPECT_FALSE(Run(true, {Type(name), Key(VK_RETURN), Look([&] { shown = Text(GetActiveWindow()); }),
                            Key(VK_RETURN), Key(VK_F2)}));
    EXPECT_EQ(shown, u"Save As") << platform::ToUtf8(name);  // the notice, over the dialog
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
}

TEST_F(FileDialog, OpenRefusesAMissingFileWhenItMustExist) {
  std::u16string shown;
  // The list has four rows, so the fourth Down leaves it for the field. Passing "B.txt" put that
  // name there selected whole, and the typed text replaces it.
  EXPECT_FALSE(Run(false, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN),  // down to the name field
                           Type(u"missing.txt"), Key(VK_RETURN), Look([&] { shown = Text(GetActiveWindow()); }),
                           Key(VK_RETURN), Key(VK_F2)}));
  EXPECT_EQ(shown, u"Open");
}

TEST_F(FileDialog, TypingAFolderNameEntersIt) {
  ofn_.lpstrDefExt = u"txt";  // a folder's name gets no extension
  Screen inside;
  // The folder check comes before the default extension is added, or "Sub" would become "Sub.txt".
  // Entering the folder clears the field, so "d.txt" is not appended to the old text.
  ASSERT_TRUE(Run(true, {Type(u"Sub"), Key(VK_RETURN), Capture(inside), Type(u"d.txt"), Key(VK_RETURN)}));
  EXPECT_EQ(inside.caption, u"Save As: \\My Documents\\Sub");
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\Sub\\d.txt");
}

TEST_F(FileDialog, BackDeletesInANameFieldThatHoldsText) {
  ofn_.lpstrDefExt = u"txt";
  ofn_.Flags = OFN_PATHMUSTEXIST;
  Screen emptied;
  ASSERT_TRUE(Run(true, {Type(u"ab"), Key(VK_ESCAPE), Key(VK_ESCAPE), Key(VK_ESCAPE), Capture(emptied),
                         Type(u"z"), Key(VK_RETURN)}));
  // Two Backs emptied the field, the third went up to the root.
  EXPECT_EQ(emptied.caption, u"Save As: \\");
  EXPECT_EQ(std::u16string(file_), u"\\z.txt");
}

TEST_F(FileDialog, TheOlderStructureSizeIsAccepted) {
  ofn_.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  EXPECT_FALSE(Run(false, {Key(VK_F2)}));
  // A cancel and a refused size both answer FALSE; the zero code shows that the dialog really ran.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The rows include the folder, which stays first in each order; rows[1] is therefore the first
// file and the one the test takes.
struct SortCase {
  const char* name;
  DWORD order;
  std::vector<std::u16string> rows;
};

class ExtendedOpen : public FileDialog, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ExtendedOpen, ListsInTheAskedOrder) {
  // The standard tree goes, so that the rows hold only the files made here.
  std::filesystem::remove_all(device_.Root() + "/My Documents");
  const std::pair<const char*, int> files[] = {{"m.txt", 30}, {"z.txt", 10}, {"a.txt", 20}};
  // Ages run 3, 2, 1 hours for m, z, a. With sizes 30, 10, 20, the orders by name, newest, largest
  // and smallest all differ, so no wrong sort key can pass by chance.
  int age = 3;
  for (auto [name, size] : files) {
    const std::string path = device_.Root() + "/My Documents/" + name;
    std::filesystem::create_directories(device_.Root() + "/My Documents/Folder");
    std::ofstream(path) << std::string(std::size_t(size), 'x');
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(age--));
  }
  OPENFILENAMEEXW ex{};
  static_cast<OPENFILENAMEW&>(ex) = ofn_;
  // Set after the copy, which brought the smaller structure's size along. The copied lpstrFile
  // still points at file_, where the result is read.
  ex.lStructSize = sizeof ex;
  ex.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
  ex.dwSortOrder = GetParam().order;
  Screen shown;
  // Run passes the plain structure, so the script and timer are set up by hand here. One Down
  // skips the folder and lands on the first file.
  g_steps = {Capture(shown), Key(VK_DOWN), Key(VK_RETURN)};
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, Tick);
  EXPECT_TRUE(GetOpenFileNameExW(&ex));
  KillTimer(nullptr, timer);
  EXPECT_EQ(shown.rows, GetParam().rows);
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\" + GetParam().rows[1]);
}

// Auto gives the same rows as Name: neither date nor size is compared, and the name decides.
INSTANTIATE_TEST_SUITE_P(
    Orders, ExtendedOpen,
    ::testing::Values(SortCase{"Name", OFN_SORTORDER_NAME, {u"Folder\\", u"a.txt", u"m.txt", u"z.txt"}},
                      SortCase{"Auto", OFN_SORTORDER_AUTO, {u"Folder\\", u"a.txt", u"m.txt", u"z.txt"}},
                      SortCase{"NewestFirst", OFN_SORTORDER_DATE, {u"Folder\\", u"a.txt", u"z.txt", u"m.txt"}},
                      SortCase{"LargestFirst", OFN_SORTORDER_SIZE, {u"Folder\\", u"m.txt", u"a.txt", u"z.txt"}},
                      SortCase{"SmallestFirst", OFN_SORTORDER_SIZE | OFN_SORTORDER_ASCENDING,
                               {u"Folder\\", u"z.txt", u"a.txt", u"m.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A double tap on a row of the list, as the pointer makes it.
Step DoubleTap(int row) {
  // Works on the active window when the step is played, so the row number refers to the folder
  // shown by then.
  return Look([row] {
    HWND list = GetDlgItem(GetActiveWindow(), lst1);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // The message order of a Win32 double click, where the second press arrives as the
    // double-click message. The button flag is absent on release because the button is already up.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
      PostMessageW(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
  });
}

TEST_F(FileDialog, ADoubleTapOpensAFolderAndTakesAFile) {
  Screen inside;
  // Row 1 is "Sub"; inside it, row 0 is "c.txt".
  ASSERT_TRUE(Run(false, {DoubleTap(1), Capture(inside), DoubleTap(0)}));
  EXPECT_EQ(inside.caption, u"Open: \\My Documents\\Sub");
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\Sub\\c.txt");
}

TEST_F(FileDialog, BadStructuresFailWithTheirCode) {
  // These calls fail before a dialog opens, so they need neither a script nor a timer. The size is
  // checked first, which also covers the null pointer before any field is read.
  ofn_.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  ofn_.lStructSize = sizeof ofn_;
  ofn_.lpstrFile = nullptr;
  EXPECT_FALSE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  EXPECT_FALSE(GetOpenFileNameW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(FileDialog, AnInitialFolderOutsideTheTreeIsNotUsed) {
  // The ".." makes the whole folder invalid instead of being followed upwards, so the search moves
  // on to the default folder.
  ofn_.lpstrInitialDir = u"\\My Documents\\..\\..";
  Screen shown;
  EXPECT_FALSE(Run(false, {Capture(shown), Key(VK_F2)}));
  EXPECT_EQ(shown.caption, u"Open: \\My Documents");
}

}  // namespace

namespace {

// Keys from the handset screen itself: the soft keys reach the dialog's bar.
class OnTheScreen : public FileDialog {
 protected:
  // The keys come from the attached screen's script instead of Tick, so they take the route of
  // real key presses. The screen is attached before the blocking call and detached afterwards, so
  // that later tests run without it.
  BOOL RunScript(std::vector<std::string> lines) {
    platform::ScreenOptions options;
    options.script = std::move(lines);
    std::string error;
    platform::AttachScreen(platform::CreateHeadlessScreen(options, &error));
    EXPECT_EQ(error, "");
    const BOOL answer = GetOpenFileNameW(&ofn_);
    platform::DetachScreen();
    return answer;
  }
};

TEST_F(OnTheScreen, LeftSoftKeyTakesTheChosenFile) {
  // The waits let the dialog open and handle each key before the next arrives. Two Downs pass the
  // two folders and reach "a.txt".
  ASSERT_TRUE(RunScript({"wait 100", "key DOWN", "wait 50", "key DOWN", "wait 50", "key F1"}));
  EXPECT_EQ(std::u16string(file_), u"\\My Documents\\a.txt");
}

TEST_F(OnTheScreen, RightSoftKeyCancels) {
  std::u16string(u"keep").copy(file_, 4);
  // The right key leaves the dialog at once, even with a folder selected, where Back would go to
  // the parent.
  EXPECT_FALSE(RunScript({"wait 100", "key DOWN", "wait 50", "key F2"}));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file_), u"keep");
}

}  // namespace
