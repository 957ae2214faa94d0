// Keys in the control windows of a shown form, delivered to the window with
// the keyboard focus as the handset delivers them: arrows at the ends of a
// field and in a text area move the page focus as well as the caret, and
// controls made disabled by the settings take neither the focus nor input.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "forms/controls/native_control_base.h"
#include "forms/nodes/input_node.h"
#include "forms/tests/shown_form.h"
#include "loading/settings/settings_store.h"
#include "markup/dom/focus_manager.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/edit/edit.h"
#include "render/replaced_box.h"
#include "render/window_view.h"

namespace {

// The control the page focus is on, by the id of its node ("" for none).
std::string FocusedId(ShownForm& page, std::initializer_list<const char*> ids) {
  FocusItem* current = page.document.GetFocusManager()->Current();
  for (const char* id : ids) {
    if (current != nullptr && current == page.ControlOf(id)) return id;
  }
  return "";
}

struct Selection {
  DWORD start = 0;
  DWORD end = 0;
};

Selection SelectionOf(HWND window) {
  Selection selection;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start), reinterpret_cast<LPARAM>(&selection.end));
  return selection;
}

// A key pressed where the keyboard focus is, then whatever it posted handled.
void Press(ShownForm& page, UINT key) {
  page.Key(GetFocus(), key);
  page.Pump();
}

const char kLine[] =
    "<form action=\"x\"><p><input id=\"a\" name=\"a\" value=\"abc\" size=\"4\"/>"
    "<input id=\"b\" name=\"b\" value=\"abc\" size=\"4\"/><input id=\"c\" name=\"c\" value=\"abc\" size=\"4\"/>"
    "</p></form>";

// Left at the start of a field with nothing selected and Right at its end
// also go to the host, which moves the page focus along the line; anywhere
// else they only move the caret.
TEST(ControlKeysTest, LeftAndRightLeaveAFieldOnlyAtItsEnds) {
  struct Case {
    const char* name;
    DWORD selectFrom, selectTo;
    UINT key;
    const char* focusAfter;
    DWORD caretAfter;  // in "b", when it keeps the focus
  } cases[] = {
      {"left_at_start", 0, 0, VK_LEFT, "a", 0},
      {"left_in_middle", 2, 2, VK_LEFT, "b", 1},
      {"left_with_selection_from_start", 0, 2, VK_LEFT, "b", 0},
      {"left_at_end", 3, 3, VK_LEFT, "b", 2},
      {"right_at_end", 3, 3, VK_RIGHT, "c", 0},
      {"right_in_middle", 1, 1, VK_RIGHT, "b", 2},
      {"right_at_start", 0, 0, VK_RIGHT, "b", 1},
      {"right_with_the_end_selected", 1, 3, VK_RIGHT, "b", 3},
      {"right_with_all_selected", 0, 3, VK_RIGHT, "b", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(XhtmlPage(kLine));
    HWND b = page.WindowOf("b");
    // All three stand on one line.
    ASSERT_EQ(static_cast<ReplacedBox*>(page.BoxOf("a"))->GetPlacedRect().top,
              static_cast<ReplacedBox*>(page.BoxOf("c"))->GetPlacedRect().top);
    page.FocusOn("b");
    ASSERT_EQ(GetFocus(), b);
    SendMessageW(b, EM_SETSEL, c.selectFrom, c.selectTo);
    Press(page, c.key);
    EXPECT_EQ(FocusedId(page, {"a", "b", "c"}), c.focusAfter);
    EXPECT_EQ(GetFocus(), page.WindowOf(c.focusAfter));
    const Selection after = SelectionOf(b);
    EXPECT_EQ(after.start, c.caretAfter);
    EXPECT_EQ(after.end, c.caretAfter);
    EXPECT_EQ(page.Value("b"), "abc");
  }
}

// In a text area Up and Down move the caret a line and the page focus on
// to the item before or after, with the same key. (The area holds its
// lines with CR LF between them.)
TEST(ControlKeysTest, UpAndDownInATextAreaMoveTheCaretAndThePageFocus) {
  struct Case {
    const char* name;
    DWORD caret;
    UINT key;
    LRESULT lineAfterKey;
    const char* focusAfter;
  } cases[] = {
      {"down_from_the_first_line", 1, VK_DOWN, 1, "after"},
      {"down_from_the_middle_line", 6, VK_DOWN, 2, "after"},
      {"up_from_the_last_line", 11, VK_UP, 1, "before"},
      {"up_from_the_middle_line", 6, VK_UP, 0, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(
        XhtmlPage("<form action=\"x\"><p><input id=\"before\" name=\"x\"/></p>"
                  "<p><textarea id=\"t\" name=\"t\" rows=\"4\" cols=\"8\">one\ntwo\nsix</textarea></p>"
                  "<p><input id=\"after\" name=\"y\"/></p></form>"));
    HWND area = page.WindowOf("t");
    page.FocusOn("t");
    ASSERT_EQ(GetFocus(), area);
    ASSERT_EQ(SendMessageW(area, EM_GETLINECOUNT, 0, 0), 3);
    SendMessageW(area, EM_SETSEL, c.caret, c.caret);
    // The window moves its caret at once; the focus moves when the host
    // has handled the key posted to it.
    page.Key(area, c.key);
    EXPECT_EQ(SendMessageW(area, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), c.lineAfterKey);
    page.Pump();
    EXPECT_EQ(FocusedId(page, {"before", "t", "after"}), c.focusAfter);
    EXPECT_EQ(GetFocus(), page.WindowOf(c.focusAfter));
    EXPECT_EQ(page.Value("t"), "one\r\ntwo\r\nsix");
  }
}

// Sets the interaction level for one test and puts the default back.
class InteractionLevel {
 public:
  explicit InteractionLevel(std::int32_t level) { SettingsStore::Instance().SetInt(kSettingInteractionLevel, level); }
  ~InteractionLevel() { SettingsStore::Instance().SetInt(kSettingInteractionLevel, 0); }
};

const char kEveryControl[] =
    "<form action=\"http://example.test/send\" method=\"post\"><p>"
    "<input id=\"t\" name=\"t\" value=\"v\"/><input id=\"p\" type=\"password\" name=\"p\" value=\"v\"/>"
    "<textarea id=\"a\" name=\"a\">v</textarea><input id=\"f\" type=\"file\" name=\"f\"/>"
    "<input id=\"c\" type=\"checkbox\" name=\"c\" value=\"on\"/><input id=\"r\" type=\"radio\" name=\"r\" value=\"1\"/>"
    "<input id=\"s\" type=\"submit\" name=\"go\" value=\"go\"/><input id=\"z\" type=\"reset\"/>"
    "<input id=\"b\" type=\"button\" value=\"b\"/>"
    "</p></form>";

// With the setting, every control window is made disabled: the page focus
// still moves over it, but the window gets no keyboard focus, so typing
// and Enter change nothing. Without it the same keys do.
TEST(ControlKeysTest, TheSettingDisablesEveryControlWindow) {
  struct Case {
    const char* id;
    // What the keys may change: values, check states, submissions.
    std::function<std::string(ShownForm&)> state;
  };
  auto value = [](const char* id) { return [id](ShownForm& page) { return page.Value(id); }; };
  auto checked = [](const char* id) {
    return [id](ShownForm& page) {
      return std::string(dynamic_cast<InputNode*>(page.Find(id))->GetItem().IsSelected() ? "on" : "off");
    };
  };
  auto sent = [](ShownForm& page) { return std::to_string(page.controller.submissions.size()); };
  const Case cases[] = {
      {"t", value("t")},
      {"p", value("p")},
      {"a", value("a")},
      {"f", value("f")},
      {"c", checked("c")},
      {"r", checked("r")},
      {"s", sent},
      // Reset gives the text field its value back after the test changed it.
      {"z", value("t")},
  };
  for (bool disabled : {false, true}) {
    InteractionLevel level(disabled ? 2 : 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.id) + (disabled ? " disabled" : " enabled"));
      ShownForm page(XhtmlPage(kEveryControl));
      dynamic_cast<FormControlNode*>(page.Find("t"))->SetCurrentValue(u"changed");
      const std::string before = c.state(page);
      page.FocusOn(c.id);
      EXPECT_EQ(FocusedId(page, {c.id}), c.id);
      EXPECT_EQ(GetFocus() == page.WindowOf(c.id), !disabled);
      for (char16_t character : std::u16string_view(u"xy")) SendMessageW(GetFocus(), WM_CHAR, character, 1);
      Press(page, VK_RETURN);
      EXPECT_EQ(c.state(page) != before, !disabled) << before << " -> " << c.state(page);
    }
    // Every window is created so, the Browse button and the button too.
    ShownForm page(XhtmlPage(kEveryControl));
    auto* file = dynamic_cast<FileInputNode*>(page.Find("f"));
    auto* browse = dynamic_cast<NativeControlBase*>(page.document.GetFocusManager()->Find(&file->GetBrowseEntry()));
    ASSERT_NE(browse, nullptr);
    for (HWND window :
         {page.WindowOf("t"), page.WindowOf("p"), page.WindowOf("a"), page.WindowOf("f"), browse->GetWindowHandle(),
          page.WindowOf("c"), page.WindowOf("r"), page.WindowOf("s"), page.WindowOf("z"), page.WindowOf("b")}) {
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(IsWindowEnabled(window) == FALSE, disabled);
      EXPECT_TRUE(IsWindowVisible(window));
    }
  }
}

}  // namespace
