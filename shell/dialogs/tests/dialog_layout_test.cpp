// Every dialog template of the program, on a tall and on a wide screen,
// drawn whole in the project's fonts: each control lies inside its dialog
// and on no other control; each label, button and check box holds its text
// (the text of a label ends before its box does, so that it never touches
// the control beside it); each number field holds its widest value beside
// its spinner. The spinners are joined to their fields as the dialogs do
// when they load: each field is the control before its spinner. (The window
// is this frame scaled by whole numbers, so what holds here holds at every
// scale.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/static_control.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "testing/scripted_screen.h"
#include "testing/test_window.h"

namespace {

// The widest value each number field of the dialogs takes: the cache's days
// (0-90) and size in KB (0-1024), the update period (1-999), a port
// (1-65535), a favourite's rate (0-10).
const std::map<int, std::u16string> kWidestValues = {
    {13015, u"90"}, {13017, u"1024"}, {13088, u"999"}, {13040, u"65535"}, {13066, u"10"}};

// Room a push button keeps around its label: its frame and a pixel each side.
constexpr int kButtonPadding = 2 * 3;
// A check box's or radio button's box and the gap before its label.
constexpr int kCheckBoxLead = 13 + 4;

// The settings dialogs come in a template for each shape of the screen,
// chosen at start-up; every other template serves both.
bool ShownOn(int id, bool landscape) {
  if (id >= 10105 && id <= 10107) return !landscape;
  if (id >= 10108 && id <= 10110) return landscape;
  return true;
}

// The program's dialog templates shown on a screen of that shape.
std::vector<int> TemplateIds(bool landscape) {
  std::vector<int> ids;
  for (const auto& entry : std::filesystem::directory_iterator(MARLIX_SOURCE_DIR "/resources/data/DIALOG")) {
    const int id = std::stoi(entry.path().stem().string());
    if (ShownOn(id, landscape)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::u16string ClassOf(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  std::u16string text = name;
  for (char16_t& c : text) c = platform::ToLower16(c);
  return text;
}

// The control's box in its dialog's client coordinates.
RECT BoxOf(HWND dialog, HWND control) {
  RECT box{};
  GetWindowRect(control, &box);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
  return box;
}

// The text as the control draws it, in its font: the size DrawText takes for
// it within `width`.
SIZE TextSize(HWND control, WideStringView text, UINT format, int width) {
  HDC dc = GetDC(control);
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  RECT rect{0, 0, width, 0};
  DrawTextW(dc, text.data(), int(text.size()), &rect, format | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// What is wrong with the control's text in its box; empty when nothing is.
std::string TextFault(HWND control, const RECT& box) {
  const std::u16string kind = ClassOf(control);
  const DWORD style = DWORD(GetWindowLongW(control, GWL_STYLE));
  const int width = box.right - box.left, height = box.bottom - box.top;
  const WideString text = WindowText(control);
  if (kind == u"edit") {
    const auto widest = kWidestValues.find(GetDlgCtrlID(control));
    if (widest == kWidestValues.end()) {
      return style & ES_NUMBER ? "a number field the test knows no widest value of" : "";
    }
    SetWindowTextW(control, widest->second.c_str());
    RECT format{};
    SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // One pixel more for the caret after the last digit.
    const int room = format.right - format.left - 1;
    const int needed = TextSize(control, widest->second, DT_SINGLELINE, 10000).cx;
    return needed > room ? platform::ToUtf8(widest->second) + " needs " + std::to_string(needed) +
                               " pixels, the field has " + std::to_string(room)
                         : "";
  }
  if (text.empty()) return "";
  if (kind == u"static") {
    if ((style & SS_TYPEMASK) > SS_RIGHT && (style & SS_TYPEMASK) != SS_SIMPLE &&
        (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP)
      return "";  // a picture or a frame
    const UINT format = (style & SS_TYPEMASK) == SS_SIMPLE ? DT_SINGLELINE : DT_WORDBREAK;
    // A left-aligned label keeps two pixels clear at its end.
    const int room = (style & SS_TYPEMASK) == SS_CENTER || (style & SS_TYPEMASK) == SS_RIGHT ? width : width - 2;
    const SIZE size = TextSize(control, text, format | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0), room);
    // A line whose cell comes within two pixels of fitting shows whole:
    // its last rows lie below every descender.
    const int line = TextSize(control, u"X", DT_SINGLELINE, 10000).cy;
    const int lines = size.cy / line, shown = std::max(1, (height + 2) / line);
    if (size.cx > room || lines > shown) {
      return "\"" + platform::ToUtf8(text) + "\" takes " + std::to_string(lines) + " lines of " +
             std::to_string(size.cx) + " pixels, the label shows " + std::to_string(shown) + " of " +
             std::to_string(room);
    }
    return "";
  }
  if (kind == u"button") {
    const DWORD type = style & BS_TYPEMASK;
    const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                       type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    const int room = check ? width - kCheckBoxLead - 2 : width - kButtonPadding;
    const int needed = TextSize(control, text, DT_SINGLELINE, 10000).cx;
    if (needed > room) {
      return "\"" + platform::ToUtf8(text) + "\" takes " + std::to_string(needed) + " pixels, the button has " +
             std::to_string(room);
    }
  }
  return "";
}

struct Shape {
  const char* name;
  bool landscape;
};

class DialogLayoutTest : public testing::TestWithParam<Shape> {};

TEST_P(DialogLayoutTest, EveryControlShowsWhole) {
  ScriptedScreen screen({}, GetParam().landscape);
  ui_test::TestWindow owner([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); });
  for (const int id : TemplateIds(GetParam().landscape)) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), owner.hwnd, Plain, 0);
    ASSERT_NE(dialog, nullptr);
    std::vector<HWND> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) controls.push_back(c);
    }
    std::map<HWND, HWND> buddies;
    for (HWND c : controls) {
      if (ClassOf(c) != u"msctls_updown32" || !(GetWindowLongW(c, GWL_STYLE) & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) continue;
      HWND field = GetWindow(c, GW_HWNDPREV);
      SendMessageW(c, UDM_SETBUDDY, reinterpret_cast<WPARAM>(field), 0);
      buddies[c] = field;
      buddies[field] = c;
    }
    RECT client{};
    GetClientRect(dialog, &client);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const RECT box = BoxOf(dialog, controls[i]);
      const std::string name = "control " + std::to_string(GetDlgCtrlID(controls[i])) + " \"" +
                               platform::ToUtf8(WindowText(controls[i])) + "\"";
      EXPECT_TRUE(box.left >= client.left && box.top >= client.top && box.right <= client.right &&
                  box.bottom <= client.bottom)
          << name << " reaches out of the dialog's " << client.right << " x " << client.bottom;
      const std::string fault = TextFault(controls[i], box);
      EXPECT_EQ(fault, "") << name;
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const RECT other = BoxOf(dialog, controls[j]);
        RECT both{};
        EXPECT_FALSE(IntersectRect(&both, &box, &other))
            << name << " and control " << GetDlgCtrlID(controls[j]) << " \""
            << platform::ToUtf8(WindowText(controls[j])) << "\" overlap by " << both.right - both.left << " x "
            << both.bottom - both.top;
      }
    }
    DestroyWindow(dialog);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLayoutTest,
                         testing::Values(Shape{"portrait", false}, Shape{"landscape", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
