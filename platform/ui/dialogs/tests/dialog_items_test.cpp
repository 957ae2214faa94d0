// Control helpers by id (text, integers, check states) and the layout of
// templates on portrait and landscape screens.
#include <climits>

#include "platform/ui/dialogs/tests/dialog_test_support.h"
#include "testing/case_names.h"

using namespace dialog_test;

namespace {

// After class and text each control line gives id, x, y, width and height; control 41 adds a
// second rectangle for landscape screens. WS_GROUP on 31 opens the group of 31 to 33. The layout
// tests expect rectangles worked out from these numbers, so both change together.
const std::string kItemsDialog = R"(style WS_POPUP | WS_VISIBLE
size 200 100
control "TestField" "" 21 8 26 208 20 WS_TABSTOP
control "TestPush" "" 31 0 0 10 10 WS_GROUP
control "TestPush" "" 32 0 0 10 10
control "TestPush" "" 33 0 0 10 10
control "TestField" "" 41 5 6 7 8 landscape 50 60 70 80
)";

// Answers WM_INITDIALOG with nonzero, which leaves the first focus to the dialog manager, and
// everything else with zero, which leaves it to the default handling.
INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class DialogItems : public testing::Test {
 protected:
  void SetUp() override {
    // The template names these window classes, so they have to exist before the dialog is created.
    RegisterTestControls();
    dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(kItemsDialog), nullptr, Quiet, 0);
    ASSERT_TRUE(dialog);
  }
  void TearDown() override { DestroyWindow(dialog); }
  HWND dialog = nullptr;
};

// The value is unsigned even for signed reads, so -17 is listed as UINT(-17), which is 4294967279.
// A failed read gives 0, and only the translated flag tells it from a real zero.
struct IntCase {
  const char16_t* text;
  BOOL isSigned;
  BOOL translated;
  UINT value;
};

class DialogItemInts : public DialogItems, public testing::WithParamInterface<IntCase> {};

TEST_P(DialogItemInts, ReadWholeNumbersInRangeOnly) {
  ASSERT_TRUE(SetDlgItemTextW(dialog, 21, GetParam().text));
  // 2 is neither TRUE nor FALSE, so the check below also fails if the call leaves the flag
  // untouched.
  BOOL translated = 2;
  EXPECT_EQ(GetDlgItemInt(dialog, 21, &translated, GetParam().isSigned), GetParam().value);
  EXPECT_EQ(translated, GetParam().translated);
}

// The rows sit on both sides of each limit: 4294967295 fits an unsigned read and 4294967296 does
// not, 2147483647 fits a signed one and 2147483648 does not. The twenty-digit row overflows 64
// bits too, so a wrapped total cannot pass for a number.
INSTANTIATE_TEST_SUITE_P(Table, DialogItemInts,
                         testing::Values(IntCase{u"42", FALSE, TRUE, 42}, IntCase{u" -17 ", TRUE, TRUE, UINT(-17)},
                                         IntCase{u"-17", FALSE, FALSE, 0}, IntCase{u"4294967295", FALSE, TRUE, UINT_MAX},
                                         IntCase{u"4294967296", FALSE, FALSE, 0},
                                         IntCase{u"2147483647", TRUE, TRUE, INT_MAX},
                                         IntCase{u"2147483648", TRUE, FALSE, 0},
                                         IntCase{u"-2147483648", TRUE, TRUE, UINT(INT_MIN)},
                                         IntCase{u"12a", TRUE, FALSE, 0}, IntCase{u"", TRUE, FALSE, 0},
                                         IntCase{u"-", TRUE, FALSE, 0}, IntCase{u"99999999999999999999", FALSE, FALSE, 0}),
                         [](const auto& info) {
                           return CaseName(info.index, info.param.text, info.param.isSigned ? "signed" : "unsigned");
                         });

TEST_F(DialogItems, TextAndIntegersRoundTrip) {
  ASSERT_TRUE(SetDlgItemInt(dialog, 21, UINT(-5), TRUE));
  WCHAR text[16];
  EXPECT_EQ(GetDlgItemTextW(dialog, 21, text, 16), 2u);
  EXPECT_EQ(std::u16string(text), u"-5");
  // The same 32 bits are written again, now read as unsigned: 4294967296 - 5 = 4294967291, ten
  // digits.
  ASSERT_TRUE(SetDlgItemInt(dialog, 21, UINT(-5), FALSE));
  EXPECT_EQ(GetDlgItemTextW(dialog, 21, text, 16), 10u);
  EXPECT_EQ(std::u16string(text), u"4294967291");
  // The size counts the terminator, so 4 cells hold three characters.
  EXPECT_EQ(GetDlgItemTextW(dialog, 21, text, 4), 3u);  // truncated, terminated
  EXPECT_EQ(std::u16string(text), u"429");

  // A missing control fails and leaves an empty text.
  EXPECT_EQ(GetDlgItemTextW(dialog, 99, text, 16), 0u);
  EXPECT_EQ(text[0], 0);
  EXPECT_FALSE(SetDlgItemTextW(dialog, 99, u"x"));
  // Starts as TRUE so that the failed read has to clear it.
  BOOL translated = TRUE;
  EXPECT_EQ(GetDlgItemInt(dialog, 99, &translated, TRUE), 0u);
  EXPECT_FALSE(translated);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 99, WM_GETTEXTLENGTH, 0, 0), 0);
  // The control still holds the ten digits set above; the truncated read did not shorten them.
  EXPECT_EQ(SendDlgItemMessageW(dialog, 21, WM_GETTEXTLENGTH, 0, 0), 10);
}

TEST_F(DialogItems, CheckButtonsAndRadioGroups) {
  EXPECT_TRUE(CheckDlgButton(dialog, 31, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 31), BST_CHECKED);
  // 31 was checked just before, so finding it clear afterwards shows that the call unchecks the
  // rest of the range 31 to 33 and not only checks 32.
  EXPECT_TRUE(CheckRadioButton(dialog, 31, 33, 32));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 31), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 32), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 33), BST_UNCHECKED);
  EXPECT_FALSE(CheckDlgButton(dialog, 99, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 99), 0u);
}

TEST_F(DialogItems, TheFontStatementGivesTheDialogAFontOfItsOwn) {
  const auto system = reinterpret_cast<LRESULT>(GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), system);
  const std::string withFont = "size 100 100\nfont 20\n";
  HWND own = CreateDialogIndirectParamW(nullptr, AsTemplate(withFont), nullptr, Quiet, 0);
  ASSERT_TRUE(own);
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(own, WM_GETFONT, 0, 0));
  ASSERT_TRUE(font);
  EXPECT_NE(reinterpret_cast<LRESULT>(font), system);
  LOGFONTW description{};
  ASSERT_TRUE(GetObjectW(font, sizeof description, &description));
  // A negative lfHeight asks for a character height rather than a cell height, so font 20 becomes
  // -20.
  EXPECT_EQ(description.lfHeight, -20);
  DestroyWindow(own);
}

RECT ItemRect(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
  // dialog's client area, where it can be compared with the template's numbers.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

TEST_F(DialogItems, PortraitLayoutIsTheTemplateCentredInTheWorkArea) {
  ScriptedScreen screen({});
  // The fixture's dialog was laid out before the scripted screen was set, so the layout tests
  // create their own.
  HWND portrait = CreateDialogIndirectParamW(nullptr, AsTemplate(kItemsDialog), nullptr, Quiet, 0);
  RECT rect;
  GetWindowRect(portrait, &rect);
  // Left is (240 - 200) / 2 = 20. The work area is 270 high, so the top is 24 + (270 - 100) / 2 =
  // 109.
  ExpectRect(rect, 20, 24 + 85, 220, 24 + 85 + 100);  // work area 0,24 - 240,294
  ExpectRect(ItemRect(portrait, 21), 8, 26, 216, 46);
  ExpectRect(ItemRect(portrait, 41), 5, 6, 12, 14);
  RECT mapped{8, 26, 216, 46};
  EXPECT_TRUE(MapDialogRect(portrait, &mapped));
  ExpectRect(mapped, 8, 26, 216, 46);
  DestroyWindow(portrait);
}

TEST_F(DialogItems, LandscapeLayoutStretchesWidthsOrTakesTheLandscapePositions) {
  ScriptedScreen screen({}, true);
  HWND landscape = CreateDialogIndirectParamW(nullptr, AsTemplate(kItemsDialog), nullptr, Quiet, 0);
  RECT rect;
  GetWindowRect(landscape, &rect);
  // 200 * 320 / 240 is 266.67, rounded to 267, and (320 - 267) / 2 gives 26. The height stays 100,
  // so the top is 24 + (190 - 100) / 2.
  ExpectRect(rect, 26, 24 + 45, 26 + 267, 24 + 45 + 100);  // width 200 * 320 / 240; work area 0,24 - 320,214
  // Only horizontal values stretch: 8 becomes 10.67, rounded to 11, and the width 208 becomes
  // 277.33, rounded to 277.
  ExpectRect(ItemRect(landscape, 21), 11, 26, 11 + 277, 46);
  // The landscape rectangle 50 60 70 80 is taken as it stands, without stretching: right is 50 +
  // 70, bottom 60 + 80.
  ExpectRect(ItemRect(landscape, 41), 50, 60, 120, 140);
  RECT mapped{8, 26, 216, 46};
  EXPECT_TRUE(MapDialogRect(landscape, &mapped));
  ExpectRect(mapped, 11, 26, 288, 46);
  DestroyWindow(landscape);

  // A size of its own for landscape screens, and a dialog never larger than the work area.
  const std::string own = "landscape 310 300\nsize 10 10\n";
  landscape = CreateDialogIndirectParamW(nullptr, AsTemplate(own), nullptr, Quiet, 0);
  GetWindowRect(landscape, &rect);
  // The width 310 is used unstretched and centred, (320 - 310) / 2 = 5. The height 300 is cut to
  // the 190 of the work area, so the dialog fills it from 24 to 214.
  ExpectRect(rect, 5, 24, 315, 214);
  DestroyWindow(landscape);
  EXPECT_FALSE(MapDialogRect(nullptr, &mapped));
}

}  // namespace
