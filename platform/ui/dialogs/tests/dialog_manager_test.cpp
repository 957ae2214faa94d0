// The dialog manager on a modeless dialog: focus order over tab stops and
// groups, the keys it takes and the ones controls claim, the default and
// cancel buttons, WM_NEXTDLGCTL and the WM_INITDIALOG focus rule.
#include "platform/ui/dialogs/tests/dialog_test_support.h"
#include "testing/case_names.h"

using namespace dialog_test;

namespace {

// WS_GROUP splits the controls into the groups 11 to 14, 15 and 16, 17 alone, and 18 to the end.
// 12 and 16 are no tab stops, 13 is hidden and 14 disabled, so each gives the focus search a
// different reason to pass over a control. The style bit 1 on the OK button is BS_DEFPUSHBUTTON.
// Nearly every expected id below depends on this order.
const std::string kFocusDialog = R"(style WS_POPUP | WS_VISIBLE
size 200 200
control "TestField" "" 11 0 0 10 10 WS_TABSTOP
control "TestField" "" 12 0 10 10 10
control "TestField" "" 13 0 20 10 10 WS_TABSTOP NOT WS_VISIBLE
control "TestField" "" 14 0 30 10 10 WS_TABSTOP WS_DISABLED
control "TestPush" "" 15 0 40 10 10 WS_TABSTOP WS_GROUP
control "TestPush" "" 16 0 50 10 10
control "TestPush" "" 17 0 60 10 10 WS_TABSTOP WS_GROUP
control "TestArrows" "" 18 0 70 10 10 WS_TABSTOP WS_GROUP
control "TestAllKeys" "" 19 0 80 10 10 WS_TABSTOP
control "TestPush" "OK" 1 0 90 10 10 WS_TABSTOP | 1
control "TestPush" "Cancel" 2 0 100 10 10 WS_TABSTOP
control "TestPush" "Other" 3 0 110 10 10 WS_TABSTOP
)";

// Writes each WM_COMMAND into the log that the test controls also write to, so one list shows
// whether a key became a command or reached a control. The low word of wParam is the id of the
// sender.
INT_PTR CommandLogger(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) {
    Log().push_back("command " + std::to_string(LOWORD(wParam)));
    return TRUE;
  }
  return FALSE;
}

class DialogManager : public testing::Test {
 protected:
  void SetUp() override {
    RegisterTestControls();
    Log().clear();
    dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(kFocusDialog), nullptr, CommandLogger, 0);
    ASSERT_TRUE(dialog);
    // Creating the dialog already logs "select 11"; the second clear lets each test start from an
    // empty log.
    Log().clear();
  }
  void TearDown() override { DestroyWindow(dialog); }

  HWND Item(int id) { return GetDlgItem(dialog, id); }
  // Ids repeat between dialogs made from the same template, so this number alone does not tell
  // which dialog has the focus.
  int FocusId() { return GetDlgCtrlID(GetFocus()); }

  // A key through the dialog manager, as the program's loop passes it.
  void Key(UINT key) {
    // The message is addressed to the focused control and never dispatched here. A "key" entry in
    // the log therefore means that IsDialogMessageW itself handed the key to the control. It must
    // return TRUE in that case as well.
    MSG msg{GetFocus(), WM_KEYDOWN, key, 1, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
  }

  HWND dialog = nullptr;
};

TEST_F(DialogManager, ShownModelessDialogFocusesTheFirstTabStopAndSelectsItsText) {
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(FocusId(), 11);
  // The fixture cleared the log after the first creation, so the dialog is made again to see what
  // creation logs. TearDown destroys the new one, since the member now holds it.
  DestroyWindow(dialog);
  dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(kFocusDialog), nullptr, CommandLogger, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"select 11"}));
}

TEST_F(DialogManager, TabOrderSkipsHiddenDisabledAndPlainControlsAndWraps) {
  std::vector<int> forward;
  HWND at = nullptr;
  // Each answer is the starting point of the next step; null starts before the first control.
  // Eight steps visit every usable tab stop once.
  for (int i = 0; i < 8; ++i) forward.push_back(GetDlgCtrlID(at = GetNextDlgTabItem(dialog, at, FALSE)));
  EXPECT_EQ(forward, (std::vector<int>{11, 15, 17, 18, 19, 1, 2, 3}));
  EXPECT_EQ(GetNextDlgTabItem(dialog, Item(3), FALSE), Item(11));
  EXPECT_EQ(GetNextDlgTabItem(dialog, Item(11), TRUE), Item(3));
  EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), Item(3));
  // From a control that is no tab stop, the next one after it.
  EXPECT_EQ(GetNextDlgTabItem(dialog, Item(12), FALSE), Item(15));
}

TEST_F(DialogManager, GroupsRunFromOneWsGroupControlToTheNext) {
  EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(15), FALSE), Item(16));
  // 16 is the last of its group, as 17 carries WS_GROUP, so the search wraps to 15.
  EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(16), FALSE), Item(15));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(15), TRUE), Item(16));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(17), FALSE), Item(17));  // alone in its group
  // The first group has no WS_GROUP start: it begins with the first control; hidden and disabled ones are passed.
  EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(11), FALSE), Item(12));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(12), FALSE), Item(11));
}

TEST_F(DialogManager, ArrowKeysMoveTheFocusUnlessTheControlClaimsThem) {
  std::vector<int> seen;
  // Down and Up walk the tab stops, from 11 to 15 to 17 and back, passing 16. Right and Left stay
  // within the group, and as 17 is alone in its group the focus does not move.
  for (UINT key : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_UP}) {
    Key(key);
    seen.push_back(FocusId());
  }
  EXPECT_EQ(seen, (std::vector<int>{15, 17, 17, 17, 15, 11}));
  Key(VK_DOWN);
  Key(VK_RIGHT);  // within the group of 15
  EXPECT_EQ(FocusId(), 16);
  // Tab leaves 16 for the next tab stop after it, although 16 is none itself.
  Key(VK_TAB);
  EXPECT_EQ(FocusId(), 17);

  SetFocus(Item(18));
  Log().clear();
  Key(VK_DOWN);
  Key(VK_LEFT);
  EXPECT_EQ(FocusId(), 18);
  // 40 and 37 are the codes of Down and Left: the control got both keys and the focus stayed.
  EXPECT_EQ(Log(), (std::vector<std::string>{"key 40 at 18", "key 37 at 18"}));
  Key(VK_TAB);  // DLGC_WANTARROWS leaves Tab to the dialog
  EXPECT_EQ(FocusId(), 19);
}

// The log must match exactly, so a row also fails when a key causes an extra command or reaches a
// control as well.
struct EnterCase {
  int focus;
  UINT key;
  std::vector<std::string> log;
};

class DialogManagerEnterBack : public DialogManager, public testing::WithParamInterface<EnterCase> {};

TEST_P(DialogManagerEnterBack, PressTheRightButton) {
  SetFocus(Item(GetParam().focus));
  // Cleared after the focus change, so that only the key's own entries are compared.
  Log().clear();
  Key(GetParam().key);
  EXPECT_EQ(Log(), GetParam().log);
}

// For Enter, a focused push button goes before the default button, and a control that claims every
// key goes before both. The same claim keeps Escape and the soft keys from the dialog.
INSTANTIATE_TEST_SUITE_P(Table, DialogManagerEnterBack,
                         testing::Values(EnterCase{11, VK_RETURN, {"command 1"}},         // the default button
                                         EnterCase{11, VK_ESCAPE, {"command 2"}},         // Back is Cancel
                                         EnterCase{3, VK_RETURN, {"command 3"}},          // the focused push button
                                         EnterCase{2, VK_RETURN, {"command 2"}},
                                         EnterCase{17, VK_ESCAPE, {"command 2"}},
                                         EnterCase{19, VK_RETURN, {"key 13 at 19"}},      // claims every key
                                         EnterCase{19, VK_ESCAPE, {"key 27 at 19"}},
                                         EnterCase{3, VK_F1, {"command 1"}},              // soft keys without a bar
                                         EnterCase{3, VK_F2, {"command 2"}},
                                         EnterCase{19, VK_F1, {"key 112 at 19"}},
                                         EnterCase{11, VK_F8, {"key 119 at 11"}}),  // not the manager's key
                         [](const auto& info) { return CaseName("focus", info.param.focus, "key", info.param.key); });

// The action key ticks a focused check box (and again clears it) rather
// than pressing the default button.
TEST(DialogManagerCheckBox, EnterTicksTheFocusedCheckBox) {
  const std::string form = R"(style WS_POPUP | WS_VISIBLE
size 200 100
control BUTTON "Keep" 20 0 0 100 20 WS_TABSTOP | BS_AUTOCHECKBOX
control BUTTON "OK" 1 0 40 100 20 WS_TABSTOP | BS_DEFPUSHBUTTON
)";
  Log().clear();
  // BUTTON is a system class, so this test needs neither the fixture nor its registered test
  // controls.
  HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(form), nullptr, CommandLogger, 0);
  ASSERT_TRUE(dialog);
  SetFocus(GetDlgItem(dialog, 20));
  Log().clear();
  MSG msg{GetDlgItem(dialog, 20), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_CHECKED);
  // The same message is passed a second time to clear the box again. Both entries in the log come
  // from 20; a "command 1" would mean that the default button had been pressed.
  EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_UNCHECKED);
  EXPECT_EQ(Log(), (std::vector<std::string>{"command 20", "command 20"}));
  DestroyWindow(dialog);
}

TEST_F(DialogManager, DefaultButtonCanBeMovedAndADisabledOneIsNotPressed) {
  // The answer packs the id into the low word and DC_HASDEFID into the high word.
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(1, DC_HASDEFID));
  SendMessageW(dialog, DM_SETDEFID, 3, 0);
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(3, DC_HASDEFID));
  // The button styles follow the default.
  EXPECT_EQ(GetWindowLongW(Item(1), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
  EXPECT_EQ(GetWindowLongW(Item(3), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
  // The focus is on the field 11, so Enter falls to the default button, now 3.
  Key(VK_RETURN);
  EXPECT_EQ(Log(), (std::vector<std::string>{"command 3"}));

  Log().clear();
  EnableWindow(Item(3), FALSE);
  // Key still expects the manager to take Enter; it is swallowed without a command.
  Key(VK_RETURN);
  EXPECT_TRUE(Log().empty());
}

TEST_F(DialogManager, MessagesOfOtherWindowsAreNotTaken) {
  HWND other = CreateDialogIndirectParamW(nullptr, AsTemplate(kFocusDialog), nullptr, CommandLogger, 0);
  Log().clear();
  // Both dialogs have a control 11, so the message can only be told apart by its window handle.
  MSG msg{GetDlgItem(other, 11), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &msg));
  EXPECT_FALSE(IsDialogMessageW(dialog, nullptr));
  EXPECT_TRUE(Log().empty());
  DestroyWindow(other);
}

TEST_F(DialogManager, NextDialogControlMessageMovesTheFocus) {
  // With TRUE as the last argument wParam is the window to focus. With FALSE it is a direction: 0
  // for the next tab stop, nonzero for the previous one.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(17)), TRUE);
  EXPECT_EQ(FocusId(), 17);
  SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
  EXPECT_EQ(FocusId(), 18);
  SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
  SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
  // Two steps back from 18 lead over 17 to 15, because 16 is no tab stop.
  EXPECT_EQ(FocusId(), 15);
  Log().clear();
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(11)), TRUE);
  EXPECT_EQ(Log(), (std::vector<std::string>{"select 11"}));
}

TEST_F(DialogManager, InitialisationThatSetsTheFocusItselfKeepsIt) {
  DestroyWindow(dialog);
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND window, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(window, 17));
    // FALSE from WM_INITDIALOG tells the manager to keep the focus set here; with TRUE it would
    // move it to the first tab stop, 11.
    return FALSE;
  };
  dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(kFocusDialog), nullptr, proc, 0);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(FocusId(), 17);
}

TEST_F(DialogManager, TheFocusComesBackWhenTheDialogIsActivatedAgain) {
  SetFocus(Item(17));
  HWND other = CreateDialogIndirectParamW(nullptr, AsTemplate(kFocusDialog), nullptr, CommandLogger, 0);
  EXPECT_EQ(GetFocus(), GetDlgItem(other, 11));
  SetActiveWindow(dialog);
  EXPECT_EQ(FocusId(), 17);
  // The id alone would not prove this, since the other dialog has a control 17 too.
  EXPECT_EQ(GetFocus(), Item(17));
  DestroyWindow(other);
}

TEST_F(DialogManager, CloseIsCancel) {
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"command 2"}));
  // WM_CLOSE only sends the cancel command. The procedure merely logs it, so the dialog stays.
  EXPECT_TRUE(IsWindow(dialog));
}

}  // namespace

namespace {

// What the procedure answers: DWLP_MSGRESULT for most messages, its own
// return value for the colour messages.
INT_PTR Answering(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_APP:
      // The return value of a dialog procedure normally says only whether the message was handled,
      // so the answer itself goes into this slot before TRUE is returned.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1234);
      return TRUE;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_HIGHLIGHT));
    default:
      return FALSE;
  }
}

TEST_F(DialogManager, ProcedureAnswersComeFromTheResultSlotOrDirectly) {
  DestroyWindow(dialog);
  dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(kFocusDialog), nullptr, Answering, 0);
  EXPECT_EQ(SendMessageW(dialog, WM_APP, 0, 0), 1234);
  EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_HIGHLIGHT)));
  // The procedure returns FALSE for this message, so the 1234 left in the slot by WM_APP must not
  // come back as its answer.
  EXPECT_EQ(SendMessageW(dialog, WM_APP + 1, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&Answering));
  SetWindowLongPtrW(dialog, DWLP_USER, 99);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 99);
}

TEST_F(DialogManager, EndDialogHidesAModelessDialog) {
  EXPECT_TRUE(EndDialog(dialog, 5));
  EXPECT_FALSE(IsWindowVisible(dialog));
  // Ending a modeless dialog leaves the window in place; destroying it is left to its owner, here
  // TearDown.
  EXPECT_TRUE(IsWindow(dialog));
}

// A window class of one's own that leaves its messages to DefDlgProcW
// gets the dialog manager's focus handling.
TEST_F(DialogManager, DefDlgProcServesWindowClassesOfOnesOwn) {
  // A static initialiser registers the class once per process; a repeated run of the test would
  // otherwise fail on the duplicate name.
  static const bool registered = [] {
    WNDCLASSW info{};
    info.lpfnWndProc = DefDlgProcW;
    // The dialog manager's DWLP_ slots live in the window's extra bytes, so a class that uses
    // DefDlgProcW has to reserve them.
    info.cbWndExtra = DLGWINDOWEXTRA;
    info.lpszClassName = u"TestHost";
    return RegisterClassW(&info) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND host = CreateWindowExW(0, u"TestHost", u"", WS_POPUP | WS_VISIBLE, 0, 24, 240, 200, nullptr, nullptr, nullptr,
                              nullptr);
  HWND first = CreateWindowExW(0, u"TestField", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, host,
                               reinterpret_cast<HMENU>(std::intptr_t{1}), nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"TestField", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 10, host,
                                reinterpret_cast<HMENU>(std::intptr_t{2}), nullptr, nullptr);
  SendMessageW(host, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  EXPECT_EQ(GetFocus(), first);
  SendMessageW(host, WM_NEXTDLGCTL, 0, FALSE);
  // Children made without a template stack newest first, so the tab order runs back to front.
  EXPECT_EQ(GetFocus(), GetNextDlgTabItem(host, first, FALSE));
  // The search returns its starting control when there is no other, so the check above could pass
  // without any move; this one rules that out.
  EXPECT_NE(GetFocus(), first);
  EXPECT_EQ(GetNextDlgTabItem(host, second, FALSE), first);
  // Destroying the host destroys its two children with it.
  DestroyWindow(host);
}

}  // namespace
