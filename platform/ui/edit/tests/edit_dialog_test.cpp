// Edits among other fields under the dialog manager: which keys stay in
// the edit and which move between fields.
#include <gtest/gtest.h>

#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/tests/edit_test.h"

using namespace edit_test;

namespace {

// Posts a key as the screen does and runs it through the dialog manager.
void DialogKey(HWND dialog, UINT key) {
  PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

TEST(EditInDialog, UpDownLeaveAFieldButEnterAndArrowsStayInALineEdit) {
  Parent parent;
  HWND field = parent.Create(WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 200, 20, u"one");
  HWND area = parent.Create(WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 200, 60, u"top");
  MoveWindow(area, 10, 40, 200, 60, TRUE);
  SetFocus(field);
  DialogKey(parent.window(), VK_DOWN);
  ASSERT_EQ(GetFocus(), area);
  SendMessageW(area, EM_SETSEL, 3, 3);
  DialogKey(parent.window(), VK_RETURN);
  DialogKey(parent.window(), '2');
  EXPECT_EQ(Text(area), u"top\r\n2");
  DialogKey(parent.window(), VK_UP);  // the caret goes up a line; the focus stays
  EXPECT_EQ(GetFocus(), area);
  EXPECT_EQ(SendMessageW(area, EM_LINEFROMCHAR, WPARAM(-1), 0), 0);
  SetFocus(field);
  DialogKey(parent.window(), VK_LEFT);  // arrows along the line stay in the field
  EXPECT_EQ(GetFocus(), field);
}

TEST(EditDialogCode, CharactersAskToo) {
  Parent parent;
  HWND single = parent.Create(ES_AUTOHSCROLL, 200, 20);
  HWND area = parent.Create(ES_MULTILINE | ES_WANTRETURN, 200, 60);
  auto code = [](HWND edit, UINT message, WPARAM key) {
    MSG msg{edit, message, key, 1, 0, {}};
    return SendMessageW(edit, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
  };
  EXPECT_TRUE(code(area, WM_CHAR, u'\r') & DLGC_WANTALLKEYS);
  EXPECT_FALSE(code(single, WM_CHAR, u'\r') & DLGC_WANTALLKEYS);
  EXPECT_TRUE(code(single, WM_CHAR, u'&') & DLGC_WANTARROWS);  // '&' is not Up
}

}  // namespace
