// What each control tells its parent when it gains and loses the focus.
#include <gtest/gtest.h>

#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/static_control.h"
#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

struct FocusCase {
  const char* name;
  const char16_t* cls;
  DWORD style;
  std::vector<WORD> gained;
  std::vector<WORD> lost;
};

class FocusNotices : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusNotices, AreSentAsTheClassSays) {
  const FocusCase& c = GetParam();
  Parent parent;
  HWND control = parent.Create(c.cls, u"x", c.style, {0, 0, 60, 40}, 4);
  HWND other = parent.Create(u"STATIC", u"", SS_LEFT, {0, 50, 10, 60}, 5);
  auto codes = [&] {
    std::vector<WORD> out;
    for (const Notice& n : parent.Take()) out.push_back(n.code);
    return out;
  };
  parent.Take();
  SetFocus(control);
  EXPECT_EQ(codes(), c.gained);
  SetFocus(other);
  EXPECT_EQ(codes(), c.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusNotices,
    ::testing::Values(FocusCase{"PlainButtonIsQuiet", u"BUTTON", BS_PUSHBUTTON, {}, {}},
                      FocusCase{"NotifyingButton", u"BUTTON", BS_PUSHBUTTON | BS_NOTIFY, {BN_SETFOCUS}, {BN_KILLFOCUS}},
                      FocusCase{"ListBoxAlways", u"LISTBOX", 0, {LBN_SETFOCUS}, {LBN_KILLFOCUS}},
                      FocusCase{"ComboBoxAlways", u"COMBOBOX", CBS_DROPDOWNLIST, {CBN_SETFOCUS}, {CBN_KILLFOCUS}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
