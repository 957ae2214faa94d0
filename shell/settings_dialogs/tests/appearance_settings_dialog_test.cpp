// Appearance Settings opened from the main frame's menu on the headless
// screen: the font list is the device's families, the sizes sort as text,
// a colour picked through the picker reaches the registry and the page
// shown, and Cancel or the Back key store nothing.
#include "shell/settings_dialogs/appearance_settings_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "render/window_view.h"
#include "shell/settings_dialogs/colour_picker.h"
#include "shell/settings_dialogs/tests/dialog_steps.h"
#include "shell/settings_dialogs/tests/settings_frame_fixture.h"

namespace {

using A = AppearanceSettingsDialog;

std::vector<std::string> Rows(HWND dialog, int id) {
  std::vector<std::string> rows;
  const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    std::u16string text(static_cast<std::size_t>(SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, row, 0)) + 1, u'\0');
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    rows.push_back(platform::ToUtf8(text.c_str()));
  }
  return rows;
}

int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

int CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(platform::ToUtf8(font->lfFaceName));
  return 1;
}

// A frame pixel as the screen holds it (0x00RRGGBB) from a colour setting (red low).
std::uint32_t FramePixel(COLORREF colour) {
  return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

TEST_F(SettingsFrameTest, FontListIsTheDevicesFamiliesAndSizesSortAsText) {
  std::vector<std::string> families;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(m_frame->Host().GetView()->GetMemoryDC(), &all, CollectFamily,
                      reinterpret_cast<LPARAM>(&families), 0);
  if (families.size() > A::kMaxFonts) families.resize(A::kMaxFonts);
  std::multiset<std::string> expected(families.begin(), families.end());
  ASSERT_FALSE(expected.empty());
  // The stored face is listed too when no family carries its name, so that
  // the box shows what the pages ask for.
  const std::string stored = SettingsStore::Instance().GetString(kSettingFont);
  if (expected.count(stored) == 0) expected.insert(stored);

  SettingsStore::Instance().SetInt(kSettingFontSize, 11);
  for (int opening = 0; opening < 2; ++opening) {
    std::vector<std::string> fonts;
    std::vector<std::string> sizes;
    int sizeRow = 0;
    std::string shownFont;
    DialogSteps steps(u"Appearance Settings");
    steps
        .Then([&](HWND dialog) {
          fonts = Rows(dialog, A::kFontId);
          sizes = Rows(dialog, A::kFontSizeId);
          sizeRow = Selected(dialog, A::kFontSizeId);
          const int fontRow = Selected(dialog, A::kFontId);
          if (fontRow >= 0) shownFont = Rows(dialog, A::kFontId)[static_cast<std::size_t>(fontRow)];
        })
        .Key(VK_TSOFT1);
    Command(kCommandAppearanceSettings);
    EXPECT_EQ(std::multiset<std::string>(fonts.begin(), fonts.end()), expected) << "opening " << opening;
    EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
    EXPECT_EQ(shownFont, stored) << "the font box does not show the stored face";
    EXPECT_EQ(RegistryText(u"user/font"), stored);
    EXPECT_EQ(sizes, (std::vector<std::string>{"10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30", "32",
                                               "34", "36", "38", "40", "8"}));
    // A stored size that is not listed shows no row and is stored back.
    EXPECT_EQ(sizeRow, -1);
    EXPECT_EQ(RegistryNumber(u"user/font_size"), 11);
  }
}

TEST_F(SettingsFrameTest, ChosenFontAndSizeAreStored) {
  DialogSteps steps(u"Appearance Settings");
  std::string font;
  steps.Then([&](HWND dialog) {
    // The last family, as the user confirms it in the list.
    const LRESULT last = SendDlgItemMessageW(dialog, A::kFontId, CB_GETCOUNT, 0, 0) - 1;
    SendDlgItemMessageW(dialog, A::kFontId, CB_SETCURSEL, last, 0);
    font = Rows(dialog, A::kFontId).back();
    SendDlgItemMessageW(dialog, A::kFontSizeId, CB_SETCURSEL, 16, 0);  // "8"
  });
  steps.Key(VK_TSOFT1);
  Command(kCommandAppearanceSettings);
  EXPECT_EQ(RegistryText(u"user/font"), font);
  EXPECT_EQ(RegistryNumber(u"user/font_size"), 8);
}

// The background button opens the picker over the dialog; the colour
// chosen shows on the button, reaches the registry on OK and colours the
// page, as the snapshot shows.
TEST_F(SettingsFrameTest, PickedBackgroundColourShowsOnThePage) {
  ASSERT_TRUE(OpenDeck("a.wml", "Deck A"));
  // 0xFFFFFF (cell 39) is the default background; two cells left is 0x8B8368.
  const COLORREF chosen = colour_picker::kPalette[37];
  std::vector<std::uint32_t> pixels;
  SIZE size{};
  RECT button{};
  DialogSteps steps(u"Appearance Settings");
  steps.Focus(A::kBackgroundColourId).Key(VK_RETURN).Key(VK_LEFT).Key(VK_LEFT).Key(VK_RETURN);
  steps.Then([&](HWND dialog) {
    GetWindowRect(GetDlgItem(dialog, A::kBackgroundColourId), &button);
    UpdateWindow(dialog);
  });
  steps.Then([&](HWND) { platform::CurrentScreen()->Capture(pixels, size); }).Key(VK_TSOFT1);
  Command(kCommandAppearanceSettings);
  EXPECT_TRUE(steps.Done());
  ASSERT_GT(size.cx, 0);
  EXPECT_EQ(pixels[static_cast<std::size_t>((button.top + button.bottom) / 2 * size.cx + (button.left + button.right) / 2)],
            FramePixel(chosen));
  EXPECT_EQ(RegistryNumber(u"user/bg_color"), static_cast<long long>(chosen));

  PumpFor(100);
  UpdateWindow(m_frame->Window());
  pixels.clear();
  ASSERT_TRUE(platform::CurrentScreen()->Capture(pixels, size));
  const std::string shot = m_device.Root() + "/page.png";
  platform::Frame frame{size.cx, size.cy, pixels.data(), size.cx};
  std::string error;
  EXPECT_TRUE(platform::WriteFramePng(frame, shot, &error)) << error;
  // Low on the page, below the deck's text and left of any scroll bar.
  EXPECT_EQ(pixels[static_cast<std::size_t>(250 * size.cx + 100)], FramePixel(chosen)) << shot;
}

struct StoresNothingCase {
  const char* name;
  UINT endKey;  // what is pressed after the picking
};

class AppearanceStoresNothingTest : public SettingsFrameTest, public ::testing::WithParamInterface<StoresNothingCase> {};

// After a colour was picked, Cancel ends the dialog without storing it, and
// Back neither ends it nor stores anything (the dialog ends with Cancel after).
TEST_P(AppearanceStoresNothingTest, PickedColourIsNotStored) {
  bool openAfterKey = false;
  DialogSteps steps(u"Appearance Settings");
  steps.Focus(A::kLinkColourId).Key(VK_RETURN).Key(VK_DOWN).Key(VK_RETURN).Key(GetParam().endKey);
  steps.Then([&](HWND) { openAfterKey = true; }).Key(VK_TSOFT2);
  Command(kCommandAppearanceSettings);
  EXPECT_EQ(openAfterKey, GetParam().endKey == VK_ESCAPE);
  EXPECT_EQ(RegistryNumber(u"user/link_color"), -1);
  EXPECT_EQ(SettingsStore::Instance().GetInt(kSettingLinkColor), 0xFF0000);
  EXPECT_FALSE(m_frame->Host().CanGoBack());
}

INSTANTIATE_TEST_SUITE_P(Keys, AppearanceStoresNothingTest,
                         ::testing::Values(StoresNothingCase{"cancel", VK_TSOFT2}, StoresNothingCase{"back", VK_ESCAPE}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A quit that comes while the picker runs over the dialog ends the picker
// and the dialog without storing anything, and reaches the frame's loop.
TEST_F(SettingsFrameTest, QuitWhilePickingEndsTheDialogAndReachesTheOuterLoop) {
  bool picking = false;
  DialogSteps steps(u"Appearance Settings");
  steps.Focus(A::kBackgroundColourId).Key(VK_RETURN).Key(VK_LEFT).Then([&](HWND) {
    picking = IsWindowVisible(colour_picker::Window()) != 0;
    PostQuitMessage(3);
  });
  Command(kCommandAppearanceSettings);
  EXPECT_TRUE(picking);
  EXPECT_FALSE(IsWindowVisible(colour_picker::Window()));
  EXPECT_EQ(RegistryNumber(u"user/bg_color"), -1);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
