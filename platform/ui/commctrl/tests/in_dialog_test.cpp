// The common controls inside a dialog made from a template, as the
// favourites dialogs use them: a rate edit stepped by its up-down through
// the dialog manager's keys, and a full-row report list chosen with keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/dialogs/dialogs.h"
#include "testing/test_window.h"

using namespace ui_test;

namespace {

constexpr int kRateEdit = 13066;
constexpr int kRateSpin = 13067;
constexpr int kList = 13063;

constexpr char kTemplate[] =
    "caption \"Favorite\"\n"
    "size 240 200\n"
    "control EDIT \"\" 13066 8 8 100 20 WS_BORDER | WS_TABSTOP | ES_NUMBER\n"
    "control msctls_updown32 \"\" 13067 0 0 0 0 UDS_ARROWKEYS | UDS_ALIGNRIGHT\n"
    "control SysListView32 \"\" 13063 0 40 240 150 WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS\n";

int ReadRate(HWND dialog) {
  BOOL ok = FALSE;
  UINT value = GetDlgItemInt(dialog, kRateEdit, &ok, FALSE);
  return ok ? int(value) : -1;
}

// The edit dialog's up-down handling: new rate = rate - delta, kept within
// 0..10 and written back by the dialog; the control's own change is let through.
INT_PTR CALLBACK_RateDialog(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SendDlgItemMessageW(dialog, kRateSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kRateEdit)), 0);
    SetDlgItemInt(dialog, kRateEdit, 7, FALSE);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
    if (change->hdr.code != UDN_DELTAPOS || change->hdr.idFrom != UINT_PTR(kRateSpin)) return FALSE;
    int rate = ReadRate(dialog);
    if (rate < 0) {
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);  // no number: refuse the change
      return TRUE;
    }
    SetDlgItemInt(dialog, kRateEdit, UINT(std::clamp(rate - change->iDelta, 0, 10)), FALSE);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    return TRUE;
  }
  return FALSE;
}

struct DialogFixture : testing::Test {
  HWND dialog = nullptr;
  void SetUp() override {
    dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(kTemplate), nullptr,
                                        CALLBACK_RateDialog, 0);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  // A key as the message loop delivers it: offered to the dialog manager first.
  void Key(HWND target, UINT key) {
    MSG msg{target, WM_KEYDOWN, key, 1, 0, {0, 0}};
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
};

TEST_F(DialogFixture, RateEditSteppedByItsUpDown) {
  HWND edit = GetDlgItem(dialog, kRateEdit);
  SetFocus(edit);
  ASSERT_EQ(ReadRate(dialog), 7);
  Key(edit, VK_UP);  // the default range runs 100..0, so Up offers -1 and the rate grows
  EXPECT_EQ(ReadRate(dialog), 8);
  for (int i = 0; i < 5; ++i) Key(edit, VK_UP);
  EXPECT_EQ(ReadRate(dialog), 10);
  Key(edit, VK_DOWN);
  EXPECT_EQ(ReadRate(dialog), 9);
  EXPECT_EQ(GetFocus(), edit);  // the arrows stepped the rate instead of moving the focus
  SetDlgItemTextW(dialog, kRateEdit, u"");
  Key(edit, VK_UP);
  EXPECT_EQ(ReadRate(dialog), -1);
  // The up-down sits at the edit's right edge.
  RECT editRect{}, spinRect{};
  GetWindowRect(edit, &editRect);
  GetWindowRect(GetDlgItem(dialog, kRateSpin), &spinRect);
  EXPECT_EQ(spinRect.left, editRect.right);
  EXPECT_EQ(spinRect.top, editRect.top);
}

TEST_F(DialogFixture, TapOnTheUpDownStepsAndFocusesTheEdit) {
  HWND edit = GetDlgItem(dialog, kRateEdit);
  HWND spin = GetDlgItem(dialog, kRateSpin);
  SetFocus(GetDlgItem(dialog, kList));
  RECT client{};
  GetClientRect(spin, &client);
  SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));  // the upper arrow
  SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(ReadRate(dialog), 8);
  EXPECT_EQ(GetFocus(), edit);
  int bottom = int(client.bottom) - 2;
  SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, WORD(bottom)));
  SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, WORD(bottom)));
  EXPECT_EQ(ReadRate(dialog), 7);
}

TEST_F(DialogFixture, ReportListChosenWithKeys) {
  HWND list = GetDlgItem(dialog, kList);
  ASSERT_NE(list, nullptr);
  const char16_t* headers[] = {u"Name", u"Address", u"Rate"};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 80, const_cast<LPWSTR>(headers[i]), 0, 0, 0, 0};
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
  }
  for (const char16_t* name : {u"Mail", u"News", u"Wiki"}) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = 99;
    item.pszText = const_cast<LPWSTR>(name);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SetFocus(list);
  Key(list, VK_DOWN);
  Key(list, VK_DOWN);
  EXPECT_EQ(GetFocus(), list);  // the list keeps the arrows
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 1);
  WCHAR text[16] = {};
  LVITEMW read{};
  read.pszText = text;
  read.cchTextMax = 16;
  SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(std::u16string(text), u"News");
}

}  // namespace
