// Modal dialogs: answered by scripted keys, run inside a SendMessage from
// another thread, ended with any value, with the owner disabled meanwhile,
// and failing cleanly on a bad template.
#include <future>
#include <thread>

#include "platform/screen/screen.h"
#include "platform/sys/threads.h"
#include "platform/ui/dialogs/tests/dialog_test_support.h"
#include "platform/ui/controls/combobox.h"
#include "testing/case_names.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

using namespace dialog_test;

namespace {

const std::string kKeysDialog = R"(caption "Keys"
size 200 120
control "TestField" "" 101 8 8 180 20 WS_TABSTOP
control "TestField" "" 102 8 32 180 20 WS_TABSTOP
control "TestField" "label" -1 8 56 180 16
control "TestPush" "OK" 1 8 80 80 24 WS_TABSTOP | 1
control "TestPush" "Cancel" 2 100 80 80 24 WS_TABSTOP
)";

HWND g_dialog = nullptr;

// Ends a stuck dialog instead of hanging the test.
void StartWatchdog() {
  SetTimer(nullptr, 0, 4000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (g_dialog) EndDialog(g_dialog, -99);
  });
}

// Logs the first tab stop and every command, and ends on IDOK / IDCANCEL
// or any command the posted WM_APP names.
INT_PTR LoggingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_dialog = dialog;
      Log().push_back("init first " + IdOf(reinterpret_cast<HWND>(wParam)));
      return TRUE;
    case WM_COMMAND:
      Log().push_back("command " + std::to_string(LOWORD(wParam)));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_APP:
      EndDialog(dialog, INT_PTR(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}

class ModalDialog : public testing::Test {
 protected:
  void SetUp() override {
    RegisterTestControls();
    Log().clear();
    g_dialog = nullptr;
  }
  void TearDown() override { g_dialog = nullptr; }
};

struct KeyCase {
  std::vector<std::string> script;
  INT_PTR result;
  std::vector<std::string> log;
};

class ModalDialogKeys : public ModalDialog, public testing::WithParamInterface<KeyCase> {};

TEST_P(ModalDialogKeys, EndWithTheAnswerTheKeysChose) {
  ScriptedScreen screen(GetParam().script);
  StartWatchdog();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, LoggingProc, 0), GetParam().result);
  EXPECT_EQ(Log(), GetParam().log);
  EXPECT_FALSE(IsWindow(g_dialog));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModalDialogKeys,
    testing::Values(
        // Enter in a field presses the default button.
        KeyCase{{"key ACTION"}, IDOK, {"init first 101", "select 101", "command 1"}},
        // Down walks the tab stops (skipping the label); Enter presses the focused button.
        KeyCase{{"key DOWN", "key DOWN", "key DOWN", "key ENTER"},
                IDCANCEL,
                {"init first 101", "select 101", "select 102", "command 2"}},
        // Up from the first tab stop wraps to the last.
        KeyCase{{"key UP", "key ACTION"}, IDCANCEL, {"init first 101", "select 101", "command 2"}},
        KeyCase{{"key BACK"}, IDCANCEL, {"init first 101", "select 101", "command 2"}}),
    [](const auto& info) { return CaseName(info.index, info.param.script); });

// Keys typed ahead, without waiting for the program between them, each go
// to the window that has the focus once the keys before have been taken.
TEST_F(ModalDialog, KeysTypedAheadFollowTheFocusTheyMove) {
  platform::ScreenOptions options;
  options.script = {"key DOWN", "key DOWN", "key DOWN", "key ENTER"};
  std::string error;
  auto typed = platform::CreateHeadlessScreen(options, &error);
  ASSERT_TRUE(typed) << error;
  platform::AttachScreen(std::move(typed));
  StartWatchdog();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, LoggingProc, 0), IDCANCEL);
  platform::DetachScreen();
  EXPECT_EQ(Log(), (std::vector<std::string>{"init first 101", "select 101", "select 102", "command 2"}));
}

TEST_F(ModalDialog, EndDialogValuesComeBackUnchanged) {
  for (INT_PTR value : {INT_PTR(0), INT_PTR(-5), INT_PTR(7), INT_PTR(123456789)}) {
    StartWatchdog();
    // The value is handed over in a posted message, after the dialog runs.
    INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) PostMessageW(dialog, WM_APP, 0, lParam);
      return LoggingProc(dialog, message, wParam, lParam);
    };
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, proc, value), value);
  }
}

TEST_F(ModalDialog, EndDialogDuringInitialisationNeverShowsTheDialog) {
  static bool everVisible;
  everVisible = false;
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(dialog, 42);
    if (message == WM_PAINT || message == WM_ACTIVATE) everVisible = everVisible || IsWindowVisible(dialog);
    return FALSE;
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, proc, 0), 42);
  EXPECT_FALSE(everVisible);
  EXPECT_FALSE(EndDialog(nullptr, 1));
}

TEST_F(ModalDialog, QuitEndsTheDialogAndReachesTheOuterLoop) {
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) PostQuitMessage(7);
    return FALSE;
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, proc, 0), IDCANCEL);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ModalDialog, TheOwnerIsDisabledWhileTheDialogRuns) {
  ui_test::TestWindow owner([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); });
  HWND ownerField = CreateWindowExW(0, u"TestField", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20,
                                    owner.hwnd, reinterpret_cast<HMENU>(std::intptr_t{5}), nullptr, nullptr);
  SetFocus(ownerField);
  static HWND s_owner;
  static bool s_ownerEnabled;
  static HWND s_realOwner;
  s_owner = owner.hwnd;
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) PostMessageW(dialog, WM_APP, 0, 3);
    if (message == WM_APP) {
      s_ownerEnabled = IsWindowEnabled(s_owner);
      s_realOwner = GetWindow(dialog, GW_OWNER);
      EndDialog(dialog, 3);
    }
    return FALSE;
  };
  // Passing the owner's child still makes the top-level window the owner.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), ownerField, proc, 0), 3);
  EXPECT_FALSE(s_ownerEnabled);
  EXPECT_EQ(s_realOwner, owner.hwnd);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
  EXPECT_EQ(GetActiveWindow(), owner.hwnd);
  EXPECT_EQ(GetFocus(), ownerField);
}

// A dialog without an owner hands the activation and the focus back to the
// window that had them, as the handset does: the keys reach it again.
TEST_F(ModalDialog, WithoutAnOwnerTheWindowActiveBeforeTakesTheKeysAgain) {
  ui_test::TestWindow window([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); });
  HWND field = CreateWindowExW(0, u"TestField", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20, window.hwnd,
                               reinterpret_cast<HMENU>(std::intptr_t{5}), nullptr, nullptr);
  ShowWindow(window.hwnd, SW_SHOW);
  SetFocus(field);
  ScriptedScreen screen({"key ACTION", "key DOWN"});
  StartWatchdog();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, LoggingProc, 0), IDOK);
  EXPECT_EQ(GetActiveWindow(), window.hwnd);
  EXPECT_EQ(GetFocus(), field);
  EXPECT_TRUE(PumpUntil([] { return !Log().empty() && Log().back() == "key 40 at 5"; }, 5000));
  EXPECT_EQ(Log(), (std::vector<std::string>{"init first 101", "select 101", "command 1", "key 40 at 5"}));
}

// A window disabled by its modal dialog, brought forward in any way, brings
// the dialog forward with it, as the handset does: the dialog stays in front
// and active and keeps the focus. A dialog given no owner belongs to the
// window it opened over.
struct BringForwardCase {
  const char* name;
  bool ownerGiven;
  void (*bring)(HWND owner, HWND ownerField);
};

void PrintTo(const BringForwardCase& c, std::ostream* out) { *out << c.name; }

class BringingTheOwnerForward : public ModalDialog, public testing::WithParamInterface<BringForwardCase> {};

TEST_P(BringingTheOwnerForward, KeepsTheDialogInFrontWithTheFocus) {
  ui_test::TestWindow owner([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); });
  HWND ownerField = CreateWindowExW(0, u"TestField", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20,
                                    owner.hwnd, reinterpret_cast<HMENU>(std::intptr_t{5}), nullptr, nullptr);
  ShowWindow(owner.hwnd, SW_SHOW);
  SetFocus(ownerField);
  struct Seen {
    HWND owner, ownerField, dialog, active, top;
    bool focusInDialog;
    void (*bring)(HWND, HWND);
  };
  static Seen s_seen;
  s_seen = Seen{owner.hwnd, ownerField, nullptr, nullptr, nullptr, false, GetParam().bring};
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) PostMessageW(dialog, WM_APP, 0, 0);
    if (message == WM_APP) {
      s_seen.bring(s_seen.owner, s_seen.ownerField);
      s_seen.dialog = dialog;
      s_seen.active = GetActiveWindow();
      // The dialog's soft-key bar, owned by it, stays above it.
      s_seen.top = GetWindow(dialog, GW_HWNDFIRST);
      if (GetWindow(s_seen.top, GW_OWNER) == dialog) s_seen.top = dialog;
      s_seen.focusInDialog = IsChild(dialog, GetFocus());
      EndDialog(dialog, IDOK);
    }
    return message == WM_INITDIALOG;  // the first field takes the focus
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), GetParam().ownerGiven ? owner.hwnd : nullptr,
                                    proc, 0),
            IDOK);
  EXPECT_EQ(s_seen.active, s_seen.dialog);
  EXPECT_EQ(s_seen.top, s_seen.dialog);
  EXPECT_TRUE(s_seen.focusInDialog) << "the focus left the dialog";
  EXPECT_EQ(GetActiveWindow(), owner.hwnd);
  EXPECT_EQ(GetFocus(), ownerField);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BringingTheOwnerForward,
    testing::Values(
        BringForwardCase{"foreground", true, [](HWND owner, HWND) { SetForegroundWindow(owner); }},
        BringForwardCase{"foreground_with_owned", true,
                         [](HWND owner, HWND) {
                           SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(owner) | 1));
                         }},
        BringForwardCase{"activated", true, [](HWND owner, HWND) { SetActiveWindow(owner); }},
        BringForwardCase{"placed_on_top", true,
                         [](HWND owner, HWND) { SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        BringForwardCase{"its_field_focused", true, [](HWND, HWND field) { SetFocus(field); }},
        BringForwardCase{"no_owner_given_foreground", false, [](HWND owner, HWND) { SetForegroundWindow(owner); }},
        BringForwardCase{"no_owner_given_field_focused", false, [](HWND, HWND field) { SetFocus(field); }}),
    [](const auto& info) { return CaseName(info.param.name); });

const std::string kComboDialog = R"(caption "Combo"
size 200 120
control COMBOBOX "" 101 8 8 180 80 WS_TABSTOP | CBS_DROPDOWNLIST
control "TestField" "" 102 8 32 180 20 WS_TABSTOP
control "TestPush" "OK" 1 8 80 80 24 WS_TABSTOP | 1
)";

// Fills the combo box with three rows and notes, at OK, its row and where
// the focus was.
INT_PTR ComboProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* row : {u"one", u"two", u"three"})
      SendDlgItemMessageW(dialog, 101, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendDlgItemMessageW(dialog, 101, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    Log().push_back("row " + std::to_string(SendDlgItemMessageW(dialog, 101, CB_GETCURSEL, 0, 0)) + " focus " +
                    IdOf(GetFocus()));
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

struct ComboKeyCase {
  std::vector<std::string> script;
  std::string outcome;
};

class ComboInDialog : public ModalDialog, public testing::WithParamInterface<ComboKeyCase> {};

TEST_P(ComboInDialog, UpAndDownLeaveAClosedListLeftAndRightChooseAnOpenListKeepsAll) {
  ScriptedScreen screen(GetParam().script);
  StartWatchdog();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kComboDialog), nullptr, ComboProc, 0), IDOK);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().back(), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ComboInDialog,
    testing::Values(
        // Right and Left step the closed list's row; Down goes on to the field.
        ComboKeyCase{{"key RIGHT", "key RIGHT", "key LEFT", "key DOWN", "key ACTION"}, "row 1 focus 102"},
        // Up from the field comes back to the list, Down leaves it again.
        ComboKeyCase{{"key DOWN", "key UP", "key RIGHT", "key DOWN", "key ACTION"}, "row 1 focus 102"},
        // The open list keeps Down and Up; the action key takes its row.
        ComboKeyCase{{"key ACTION", "key DOWN", "key DOWN", "key UP", "key ACTION", "key DOWN", "key ACTION"},
                     "row 1 focus 102"}),
    [](const auto& info) { return CaseName(info.index, info.param.script); });

// A message box over a dialog hands the focus back to the control that had it.
TEST_F(ModalDialog, AMessageBoxOverTheDialogGivesTheFocusBack) {
  ScriptedScreen screen({"key ACTION"});
  StartWatchdog();
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) PostMessageW(dialog, WM_APP + 2, 0, 0);
    if (message != WM_APP + 2) return FALSE;
    SetFocus(GetDlgItem(dialog, 102));
    Log().push_back("answer " + std::to_string(MessageBoxW(dialog, u"Sure?", u"Check", MB_YESNO)));
    Log().push_back("focus " + IdOf(GetFocus()));
    Log().push_back(IsWindowEnabled(dialog) ? "enabled" : "disabled");
    EndDialog(dialog, 9);
    return TRUE;
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), nullptr, proc, 0), 9);
  EXPECT_EQ(Log(), (std::vector<std::string>{"select 101", "answer 6", "focus 102", "enabled"}));
}

// The sender blocks in SendMessage while the dialog runs on the window's
// thread; messages sent meanwhile from elsewhere are still answered.
TEST_F(ModalDialog, RunsInsideASendMessageFromAnotherThread) {
  static DWORD s_dialogThread;
  static std::promise<HWND>* s_shown;
  std::promise<HWND> shown;
  s_shown = &shown;
  INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM) = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      s_dialogThread = GetCurrentThreadId();
      s_shown->set_value(dialog);
    }
    return LoggingProc(dialog, message, wParam, lParam);
  };

  std::promise<std::pair<HWND, DWORD>> ready;
  std::thread ui([&] {
    ui_test::TestWindow target([&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == WM_APP) return DialogBoxIndirectParamW(nullptr, AsTemplate(kKeysDialog), window, proc, 0);
      if (message == WM_APP + 1) return 77;
      return DefWindowProcW(window, message, wParam, lParam);
    });
    ready.set_value({target.hwnd, GetCurrentThreadId()});
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  });
  const auto started = ready.get_future().get();
  const HWND target = started.first;
  const DWORD uiThread = started.second;

  LRESULT answeredMeanwhile = 0;
  std::thread helper([&] {
    auto future = shown.get_future();
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return;
    const HWND dialog = future.get();
    answeredMeanwhile = SendMessageW(target, WM_APP + 1, 0, 0);
    PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(SendMessageW(target, WM_APP, 0, 0), IDOK);
  helper.join();
  EXPECT_EQ(answeredMeanwhile, 77);
  EXPECT_EQ(s_dialogThread, uiThread);
  EXPECT_NE(s_dialogThread, GetCurrentThreadId());
  PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
  ui.join();
}

struct BadDialog {
  std::string text;
  std::string message;
};

class ModalDialogFailures : public ModalDialog, public testing::WithParamInterface<BadDialog> {};

TEST_P(ModalDialogFailures, AnswerMinusOneAndLeaveNoWindow) {
  ASSERT_EQ(LiveFields(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(GetParam().text), nullptr, LoggingProc, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "marlix: " + GetParam().message + "\n");
  EXPECT_EQ(LiveFields(), 0);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_TRUE(Log().empty());  // the procedure never ran
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModalDialogFailures,
    testing::Values(BadDialog{"size 100 100\ncontrol \"TestField\" \"\" 1 0 0 10 10 WS_TABSTOPP\n",
                              "dialog template:2: unknown style WS_TABSTOPP"},
                    BadDialog{"size 100 100\ncontrol \"TestField\" \"\" 1 0 0 10 10\n"
                              "control \"NoSuchClass\" \"\" 5 0 0 10 10\n",
                              "dialog template: control 2 (class NoSuchClass, id 5) could not be created"}),
    [](const auto& info) { return CaseName(info.param.message); });

TEST_F(ModalDialog, AMissingResourceFails) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(65001), nullptr, LoggingProc, 0), -1);
  EXPECT_EQ(GetLastError(), 1814u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "marlix: DIALOG/65001.dlg: no such dialog resource\n");
}

}  // namespace
