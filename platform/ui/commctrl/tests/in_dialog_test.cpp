// The common controls inside a dialog made from a template, as the
// favourites dialogs use them: a rate edit stepped by its up-down through
// the dialog manager's keys, a full-row report list chosen with keys, and
// lists (a list box, a report list) that Up and Down leave at their ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "testing/case_names.h"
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

// A list between two fields: Up and Down go from entry to entry, and from
// the first or last entry, or out of an empty list, on to the field before
// or after it.
constexpr int kFieldAbove = 31;
constexpr int kFieldBelow = 34;
constexpr int kListBox = 32;
constexpr int kReportList = 33;

constexpr char kListsTemplate[] =
    "caption \"Lists\"\n"
    "size 240 200\n"
    "control EDIT \"\" 31 8 8 100 20 WS_BORDER | WS_TABSTOP\n"
    "control LISTBOX \"\" 32 8 32 100 60 WS_TABSTOP | LBS_NOTIFY\n"
    "control SysListView32 \"\" 33 8 96 200 60 WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL\n"
    "control EDIT \"\" 34 8 160 100 20 WS_BORDER | WS_TABSTOP\n";

INT_PTR ListsDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

struct ListEndCase {
  const char* name;
  int list;
  int entries;
  int chosen;  // -1: none
  UINT key;
  int focus;   // the control with the focus after the key
  int entry;   // chosen in the list after the key
};

void PrintTo(const ListEndCase& c, std::ostream* out) { *out << c.name; }

int Chosen(HWND list) {
  if (GetDlgCtrlID(list) == kListBox) return int(SendMessageW(list, LB_GETCURSEL, 0, 0));
  return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void Fill(HWND list, int entries, int chosen) {
  for (int i = 0; i < entries; ++i) {
    std::u16string text = u"entry" + std::u16string(1, char16_t(u'0' + i));
    if (GetDlgCtrlID(list) == kListBox) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      continue;
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  if (chosen < 0) return;
  if (GetDlgCtrlID(list) == kListBox) {
    SendMessageW(list, LB_SETCURSEL, WPARAM(chosen), 0);
    return;
  }
  LVITEMW state{};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, WPARAM(chosen), reinterpret_cast<LPARAM>(&state));
}

class ListEnds : public testing::TestWithParam<ListEndCase> {};

TEST_P(ListEnds, UpAndDownLeaveTheListOnlyAtItsEnds) {
  const ListEndCase& c = GetParam();
  HWND dialog =
      CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(kListsTemplate), nullptr, ListsDialog, 0);
  ASSERT_NE(dialog, nullptr);
  // The other list out of the way: only the one of the case lies between the fields.
  ShowWindow(GetDlgItem(dialog, c.list == kListBox ? kReportList : kListBox), SW_HIDE);
  HWND list = GetDlgItem(dialog, c.list);
  Fill(list, c.entries, c.chosen);
  SetFocus(list);
  MSG msg{list, WM_KEYDOWN, c.key, 1, 0, {0, 0}};
  if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
  EXPECT_EQ(Chosen(list), c.entry);
  DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListEnds,
    testing::Values(ListEndCase{"box_empty_down", kListBox, 0, -1, VK_DOWN, kFieldBelow, -1},
                    ListEndCase{"box_empty_up", kListBox, 0, -1, VK_UP, kFieldAbove, -1},
                    ListEndCase{"box_none_chosen_down", kListBox, 3, -1, VK_DOWN, kListBox, 0},
                    ListEndCase{"box_middle_down", kListBox, 3, 1, VK_DOWN, kListBox, 2},
                    ListEndCase{"box_middle_up", kListBox, 3, 1, VK_UP, kListBox, 0},
                    ListEndCase{"box_last_down", kListBox, 3, 2, VK_DOWN, kFieldBelow, 2},
                    ListEndCase{"box_first_up", kListBox, 3, 0, VK_UP, kFieldAbove, 0},
                    ListEndCase{"report_empty_down", kReportList, 0, -1, VK_DOWN, kFieldBelow, -1},
                    ListEndCase{"report_empty_up", kReportList, 0, -1, VK_UP, kFieldAbove, -1},
                    ListEndCase{"report_none_chosen_down", kReportList, 3, -1, VK_DOWN, kReportList, 0},
                    ListEndCase{"report_middle_down", kReportList, 3, 1, VK_DOWN, kReportList, 2},
                    ListEndCase{"report_middle_up", kReportList, 3, 1, VK_UP, kReportList, 0},
                    ListEndCase{"report_last_down", kReportList, 3, 2, VK_DOWN, kFieldBelow, 2},
                    ListEndCase{"report_first_up", kReportList, 3, 0, VK_UP, kFieldAbove, 0}),
    [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
