// The BUTTON class: clicks from keys and the pointer, check boxes, radio
// groups, owner drawing, dialog codes and its picture.
#include <gtest/gtest.h>

#include "platform/ui/controls/tests/control_test.h"

using namespace controls_test;

namespace {

constexpr int kId = 7;

enum class Input { Action, Space, SpaceDownOnly, Tap, TapDraggedOut, ClickMessage };

void Apply(HWND b, Input input) {
  switch (input) {
    case Input::Action: Key(b, VK_RETURN); break;
    case Input::Space: Key(b, VK_SPACE); break;
    case Input::SpaceDownOnly: SendMessageW(b, WM_KEYDOWN, VK_SPACE, 1); break;
    case Input::Tap: Tap(b, 5, 5); break;
    case Input::TapDraggedOut:
      SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
      SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
      break;
    case Input::ClickMessage: SendMessageW(b, BM_CLICK, 0, 0); break;
  }
}

struct ClickCase {
  const char* name;
  DWORD style;
  std::vector<Input> inputs;
  int clicks;          // BN_CLICKED notices
  LRESULT check;       // BM_GETCHECK afterwards
  bool pushedAfter;    // BST_PUSHED in BM_GETSTATE afterwards
};

class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClicks, NotifyAndCheckAsTheKindSays) {
  const ClickCase& c = GetParam();
  Parent parent;
  HWND b = parent.Create(u"BUTTON", u"Go", c.style, {10, 10, 90, 30}, kId);
  ASSERT_TRUE(b);
  SetFocus(b);
  parent.Take();
  for (Input i : c.inputs) Apply(b, i);
  const auto notices = parent.Take();
  EXPECT_EQ(int(std::count(notices.begin(), notices.end(), Notice{kId, BN_CLICKED})), c.clicks);
  EXPECT_EQ(notices.size(), std::size_t(c.clicks));
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.check);
  EXPECT_EQ((SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, c.pushedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClicks,
    ::testing::Values(
        ClickCase{"PushByAction", BS_PUSHBUTTON, {Input::Action}, 1, BST_UNCHECKED, false},
        ClickCase{"PushBySpace", BS_PUSHBUTTON, {Input::Space}, 1, BST_UNCHECKED, false},
        ClickCase{"SpaceHeldOnlyPushes", BS_DEFPUSHBUTTON, {Input::SpaceDownOnly}, 0, BST_UNCHECKED, true},
        ClickCase{"PushByTap", BS_PUSHBUTTON, {Input::Tap}, 1, BST_UNCHECKED, false},
        ClickCase{"TapDraggedOffIsNoClick", BS_PUSHBUTTON, {Input::TapDraggedOut}, 0, BST_UNCHECKED, false},
        ClickCase{"PushByMessage", BS_PUSHBUTTON, {Input::ClickMessage}, 1, BST_UNCHECKED, false},
        ClickCase{"AutoCheckToggles", BS_AUTOCHECKBOX, {Input::Space}, 1, BST_CHECKED, false},
        ClickCase{"AutoCheckTwiceClears", BS_AUTOCHECKBOX, {Input::Action, Input::Tap}, 2, BST_UNCHECKED, false},
        ClickCase{"PlainCheckLeftToParent", BS_CHECKBOX, {Input::Action}, 1, BST_UNCHECKED, false},
        ClickCase{"Auto3StateCycles", BS_AUTO3STATE, {Input::Space, Input::Space}, 2, BST_INDETERMINATE, false},
        ClickCase{"Auto3StateWraps", BS_AUTO3STATE, {Input::Tap, Input::Tap, Input::Tap}, 3, BST_UNCHECKED, false},
        ClickCase{"AutoRadioStaysOn", BS_AUTORADIOBUTTON, {Input::Action, Input::Action}, 2, BST_CHECKED, false},
        ClickCase{"OwnerDrawnKeepsNoCheck", BS_OWNERDRAW, {Input::Action, Input::ClickMessage}, 2, BST_UNCHECKED,
                  false},
        ClickCase{"GroupBoxIgnoresInput", BS_GROUPBOX, {Input::Action, Input::Tap, Input::ClickMessage}, 0,
                  BST_UNCHECKED, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Button, DisabledButtonIgnoresClickMessage) {
  Parent parent;
  HWND b = parent.Create(u"BUTTON", u"Go", BS_AUTOCHECKBOX | WS_DISABLED, {0, 0, 80, 20}, kId);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(parent.Take().empty());
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST(Button, LosingFocusWhilePressedCancelsTheClick) {
  Parent parent;
  HWND b = parent.Create(u"BUTTON", u"Go", BS_PUSHBUTTON, {0, 0, 80, 20}, 1);
  HWND other = parent.Create(u"BUTTON", u"Other", BS_PUSHBUTTON, {0, 30, 80, 50}, 2);
  SetFocus(b);
  SendMessageW(b, WM_KEYDOWN, VK_SPACE, 1);
  SetFocus(other);
  SendMessageW(b, WM_KEYUP, VK_SPACE, 1);
  EXPECT_TRUE(parent.Take().empty());
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), 0);
}

TEST(Button, AutoRadioClearsOnlyItsOwnGroup) {
  Parent parent;
  std::vector<HWND> radios;
  // Two groups: 1-3 and 4-5; a push button between them belongs to group two.
  const DWORD styles[] = {BS_AUTORADIOBUTTON | WS_GROUP, BS_AUTORADIOBUTTON, BS_AUTORADIOBUTTON,
                          BS_AUTORADIOBUTTON | WS_GROUP, BS_AUTORADIOBUTTON};
  for (int i = 0; i < 5; ++i) radios.push_back(parent.Create(u"BUTTON", u"r", styles[i], {0, i * 20, 80, i * 20 + 18}, 10 + i));
  auto checks = [&] {
    std::string s;
    for (HWND r : radios) s += SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
    return s;
  };
  SendMessageW(radios[0], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(radios[4], BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(checks(), "10001");
  SendMessageW(radios[1], BM_CLICK, 0, 0);
  EXPECT_EQ(checks(), "01001");
  Tap(radios[2], 3, 3);
  EXPECT_EQ(checks(), "00101");
  Key(radios[3], VK_SPACE);
  EXPECT_EQ(checks(), "00110");
  EXPECT_EQ(parent.Take(), (std::vector<Notice>{{11, BN_CLICKED}, {12, BN_CLICKED}, {13, BN_CLICKED}}));
}

TEST(Button, SetCheckIsKeptOnlyByCheckKinds) {
  struct Case {
    DWORD style;
    WPARAM set;
    LRESULT got;
  };
  for (const Case& c : {Case{BS_AUTOCHECKBOX, BST_CHECKED, BST_CHECKED},
                        Case{BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED},  // two-state kinds have no third
                        Case{BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
                        Case{BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},
                        Case{BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},
                        Case{BS_OWNERDRAW, BST_CHECKED, BST_UNCHECKED}}) {
    Parent parent;
    HWND b = parent.Create(u"BUTTON", u"", c.style, {0, 0, 40, 20}, 1);
    SendMessageW(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.got) << "style " << c.style;
    EXPECT_TRUE(parent.Take().empty());  // setting a check never notifies
  }
}

TEST(Button, DialogCodesTellTheKind) {
  struct Case {
    DWORD style;
    LRESULT code;
  };
  for (const Case& c : {Case{BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
                        Case{BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
                        Case{BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
                        Case{BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, Case{BS_AUTOCHECKBOX, DLGC_BUTTON},
                        Case{BS_OWNERDRAW, DLGC_BUTTON}, Case{BS_GROUPBOX, DLGC_STATIC}}) {
    Parent parent;
    HWND b = parent.Create(u"BUTTON", u"", c.style, {0, 0, 40, 20}, 1);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
  }
  // A dialog manager moves the default between push buttons with BM_SETSTYLE.
  Parent parent;
  HWND b = parent.Create(u"BUTTON", u"", BS_PUSHBUTTON | WS_TABSTOP, {0, 0, 40, 20}, 1);
  SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(DWORD(GetWindowLongW(b, GWL_STYLE)) & (WS_TABSTOP | BS_TYPEMASK), WS_TABSTOP | BS_DEFPUSHBUTTON);
}

TEST(Button, OwnerDrawnButtonAsksItsParentToPaintWithItsState) {
  Parent parent;
  HWND b = parent.Create(u"BUTTON", u"", BS_PUSHBUTTON, {4, 4, 20, 20}, 33);
  SendMessageW(b, BM_SETSTYLE, BS_OWNERDRAW, TRUE);  // as an image button makes itself owner-drawn
  ui_test::Drain();
  ASSERT_FALSE(parent.drawn.empty());
  DRAWITEMSTRUCT first = parent.drawn.back();
  EXPECT_EQ(first.CtlType, ODT_BUTTON);
  EXPECT_EQ(first.CtlID, 33u);
  EXPECT_EQ(first.hwndItem, b);
  EXPECT_EQ(first.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(first.itemState, 0u);
  EXPECT_EQ(first.rcItem.right, 16);
  EXPECT_EQ(first.rcItem.bottom, 16);
  SetFocus(b);
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  ui_test::Drain();
  EXPECT_EQ(parent.drawn.back().itemState, ODS_SELECTED | ODS_FOCUS);
  SendMessageW(b, BM_SETSTATE, FALSE, 0);
  EnableWindow(b, FALSE);
  ui_test::Drain();
  EXPECT_EQ(parent.drawn.back().itemState, UINT(ODS_DISABLED));
}

TEST(Button, KeepsTheFontItWasGiven) {
  Parent parent;
  TestFont font(10);
  HWND b = parent.Create(u"BUTTON", u"x", BS_PUSHBUTTON, {0, 0, 40, 20}, 1);
  EXPECT_EQ(SendMessageW(b, WM_GETFONT, 0, 0), 0);
  SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), TRUE);
  EXPECT_EQ(SendMessageW(b, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.font));
}

TEST(Button, PictureOfPlainFocusedAndPushedDefaultButton) {
  Parent parent;
  TestFont font(6);  // each letter a 2x4 block in a 3-pixel cell
  HWND plain = parent.Create(u"BUTTON", u"Ok", BS_PUSHBUTTON, {0, 0, 12, 9}, 1);
  HWND def = parent.Create(u"BUTTON", u"Ok", BS_DEFPUSHBUTTON, {0, 20, 14, 31}, 2);
  for (HWND b : {plain, def}) SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
  EXPECT_EQ(Joined(Picture(plain)),
            "############\n"
            "#..........#\n"
            "#..##.##...#\n"
            "#..##.##...#\n"
            "#..##.##...#\n"
            "#..##.##...#\n"
            "#..........#\n"
            "#..........#\n"
            "############\n");
  SetFocus(plain);  // focus: a dotted rectangle inside the frame
  EXPECT_EQ(Joined(Picture(plain)),
            "############\n"
            "#..........#\n"
            "#.##...##..#\n"
            "#..##.##.#.#\n"
            "#.###.##...#\n"
            "#..##.##.#.#\n"
            "#.#.#.#.#..#\n"
            "#..........#\n"
            "############\n");
  SendMessageW(def, BM_SETSTATE, TRUE, 0);  // pushed: the highlight bar, label moved down and right
  EXPECT_EQ(Joined(Picture(def)),
            "##############\n"
            "##############\n"
            "##HHHHHHHHHH##\n"
            "##HHHHHHHHHH##\n"
            "##HHH..H..HH##\n"
            "##HHH..H..HH##\n"
            "##HHH..H..HH##\n"
            "##HHH..H..HH##\n"
            "##HHHHHHHHHH##\n"
            "##############\n"
            "##############\n");
}

}  // namespace

namespace {

TEST(Button, PictureOfAFocusedCheckBox) {
  Parent parent;
  TestFont font(4);
  HWND b = parent.Create(u"BUTTON", u"ab", BS_AUTOCHECKBOX, {0, 0, 24, 13}, 1);
  SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
  SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
  SetFocus(b);
  // The label beside the box (drawn by the frame-control painter, left
  // out here) inside a dotted focus frame.
  std::vector<std::string> label;
  for (const auto& row : Picture(b)) label.push_back(row.substr(12));
  EXPECT_EQ(Joined(label),
            "............\n"
            "............\n"
            "............\n"
            ".....#.#.#..\n"
            "....#.......\n"
            ".....#.#.#..\n"
            "....##.#....\n"
            ".........#..\n"
            "....#.#.#...\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
}

}  // namespace
