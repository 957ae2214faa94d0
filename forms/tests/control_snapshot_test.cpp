// What the control windows of a shown form put on the screen, read back from
// snapshots of the headless screen while its script plays the handset keys
// and taps. Places are compared with each other on the same screen (a
// masked field with a field showing the text it should show), never with
// stored pictures, so a change of font changes nothing here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/controls/native_control_base.h"
#include "forms/nodes/input_node.h"
#include "forms/tests/shown_form.h"
#include "markup/dom/focus_manager.h"
#include "platform/ui/edit/edit.h"
#include "render/replaced_box.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

class ControlSnapshotTest : public ::testing::Test {
 protected:
  // Where the script's snapshot with this name goes.
  std::string Shot(const std::string& name) const { return m_device.Root() + "/" + name + ".png"; }

  // Plays the script lines on the headless screen, then takes the snapshot
  // `last`.
  void Play(const std::vector<std::string>& lines, const std::string& last) {
    ASSERT_TRUE(PlayScript(lines, Shot(last)));
  }

  platform::Picture Read(const std::string& name) const {
    platform::Picture picture;
    EXPECT_TRUE(ReadSnapshot(Shot(name), picture)) << name;
    return picture;
  }

  std::string Snapshot(const std::string& name) const { return "snapshot " + Shot(name); }

  TempDevice m_device;
};

// The window's rectangle on the screen, inside its frame.
RECT Inside(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  InflateRect(&rect, -1, -1);
  return rect;
}

std::vector<std::uint32_t> PixelsOf(const platform::Picture& picture, HWND window) {
  return SnapshotRegion(picture, Inside(window));
}

// Pixels that are not the colour given: what was drawn on a background.
std::size_t Ink(const std::vector<std::uint32_t>& pixels, std::uint32_t background) {
  return pixels.size() - CountColour(pixels, background);
}

// The test face draws every character as the same box; the page is shown
// again in the system's font, where characters differ.
void ShowInTheSystemFont(ShownForm& page) {
  page.view->SetUserStyleSheet(u"");
  page.Show(true);
}

std::string TapAt(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return "tap " + std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2);
}

// What the user types shows as the field takes it: under the mask "NNN",
// "1x2" as "12"; in a password field, a masking character for each typed
// one. The typed field looks exactly like a field that holds what it should
// show, and not like one that holds what was typed. All three stand in the
// same font and size; Down three times leaves them without a caret.
TEST_F(ControlSnapshotTest, TypedTextShowsAsTheFieldTakesIt) {
  struct Case {
    const char* name;
    const char* typedField;  // the first of three fields: typed into
    const char* typed;
    const char* value;  // the node's value after typing
    const char* shown;  // what it should show, held by the second field
  } cases[] = {
      {"mask", "format=\"NNN\"", "1x2", "12", "12"},
      {"password", "type=\"password\"", "abc", "abc", "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(WmlDeck(std::string("<p><input id=\"typed\" name=\"v\" size=\"6\" ") + c.typedField + "/><br/>" +
                           "<input id=\"shown\" name=\"s\" size=\"6\" value=\"" + c.shown + "\"/><br/>" +
                           "<input id=\"raw\" name=\"r\" size=\"6\" value=\"" + c.typed + "\"/><br/>" +
                           "<a href=\"#c\">end</a></p>"));
    ShowInTheSystemFont(page);
    page.FocusOn("typed");
    ASSERT_EQ(GetFocus(), page.WindowOf("typed"));
    Play({std::string("text ") + c.typed, "key DOWN", "key DOWN", "key DOWN"}, c.name);
    EXPECT_EQ(page.Variable("v"), c.value);
    const platform::Picture shot = Read(c.name);
    const auto typed = PixelsOf(shot, page.WindowOf("typed"));
    ASSERT_FALSE(typed.empty());
    EXPECT_GT(Ink(typed, GetSysColor(COLOR_WINDOW)), 0u);
    EXPECT_EQ(typed, PixelsOf(shot, page.WindowOf("shown")));
    EXPECT_NE(typed, PixelsOf(shot, page.WindowOf("raw")));
  }
}

// Enter draws the box checked, a second Enter clear again, exactly as it
// was; the node follows.
TEST_F(ControlSnapshotTest, CheckBoxesAndRadioButtonsAreDrawnAsTheirStateAfterEnter) {
  for (const char* id : {"c", "r"}) {
    SCOPED_TRACE(id);
    ShownForm page(
        XhtmlPage("<form action=\"x\"><p><input id=\"c\" type=\"checkbox\" name=\"c\" value=\"on\"/>"
                  "<input id=\"r\" type=\"radio\" name=\"r\" value=\"1\"/></p></form>"));
    auto* input = dynamic_cast<InputNode*>(page.Find(id));
    page.FocusOn(id);
    ASSERT_EQ(GetFocus(), page.WindowOf(id));
    const std::string name = std::string(id) + "_";
    Play({Snapshot(name + "clear"), "key ENTER", Snapshot(name + "checked"), "key ENTER"}, name + "again");
    EXPECT_FALSE(input->GetItem().IsSelected());
    const auto clear = PixelsOf(Read(name + "clear"), page.WindowOf(id));
    const auto checked = PixelsOf(Read(name + "checked"), page.WindowOf(id));
    ASSERT_FALSE(clear.empty());
    EXPECT_EQ(clear, PixelsOf(Read(name + "again"), page.WindowOf(id)));
    // The mark: more drawn over the box's background when checked.
    const std::uint32_t background = GetSysColor(COLOR_WINDOW);
    EXPECT_GT(Ink(checked, background), Ink(clear, background) + 4);
  }
}

// A submit button sends its form and a reset button gives the fields their
// initial text back, by Enter where the focus is and by a tap on them.
TEST_F(ControlSnapshotTest, SubmitAndResetActOnEnterAndOnATap) {
  struct Case {
    const char* name;
    const char* button;
    bool tap;
    std::size_t submissions;
  } cases[] = {{"submit_enter", "s", false, 1},
               {"submit_tap", "s", true, 1},
               {"reset_enter", "z", false, 0},
               {"reset_tap", "z", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(
        XhtmlPage("<form action=\"http://example.test/send\" method=\"post\"><p>"
                  "<input id=\"t\" name=\"t\" value=\"abc\" size=\"6\"/><br/>"
                  "<input id=\"s\" type=\"submit\" name=\"go\" value=\"go\"/>"
                  "<input id=\"z\" type=\"reset\"/></p></form>"));
    HWND field = page.WindowOf("t");
    Play({}, "initial");
    page.FocusOn("t");
    std::vector<std::string> lines{"text zz", Snapshot("typed")};
    if (c.tap) {
      lines.push_back(TapAt(page.WindowOf(c.button)));
    } else {
      // Down goes on from the field to the submit button, and on to reset.
      lines.push_back("key DOWN");
      if (std::string(c.button) == "z") lines.push_back("key DOWN");
      lines.push_back("key ENTER");
    }
    Play(lines, "after");
    ASSERT_EQ(page.controller.submissions.size(), c.submissions);
    if (c.submissions != 0) {
      EXPECT_EQ(page.controller.submissions[0].body, "t=zzabc&go=go");
      continue;
    }
    EXPECT_EQ(page.Value("t"), "abc");
    EXPECT_EQ(page.Text(field), "abc");
    // The field shows its initial text again, drawn as before it was typed in.
    const auto initial = PixelsOf(Read("initial"), field);
    ASSERT_FALSE(initial.empty());
    EXPECT_NE(PixelsOf(Read("typed"), field), initial);
    EXPECT_EQ(PixelsOf(Read("after"), field), initial);
  }
}

// A field far below the view, focused, is scrolled into view and its
// window drawn there: its background colour is on the screen, all of it
// inside the window's rectangle, and nowhere before.
TEST_F(ControlSnapshotTest, AFieldFocusedBelowTheViewIsScrolledIntoViewAndDrawnThere) {
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "<p>line</p>";
  ShownForm page(XhtmlPage(lines + "<form action=\"x\"><p><input id=\"t\" name=\"n\" value=\"v\" "
                                   "style=\"background-color: #00c000\"/></p></form>"));
  const std::uint32_t green = RGB(0x00, 0xC0, 0x00);
  HWND field = page.WindowOf("t");
  Play({}, "before");
  EXPECT_EQ(CountSnapshotPixels(Shot("before"), green), 0u);
  page.FocusOn("t");
  page.window->PaintNow();
  Play({}, "focused");
  const platform::Picture shot = Read("focused");
  RECT screen{0, 0, shot.width, shot.height};
  RECT shown{};
  GetWindowRect(field, &shown);
  RECT within{};
  EXPECT_TRUE(IntersectRect(&within, &shown, &screen) && EqualRect(&within, &shown));
  const auto inside = PixelsOf(shot, field);
  ASSERT_FALSE(inside.empty());
  EXPECT_GT(CountColour(inside, green), inside.size() / 2);
  EXPECT_EQ(CountSnapshotPixels(Shot("focused"), green), CountColour(SnapshotRegion(shot, shown), green));
}

// The page's ":focus" rule colours the focused field's window, and a
// restyle of the whole page while the field has the focus keeps the
// colours, the typed value and the caret.
TEST_F(ControlSnapshotTest, AFocusRuleColoursTheWindowAndARestyleKeepsValueAndCaret) {
  ShownForm page(
      "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style type=\"text/css\">"
      "input:focus { background-color: #e00000; color: #0000e0 }</style></head><body>"
      "<form action=\"x\"><p><input id=\"t\" name=\"n\" size=\"8\"/><br/><input id=\"u\" name=\"u\" size=\"8\"/>"
      "</p></form></body></html>");
  const std::uint32_t red = RGB(0xE0, 0x00, 0x00);
  const std::uint32_t blue = RGB(0x00, 0x00, 0xE0);
  HWND field = page.WindowOf("t");
  page.FocusOn("t");
  ASSERT_EQ(GetFocus(), field);
  page.Type(field, "hello");
  SendMessageW(field, EM_SETSEL, 2, 2);
  Play({}, "focused");

  page.view->RestyleAll();
  page.view->Relayout();
  page.view->Redraw();
  page.window->PaintNow();
  page.Pump();
  Play({}, "restyled");
  EXPECT_EQ(GetFocus(), field);
  EXPECT_EQ(page.Value("t"), "hello");
  EXPECT_EQ(page.Text(field), "hello");
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);

  page.FocusOn("u");
  page.window->PaintNow();
  Play({}, "left");
  for (const char* name : {"focused", "restyled", "left"}) {
    SCOPED_TRACE(name);
    const platform::Picture shot = Read(name);
    const auto pixels = PixelsOf(shot, field);
    ASSERT_FALSE(pixels.empty());
    const bool focused = std::string(name) != "left";
    EXPECT_EQ(CountColour(pixels, red) > pixels.size() / 2, focused);
    EXPECT_EQ(CountColour(pixels, blue) > 0, focused);
    // The other field, never focused, is never coloured.
    EXPECT_EQ(CountColour(PixelsOf(shot, page.WindowOf("u")), red) > 0, !focused);
  }
}

}  // namespace
