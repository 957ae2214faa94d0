// A dialog from the program's resources with the real EDIT, STATIC and
// BUTTON controls: the authentication dialog answered by scripted typing
// and keys, on both screen orientations.
#include "platform/ui/dialogs/tests/dialog_test_support.h"

using namespace dialog_test;

namespace {

constexpr UINT kAuthDialog = 10115;
constexpr int kUserField = 13069;
constexpr int kPasswordField = 13068;

std::u16string g_user, g_password;

INT_PTR AuthProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;
  WCHAR text[120];
  GetDlgItemTextW(dialog, kUserField, text, 120);
  g_user = text;
  GetDlgItemTextW(dialog, kPasswordField, text, 120);
  g_password = text;
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

struct AuthCase {
  bool landscape;
  std::vector<std::string> script;
  INT_PTR result;
  std::u16string user, password;
};

class ResourceDialog : public testing::TestWithParam<AuthCase> {};

TEST_P(ResourceDialog, AnswersTheScriptedUser) {
  g_user = g_password = u"unset";
  ScriptedScreen screen(GetParam().script, GetParam().landscape);
  SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndDialog(GetActiveWindow(), -99);
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kAuthDialog), nullptr, AuthProc, 0), GetParam().result);
  EXPECT_EQ(g_user, GetParam().user);
  EXPECT_EQ(g_password, GetParam().password);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResourceDialog,
    testing::Values(
        // Enter in the password field presses the default OK button.
        AuthCase{false, {"text bob", "key DOWN", "text pw", "key ACTION"}, IDOK, u"bob", u"pw"},
        AuthCase{true, {"text bob", "key DOWN", "text pw", "key ACTION"}, IDOK, u"bob", u"pw"},
        // Down past the fields reaches OK, then Cancel; Enter presses the focused button.
        AuthCase{false, {"text x", "key DOWN", "key DOWN", "key DOWN", "key ACTION"}, IDCANCEL, u"x", u""},
        // Without a soft-key bar the soft keys are the dialog's OK and Cancel.
        AuthCase{false, {"text bob", "key SOFT1"}, IDOK, u"bob", u""},
        AuthCase{false, {"text bob", "key SOFT2"}, IDCANCEL, u"bob", u""},
        // Back cancels from inside a field.
        AuthCase{false, {"text ann", "key BACK"}, IDCANCEL, u"ann", u""}));

}  // namespace
