/*
 * Finds the child control a parent's message came from and sends the message back to it. Candidate
 * reads the handle out of the message, NotifyingControl accepts it only as a living descendant of
 * the parent, and ReflectNotification does the sending.
 */
#include "shell/frame/reflected_notifications.h"

#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/windows.h"

namespace {

template <typename Item>
const Item* Struct(LPARAM lParam) {
  return reinterpret_cast<const Item*>(lParam);
}

// Where the handle sits depends on the message: in lParam itself or in the structure it points to.
// Null means no control, as with a menu's WM_COMMAND, whose lParam is 0.
HWND Candidate(HWND parent, UINT message, LPARAM lParam) {
  // The control-colour messages, WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return reinterpret_cast<HWND>(lParam);
  switch (message) {
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return lParam != 0 ? Struct<NMHDR>(lParam)->hwndFrom : nullptr;
    // For an owner-drawn menu hwndItem holds a menu handle, not a window.
    case WM_DRAWITEM:
      return lParam != 0 && Struct<DRAWITEMSTRUCT>(lParam)->CtlType != ODT_MENU
                 ? Struct<DRAWITEMSTRUCT>(lParam)->hwndItem
                 : nullptr;
    case WM_MEASUREITEM:
      // The structure names the control by its id only.
      return lParam != 0 && Struct<MEASUREITEMSTRUCT>(lParam)->CtlType != ODT_MENU
                 ? GetDlgItem(parent, static_cast<int>(Struct<MEASUREITEMSTRUCT>(lParam)->CtlID))
                 : nullptr;
    case WM_COMPAREITEM:
      return lParam != 0 ? Struct<COMPAREITEMSTRUCT>(lParam)->hwndItem : nullptr;
    case WM_DELETEITEM:
      return lParam != 0 ? Struct<DELETEITEMSTRUCT>(lParam)->hwndItem : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

HWND NotifyingControl(HWND parent, UINT message, LPARAM lParam) {
  HWND control = Candidate(parent, message, lParam);
  // Only a live child: a stale or foreign handle is not sent to.
  return control != nullptr && control != parent && IsChild(parent, control) ? control : nullptr;
}

bool ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND control = NotifyingControl(parent, message, lParam);
  if (control == nullptr) return false;
  // WM_COMMAND, 0x0111, arrives as 0x2111. The call waits for the control, so a structure behind
  // lParam stays valid and can carry its answer back.
  result = SendMessageW(control, OCM__BASE + message, wParam, lParam);
  return true;
}
