// The table of built-in window classes. A control adds its row here next to
// the window procedure that its own file defines.
#include "platform/ui/system_classes.h"
#include "platform/ui/commctrl/procedures.h"

#include <mutex>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/dialogs/dialog_state.h"
#include "platform/ui/controls/static_control.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/shellbar/shellbar_classes.h"

namespace platform {
namespace {

// Each row gives name, procedure, extra bytes per window and style. Most classes reserve one
// pointer per window; the pop-up menu and the menu bar reserve nothing. A new row must stand
// before the null one, since registration stops at the first null name.
constexpr SystemClass kSystemClasses[] = {
    {u"BUTTON", ButtonWindowProc, sizeof(void*), CS_DBLCLKS},
    {u"msctls_updown32", UpDownProc, int(sizeof(void*)), 0},
    {u"LISTBOX", ListBoxWindowProc, sizeof(void*), CS_DBLCLKS},
    {u"STATIC", StaticWindowProc, sizeof(void*), CS_DBLCLKS},
    {u"SysListView32", ListViewProc, int(sizeof(void*)), CS_DBLCLKS},
    {u"#32770", DialogWindowProc, DLGWINDOWEXTRA, 0},
    {u"EDIT", EditWindowProc, int(sizeof(void*)), 0},
    {u"COMBOBOX", ComboBoxWindowProc, sizeof(void*), CS_DBLCLKS},
    {u"#32768", PopupMenuWindowProc, 0, 0},
    {u"menu_worker", MenuBarWindowProc, 0, 0},
    {nullptr, nullptr, 0, 0},  // end of table
};

}  // namespace

void RegisterSystemClasses() {
  static std::once_flag once;
  // If several threads arrive together, one registers the rows and the others wait until it is
  // done, so none returns to a half-filled set of classes.
  std::call_once(once, [] {
    for (const SystemClass& row : kSystemClasses) {
      if (!row.name) break;
      WNDCLASSW info{};
      // CS_GLOBALCLASS lets any module create windows of the class, whatever instance it passes.
      info.style = row.style | CS_GLOBALCLASS;
      info.lpfnWndProc = row.procedure;
      info.cbWndExtra = row.windowExtra;
      info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      info.lpszClassName = row.name;
      RegisterClassW(&info);
    }
  });
}

}  // namespace platform
