// A parent may destroy a control while handling its notice (a dialog that
// ends on a click): the control must not touch itself afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

struct DestroyCase {
  const char* name;
  const char16_t* cls;
  DWORD style;
  WORD fatalCode;  // the notice on which the parent destroys the control
  std::function<void(HWND)> act;
};

class DestroyedByParent : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyedByParent, WhileNotifying) {
  const DestroyCase& c = GetParam();
  HWND control = nullptr;
  bool destroyed = false;
  ui_test::TestWindow parent([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND && reinterpret_cast<HWND>(lp) == control && HIWORD(wp) == c.fatalCode && !destroyed) {
      destroyed = true;
      DestroyWindow(control);
      return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  control = CreateWindowExW(0, c.cls, u"x", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 80, 60, parent.hwnd,
                            reinterpret_cast<HMENU>(std::intptr_t{3}), nullptr, nullptr);
  ASSERT_TRUE(control);
  for (const char16_t* row : {u"a", u"b", u"c"}) {
    SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  }
  SetFocus(control);
  c.act(control);
  ui_test::Drain();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(control));
}

void Space(HWND w) { Key(w, VK_SPACE); }
void Action(HWND w) { Key(w, VK_RETURN); }
void Down(HWND w) { Key(w, VK_DOWN); }
void Right(HWND w) { Key(w, VK_RIGHT); }
void TapCorner(HWND w) { Tap(w, 3, 3); }
void DoubleTap(HWND w) {
  SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}
void OpenAndTapRow(HWND combo) {
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT r{};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
  HWND list = WindowFromPoint(POINT{r.left + 3, r.bottom - 3});
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, WORD(r.bottom - r.top - 3)));
  if (IsWindow(list)) SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(3, WORD(r.bottom - r.top - 3)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DestroyedByParent,
    ::testing::Values(DestroyCase{"ButtonBySpace", u"BUTTON", BS_AUTOCHECKBOX, BN_CLICKED, Space},
                      DestroyCase{"ButtonByAction", u"BUTTON", BS_PUSHBUTTON, BN_CLICKED, Action},
                      DestroyCase{"ButtonByTap", u"BUTTON", BS_AUTORADIOBUTTON, BN_CLICKED, TapCorner},
                      DestroyCase{"ListByKey", u"LISTBOX", LBS_NOTIFY, LBN_SELCHANGE, Down},
                      DestroyCase{"ListByTap", u"LISTBOX", LBS_NOTIFY, LBN_SELCHANGE, TapCorner},
                      DestroyCase{"ListByDoubleTap", u"LISTBOX", LBS_NOTIFY, LBN_DBLCLK, DoubleTap},
                      DestroyCase{"ComboOnConfirm", u"COMBOBOX", CBS_DROPDOWNLIST, CBN_SELENDOK, Right},
                      DestroyCase{"ComboOnDropDown", u"COMBOBOX", CBS_DROPDOWNLIST, CBN_DROPDOWN, Action},
                      DestroyCase{"ComboOnRowTapped", u"COMBOBOX", CBS_DROPDOWNLIST, CBN_SELCHANGE, OpenAndTapRow},
                      DestroyCase{"ComboOnClose", u"COMBOBOX", CBS_DROPDOWNLIST, CBN_CLOSEUP, OpenAndTapRow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
