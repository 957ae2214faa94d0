// The soft-key buttons of a deck's do elements shown on the headless
// screen: their labels, the back arrow of a prev task and the room it
// takes, what runs the task and what does not, and the setting that
// disables form controls, which leaves them alone.
#include "forms/controls/do_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "forms/nodes/do_node.h"
#include "forms/tests/shown_form.h"
#include "loading/settings/settings_store.h"
#include "platform/ui/controls/button.h"
#include "testing/message_pump.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"

namespace {

// The blue of the back arrow (icon 10015).
constexpr COLORREF kArrowBlue = RGB(0x1E, 0x5A, 0xA8);

const char kSoftKeys[] =
    "<do type=\"prev\" id=\"back\"><prev/></do>"
    "<do type=\"accept\" id=\"plain\" label=\"Back\"><go href=\"#x\"/></do>"
    "<do type=\"options\" id=\"lower\" label=\"next page\"><go href=\"#n\"/></do>"
    "<do type=\"help\" id=\"typed\"><refresh/></do>"
    "<do type=\"reset\" id=\"digit\" label=\"2nd\"><go href=\"#2\"/></do>"
    "<do type=\"about\" id=\"umlaut\" label=\"\xC3\xBC"
    "ber uns\"><go href=\"#u\"/></do>"
    "<p><input name=\"n\" id=\"field\"/></p>";

SIZE SizeOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

TEST(DoControlTest, ButtonsShowTheLabelWithItsFirstLetterInCapitals) {
  ShownForm page(WmlDeck(kSoftKeys));
  struct Case {
    const char* id;
    const char* label;
  } cases[] = {{"back", "Back"},
               {"plain", "Back"},
               {"lower", "Next page"},
               {"typed", "Help"},
               {"digit", "2nd"},
               {"umlaut",
                "\xC3\x9C"
                "ber uns"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND button = page.WindowOf(c.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page.Text(button), c.label);
    EXPECT_EQ(GetParent(button), page.view->GetHostWindow());
    EXPECT_TRUE(IsWindowVisible(button));
  }
}

TEST(DoControlTest, APrevTaskMakesRoomForItsArrowLeftOfTheLabel) {
  ShownForm page(WmlDeck(kSoftKeys));
  // Both say "Back"; only the prev task has the arrow.
  const SIZE arrow = SizeOf(page.WindowOf("back"));
  const SIZE plain = SizeOf(page.WindowOf("plain"));
  EXPECT_EQ(arrow.cx, plain.cx + 20);
  EXPECT_GE(arrow.cy, 16 + 6);
  EXPECT_GE(arrow.cy, plain.cy);
  // The arrow's button is owner-drawn; the others are plain push buttons.
  EXPECT_EQ(GetWindowLongW(page.WindowOf("back"), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_OWNERDRAW));
  EXPECT_EQ(GetWindowLongW(page.WindowOf("plain"), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
  // Laying the page out again keeps the room.
  page.Show(true);
  EXPECT_EQ(SizeOf(page.WindowOf("back")).cx, arrow.cx);
  EXPECT_EQ(PrevTaskIcon(), PrevTaskIcon());
  EXPECT_NE(PrevTaskIcon(), nullptr);
}

TEST(DoControlTest, EnterSpaceAndATapRunTheTask) {
  struct Case {
    const char* name;
    UINT key;  // 0: a tap
    int upX;   // where a tap ends
    bool runs;
  } cases[] = {{"enter", 0x0D, 0, true},
               {"space", 0x20, 0, true},
               {"tap", 0, 3, true},
               {"tap_that_leaves", 0, 500, false},
               {"down", 0x28, 0, false}};
  for (const Case& c : cases) {
    for (const char* id : {"plain", "back"}) {
      SCOPED_TRACE(std::string(c.name) + " on " + id);
      ShownForm page(WmlDeck(kSoftKeys));
      HWND button = page.WindowOf(id);
      if (c.key != 0) {
        page.Key(button, c.key);
      } else {
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(c.upX, 3));
      }
      page.Pump();
      if (!c.runs) {
        EXPECT_TRUE(page.controller.activated.empty());
        continue;
      }
      ASSERT_EQ(page.controller.activated.size(), 1u);
      EXPECT_EQ(page.controller.activated[0], page.Find(id));
    }
  }
}

TEST(DoControlTest, OnlyTheActivateCommandRunsTheTask) {
  ShownForm page(WmlDeck(kSoftKeys));
  NativeControlBase* control = page.ControlOf("plain");
  ASSERT_NE(control, nullptr);
  // The edit commands are no business of a button: a copy or paste with a
  // do button focused must not follow its link.
  for (int command :
       {FocusCommand::kCut, FocusCommand::kCopy, FocusCommand::kPaste, FocusCommand::kUndo, FocusCommand::kSelectAll}) {
    SCOPED_TRACE(command);
    EXPECT_FALSE(control->Execute(command));
    EXPECT_TRUE(control->IsCommandDisabled(command));
  }
  EXPECT_TRUE(page.controller.activated.empty());
  EXPECT_TRUE(control->Execute(FocusCommand::kActivate));
  ASSERT_EQ(page.controller.activated.size(), 1u);
  EXPECT_EQ(page.controller.activated[0], page.Find("plain"));
}

TEST(DoControlTest, DisabledControlsLeaveTheSoftKeysEnabled) {
  SettingsStore& settings = SettingsStore::Instance();
  const std::int32_t level = settings.GetInt(kSettingInteractionLevel);
  settings.SetInt(kSettingInteractionLevel, level | 2);
  {
    ShownForm page(WmlDeck(kSoftKeys));
    EXPECT_FALSE(IsWindowEnabled(page.WindowOf("field")));
    for (const char* id : {"back", "plain"}) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(IsWindowEnabled(page.WindowOf(id)));
      page.Key(page.WindowOf(id), 0x0D);
    }
    page.Pump();
    EXPECT_EQ(page.controller.activated.size(), 2u);
  }
  settings.SetInt(kSettingInteractionLevel, level);
}

TEST(DoControlTest, TheArrowIsDrawnLeftOfTheLabel) {
  const auto shot = std::filesystem::temp_directory_path() / ("marlix_do_" + std::to_string(getpid()) + ".png");
  ShownForm page(WmlDeck("<do type=\"prev\" id=\"back\" label=\"Return\"><prev/></do><p>x</p>"));
  HWND button = page.WindowOf("back");
  ASSERT_NE(button, nullptr);
  RECT onScreen{};
  GetWindowRect(button, &onScreen);
  {
    ScriptedScreen screen({"snapshot " + shot.string()});
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(shot); }));
  }
  // Inside the button's frame (two pixels wide): the arrow whole, at its
  // own size, vertically centred, and the label's text after it.
  RECT inner = onScreen;
  InflateRect(&inner, -2, -2);
  const RECT arrow = SnapshotPixelBounds(shot.string(), kArrowBlue, inner);
  const RECT label = SnapshotPixelBounds(shot.string(), RGB(0, 0, 0), inner);
  std::filesystem::remove(shot);
  EXPECT_EQ(arrow.right - arrow.left, 15) << "arrow at " << arrow.left << "," << arrow.top;
  EXPECT_EQ(arrow.bottom - arrow.top, 13);
  EXPECT_GT(label.right, label.left);
  EXPECT_GE(label.left, arrow.right + 2);
  EXPECT_LT(arrow.top, label.bottom);
  EXPECT_GT(arrow.bottom, label.top);
}

}  // namespace
