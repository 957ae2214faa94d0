// Form controls shown on the headless screen: the boxes make native windows
// in the host window, place them where layout puts the box, keep the node's
// value and the window's text in step both ways, and leave the focus order
// with nothing dangling when they go.
#include <gtest/gtest.h>

#include "forms/controls/native_control_base.h"
#include "forms/nodes/form_control_node.h"
#include "forms/nodes/input_node.h"
#include "forms/tests/shown_form.h"
#include "markup/dom/focus_manager.h"
#include "markup/dom/node_tree.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/edit/edit.h"
#include "render/document_view.h"
#include "render/replaced_box.h"

namespace {

std::string ClassOf(HWND window) {
  char16_t name[32] = {};
  GetClassNameW(window, name, 32);
  return platform::ToUtf8(name);
}

RECT InHost(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

const char kFields[] =
    "<form action=\"http://example.test/send\" method=\"post\"><p>"
    "<input id=\"t\" name=\"n\" value=\"abc\" size=\"5\"/><input id=\"wide\" name=\"w\"/>"
    "<input id=\"p\" type=\"password\" name=\"pw\" value=\"secret\"/>"
    "<textarea id=\"a\" name=\"ta\" rows=\"2\" cols=\"4\">hi</textarea>"
    "<input id=\"h\" type=\"hidden\" name=\"hid\" value=\"1\"/>"
    "<input id=\"s\" type=\"submit\" name=\"go\" value=\"send\"/><input id=\"r\" type=\"reset\"/>"
    "<input id=\"b\" type=\"button\" value=\"push\"/>"
    "</p></form>";

TEST(ControlBoxTest, AShownPageGivesItsControlsWindowsHoldingTheInitialValues) {
  ShownForm page(XhtmlPage(kFields));
  struct Case {
    const char* id;
    const char* windowClass;
    const char* text;
  } cases[] = {{"t", "EDIT", "abc"},    {"wide", "EDIT", ""},   {"p", "EDIT", "secret"}, {"a", "EDIT", "hi"},
               {"s", "BUTTON", "Send"}, {"r", "BUTTON", "Reset"}, {"b", "BUTTON", "Push"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND window = page.WindowOf(c.id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClassOf(window), c.windowClass);
    EXPECT_EQ(GetParent(window), page.view->GetHostWindow());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(page.Text(window), c.text);
    // The window stands where layout put the box.
    const RECT placed = static_cast<ReplacedBox*>(page.BoxOf(c.id))->GetPlacedRect();
    const RECT shown = InHost(window);
    EXPECT_EQ(shown.left, placed.left);
    EXPECT_EQ(shown.top, placed.top);
    EXPECT_EQ(shown.right - shown.left, placed.right - placed.left);
    EXPECT_EQ(shown.bottom - shown.top, placed.bottom - placed.top);
  }
  // The nodes hold the values the windows show.
  EXPECT_EQ(page.Value("t"), "abc");
  EXPECT_EQ(page.Value("a"), "hi");
  EXPECT_EQ(page.Value("p"), "secret");
  EXPECT_NE(GetWindowLongW(page.WindowOf("p"), GWL_STYLE) & ES_PASSWORD, 0);
  // Widths follow the size attribute: size * cw + 10, ten characters by default.
  const RECT narrow = InHost(page.WindowOf("t"));
  const RECT wide = InHost(page.WindowOf("wide"));
  EXPECT_EQ((wide.right - wide.left) - 10, 2 * ((narrow.right - narrow.left) - 10));
}

TEST(ControlBoxTest, AHiddenInputHasAControlButNoWindowAndIsNeverFocused) {
  ShownForm page(XhtmlPage(kFields));
  NativeControlBase* hidden = page.ControlOf("h");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetWindowHandle(), nullptr);
  const ControlSize size = hidden->GetPreferredSize();
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  EXPECT_FALSE(hidden->IsFocusable());
  EXPECT_EQ(page.Value("h"), "1");
}

TEST(ControlBoxTest, TypedTextReachesTheNodeAndTheMaskHasItsSay) {
  ShownForm page(WmlDeck("<p><input name=\"v\" value=\"ab\"/><input name=\"m\" format=\"NNN\"/></p>"));
  HWND plain = nullptr, masked = nullptr;
  NodeTree* tree = page.document.GetNodeTree();
  ForEachNode(tree->GetRoot(), [&](Node* node) {
    auto* input = dynamic_cast<InputNode*>(node);
    if (input == nullptr) return;
    auto* control = dynamic_cast<NativeControlBase*>(input->GetNativeControl());
    (input->GetVariableName() == u"v" ? plain : masked) = control->GetWindowHandle();
  });
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(page.Variable("v"), "ab");
  SendMessageW(plain, EM_SETSEL, 2, 2);
  page.Type(plain, "cd");
  EXPECT_EQ(page.Variable("v"), "abcd");
  SendMessageW(plain, EM_SETSEL, 0, 1);
  page.Key(plain, 0x2E);  // Delete
  EXPECT_EQ(page.Variable("v"), "bcd");
  // Letters are refused where the mask wants digits.
  page.Type(masked, "1x2");
  EXPECT_EQ(page.Variable("m"), "12");
  EXPECT_EQ(page.Text(masked), "12");
}

// Fields without a variable (no name, or outside any form) show their
// initial value and keep what the user typed through every layout, also
// when a restyle makes their boxes again; a bound field the user emptied
// stays empty.
TEST(ControlBoxTest, FieldsKeepTheTypedTextThroughLayoutsAndNewBoxes) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p id=\"p\"><input id=\"nameless\" value=\"a\"/>"
                           "<textarea id=\"area\">b</textarea><input id=\"named\" name=\"n\" value=\"c\"/></p></form>"
                           "<p><input id=\"formless\" name=\"f\" value=\"d\"/><textarea id=\"loose\">e</textarea></p>"));
  struct Case {
    const char* id;
    const char* initial;
    const char* typed;  // replaces the whole text
  } cases[] = {{"nameless", "a", "typed1"}, {"area", "b", "typed2"}, {"named", "c", ""},
               {"formless", "d", "typed4"}, {"loose", "e", "typed5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND window = page.WindowOf(c.id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(page.Text(window), c.initial);
    SendMessageW(window, EM_SETSEL, 0, -1);
    page.Key(window, 0x2E);  // Delete
    page.Type(window, c.typed);
  }
  page.view->Relayout();
  page.view->Redraw();
  // The paragraph becomes inline: the boxes inside it are made anew.
  page.Find("p")->GetElement()->SetAttribute("style", "display: inline");
  page.view->RestyleAll();
  page.Show(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND window = page.WindowOf(c.id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(page.Text(window), c.typed);
    EXPECT_EQ(page.Value(c.id), c.typed);
  }
}

TEST(ControlBoxTest, AFreedControlLeavesNothingBoundInTheFocusOrder) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><input id=\"t\" name=\"n\"/>"
                           "<input id=\"f\" type=\"file\" name=\"up\"/><a href=\"y\">link</a></p></form>"));
  FocusManager& focus = *page.document.GetFocusManager();
  auto* text = dynamic_cast<FormControlNode*>(page.Find("t"));
  auto* file = dynamic_cast<FileInputNode*>(page.Find("f"));
  ASSERT_NE(focus.Find(text), nullptr);
  ASSERT_NE(focus.Find(file), nullptr);
  ASSERT_NE(focus.Find(&file->GetBrowseEntry()), nullptr);
  page.view->SetFocusItem(text);
  text->SetBox(nullptr);
  file->SetBox(nullptr);
  EXPECT_EQ(focus.Find(text), nullptr);
  EXPECT_EQ(focus.Find(file), nullptr);
  EXPECT_EQ(focus.Find(&file->GetBrowseEntry()), nullptr);
  // Moving the focus on steps over the nodes without a control.
  page.view->FocusNext();
  page.view->FocusPrevious();
  page.Pump();
}

TEST(ControlBoxTest, AFileInputIsItsEditAndThenItsBrowseButton) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><input id=\"f\" type=\"file\" name=\"up\"/></p></form>"));
  auto* file = dynamic_cast<FileInputNode*>(page.Find("f"));
  FocusManager& focus = *page.document.GetFocusManager();
  auto* edit = dynamic_cast<NativeControlBase*>(focus.Find(file));
  auto* browse = dynamic_cast<NativeControlBase*>(focus.Find(&file->GetBrowseEntry()));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(page.Text(browse->GetWindowHandle()), "Browse");
  const RECT editRect = InHost(edit->GetWindowHandle());
  const RECT browseRect = InHost(browse->GetWindowHandle());
  EXPECT_EQ(browseRect.left, editRect.right);
  EXPECT_EQ(browseRect.top, editRect.top);
  const RECT placed = static_cast<ReplacedBox*>(page.BoxOf("f"))->GetPlacedRect();
  EXPECT_EQ(placed.right - placed.left, browseRect.right - editRect.left);
  EXPECT_EQ(placed.bottom - placed.top,
            std::max(editRect.bottom - editRect.top, browseRect.bottom - browseRect.top));
  EXPECT_EQ(SendMessageW(edit->GetWindowHandle(), EM_GETLIMITTEXT, 0, 0), 260);
  // The focus goes from the edit to the button.
  page.view->SetFocusItem(file);
  page.view->FocusNext();
  EXPECT_EQ(focus.Current(), browse);
}

TEST(ControlBoxTest, FocusingAControlBelowTheViewScrollsItIntoViewAndGivesItTheKeys) {
  std::string lines;
  for (int i = 0; i < 150; ++i) lines += "<p>line</p>";
  ShownForm page(XhtmlPage(lines + "<form action=\"x\"><p><input id=\"t\" name=\"n\"/></p></form>"));
  auto* text = dynamic_cast<FormControlNode*>(page.Find("t"));
  HWND edit = page.WindowOf("t");
  page.view->SetFocusItem(text);
  page.Pump();
  page.window->PaintNow();
  page.Pump();
  EXPECT_EQ(GetFocus(), edit);
  ASSERT_GT(static_cast<ReplacedBox*>(page.BoxOf("t"))->GetPlacedRect().top, 1000);
  EXPECT_GT(page.window->GetScrollOffset().y, 700);
  RECT client{};
  GetClientRect(page.view->GetHostWindow(), &client);
  const RECT shown = InHost(edit);
  EXPECT_GE(shown.top, 0);
  EXPECT_LE(shown.bottom, client.bottom);
  EXPECT_TRUE(page.ControlOf("t")->IsFocusable());
}

TEST(ControlBoxTest, FocusMovesQueuedTogetherSettleOnTheLastControl) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><input id=\"t\" name=\"n\"/><input id=\"u\" name=\"m\"/></p></form>"));
  // Two keys handled before the host sees the first focus request: both
  // requests wait in the queue.
  page.view->SetFocusItem(dynamic_cast<FormControlNode*>(page.Find("t")));
  page.view->SetFocusItem(dynamic_cast<FormControlNode*>(page.Find("u")));
  int handled = 0;
  MSG msg;
  while (handled < 500 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&msg);
    ++handled;
  }
  EXPECT_LT(handled, 500) << "the focus requests never ran out";
  EXPECT_EQ(GetFocus(), page.WindowOf("u"));
  EXPECT_EQ(page.document.GetFocusManager()->Current(), page.ControlOf("u"));
}

TEST(ControlBoxTest, EditCommandsApplyToTextFieldsOnly) {
  ShownForm page(XhtmlPage(kFields));
  NativeControlBase* edit = page.ControlOf("t");
  NativeControlBase* button = page.ControlOf("s");
  SendMessageW(edit->GetWindowHandle(), EM_SETSEL, 1, 1);
  EXPECT_TRUE(edit->IsCommandDisabled(FocusCommand::kCopy));
  EXPECT_TRUE(edit->IsCommandDisabled(FocusCommand::kCut));
  EXPECT_FALSE(edit->IsCommandDisabled(FocusCommand::kSelectAll));
  EXPECT_TRUE(edit->Execute(FocusCommand::kSelectAll));
  EXPECT_FALSE(edit->IsCommandDisabled(FocusCommand::kCopy));
  EXPECT_FALSE(edit->Execute(FocusCommand::kActivate));
  for (int command : {FocusCommand::kCut, FocusCommand::kCopy, FocusCommand::kSelectAll}) {
    EXPECT_TRUE(button->IsCommandDisabled(command));
    EXPECT_FALSE(button->Execute(command));
  }
  // Cutting changes the node's value at once, as typing does.
  EXPECT_TRUE(edit->Execute(FocusCommand::kCut));
  EXPECT_EQ(page.Value("t"), "");
  // Leaving a field puts its caret at the start.
  SendMessageW(edit->GetWindowHandle(), EM_SETSEL, 0, 0);
  page.Type(edit->GetWindowHandle(), "xyz");
  edit->Blur(false);
  DWORD start = 9, end = 9;
  SendMessageW(edit->GetWindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
}

TEST(ControlBoxTest, ButtonsActOnEnterSpaceAndTaps) {
  // A button input sends its form as a submit input does, without a pair
  // of its own: it has no name here.
  const std::string fields = "n=abc&w=&pw=secret&ta=hi&hid=1";
  struct Case {
    const char* name;
    const char* id;
    UINT key;  // 0: a tap
    std::string body;
  } cases[] = {{"submit_enter", "s", 0x0D, fields + "&go=send"},
               {"submit_space", "s", 0x20, fields + "&go=send"},
               {"submit_tap", "s", 0, fields + "&go=send"},
               {"button_enter", "b", 0x0D, fields},
               {"button_tap", "b", 0, fields}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(XhtmlPage(kFields));
    HWND button = page.WindowOf(c.id);
    if (c.key != 0) {
      page.Key(button, c.key);
    } else {
      SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
      SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    page.Pump();
    ASSERT_EQ(page.controller.submissions.size(), 1u);
    EXPECT_EQ(page.controller.submissions[0].body, c.body);
  }
}

TEST(ControlBoxTest, ATapThatLeavesTheButtonDoesNotPushIt) {
  ShownForm page(XhtmlPage(kFields));
  HWND button = page.WindowOf("s");
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 3));
  page.Pump();
  EXPECT_TRUE(page.controller.submissions.empty());
}

TEST(ControlBoxTest, TheResetButtonGivesEveryFieldItsInitialValueBack) {
  ShownForm page(XhtmlPage(kFields));
  HWND edit = page.WindowOf("t");
  HWND area = page.WindowOf("a");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  page.Type(edit, "typed");
  SendMessageW(area, EM_SETSEL, 0, -1);
  page.Type(area, "more");
  ASSERT_EQ(page.Value("t"), "typed");
  page.Key(page.WindowOf("r"), 0x0D);
  EXPECT_EQ(page.Value("t"), "abc");
  EXPECT_EQ(page.Text(edit), "abc");
  EXPECT_EQ(page.Value("a"), "hi");
  EXPECT_EQ(page.Text(area), "hi");
}

TEST(ControlBoxTest, EnterTurnsCheckBoxesAndRadioButtonsOverAndARadioTurnsItsGroupOff) {
  ShownForm page(XhtmlPage("<form action=\"x\"><p><input id=\"c\" type=\"checkbox\" name=\"c\" value=\"on\"/>"
                           "<input id=\"r1\" type=\"radio\" name=\"r\" value=\"1\" checked=\"checked\"/>"
                           "<input id=\"r2\" type=\"radio\" name=\"r\" value=\"2\"/></p></form>"));
  auto selected = [&](const char* id) { return dynamic_cast<InputNode*>(page.Find(id))->GetItem().IsSelected(); };
  HWND check = page.WindowOf("c");
  ASSERT_NE(check, nullptr);
  RECT rect = InHost(check);
  EXPECT_EQ(rect.right - rect.left, 16);
  EXPECT_EQ(rect.bottom - rect.top, 16);
  EXPECT_NE(GetWindowLongW(page.WindowOf("r1"), GWL_STYLE) & WS_GROUP, 0);
  struct Step {
    const char* id;
    bool c, r1, r2;
  } steps[] = {{"c", true, true, false}, {"c", false, true, false}, {"r2", false, false, true},
               {"r2", false, false, false}, {"r1", false, true, false}};
  for (const Step& step : steps) {
    page.Key(page.WindowOf(step.id), 0x0D);
    page.Pump();
    EXPECT_EQ(selected("c"), step.c) << step.id;
    EXPECT_EQ(selected("r1"), step.r1) << step.id;
    EXPECT_EQ(selected("r2"), step.r2) << step.id;
  }
}

}  // namespace
