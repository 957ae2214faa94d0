// A dialog from the program's resources with the real EDIT, STATIC and
// BUTTON controls: the authentication dialog answered by scripted typing
// and keys, on both screen orientations; pictures from the resources in
// a template's statics.
#include "platform/ui/controls/static_control.h"
#include "platform/ui/dialogs/tests/dialog_test_support.h"
#include "testing/case_names.h"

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
        AuthCase{false, {"text ann", "key BACK"}, IDCANCEL, u"ann", u""}),
    [](const auto& info) {
      return CaseName(info.index, info.param.landscape ? "landscape" : "portrait", info.param.script);
    });

// The test pictures: bitmap 64001 (3x2) and icon 64003 (4x4), named by
// their statics' texts.
TEST(ResourcePictures, TemplateStaticsShowThePicturesTheyName) {
  const std::string text = R"(style WS_POPUP
size 200 100
control STATIC "#64001" 20 4 4 0 0 SS_BITMAP
control STATIC "#64003" 21 40 4 0 0 SS_ICON | SS_REALSIZEIMAGE
control STATIC "#64003" 22 80 4 0 0 SS_ICON
)";
  HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(text), nullptr,
                                           [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
                                             return message == WM_INITDIALOG;
                                           },
                                           0);
  ASSERT_NE(dialog, nullptr);
  const LONG iconSide = GetSystemMetrics(SM_CXICON);
  const SIZE expected[] = {{3, 2}, {4, 4}, {iconSide, iconSide}};
  for (int i = 0; i < 3; ++i) {
    HWND item = GetDlgItem(dialog, 20 + i);
    ASSERT_NE(item, nullptr);
    RECT r;
    GetClientRect(item, &r);
    EXPECT_EQ(r.right, expected[i].cx) << 20 + i;
    EXPECT_EQ(r.bottom, expected[i].cy) << 20 + i;
  }
  EXPECT_NE(SendDlgItemMessageW(dialog, 20, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_NE(SendDlgItemMessageW(dialog, 21, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  DestroyWindow(dialog);
}

}  // namespace
