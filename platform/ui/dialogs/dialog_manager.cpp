// The dialog manager's keys: focus movement over tab stops and groups,
// Enter and the left soft key for the default button, Back and the right
// soft key for Cancel.
#include <vector>

#include "platform/ui/dialogs/dialog_state.h"

namespace platform {

// A control's own WS_VISIBLE counts, not its dialog's: the dialog manager
// looks for tab stops before the dialog is shown.
bool IsUsableControl(HWND control) {
  return (GetWindowLongW(control, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

namespace {

bool IsTabStop(HWND control) {
  return (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) && IsUsableControl(control);
}

// The dialog's controls in tab order (z order, top first), descending
// into child windows that hold controls of their own.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (IsUsableControl(child)) CollectControls(child, out);
    } else {
      out.push_back(child);
    }
  }
}

bool StartsGroup(HWND control) { return GetWindowLongW(control, GWL_STYLE) & WS_GROUP; }

// The next control after `from` (cyclic, either way) that `accept` takes;
// `from` itself when no other one does.
template <typename Accept>
HWND NextAccepted(const std::vector<HWND>& controls, std::size_t from, bool previous, Accept accept) {
  const std::size_t count = controls.size();
  for (std::size_t step = 1; step < count; ++step) {
    const std::size_t index = previous ? (from + count - step) % count : (from + step) % count;
    if (accept(controls[index])) return controls[index];
  }
  return controls[from];
}

// The first and last index of the group that holds index `at`: a group
// starts at a WS_GROUP control and runs to the next one.
std::pair<std::size_t, std::size_t> GroupAround(const std::vector<HWND>& controls, std::size_t at) {
  std::size_t first = at;
  while (first > 0 && !StartsGroup(controls[first])) --first;
  std::size_t last = at;
  while (last + 1 < controls.size() && !StartsGroup(controls[last + 1])) ++last;
  return {first, last};
}

LRESULT DialogCode(HWND control, const MSG* msg) {
  return SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

void Press(HWND dialog, int id, HWND button) {
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressDefault(HWND dialog, HWND focus, LRESULT code) {
  if (focus != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    Press(dialog, GetDlgCtrlID(focus), focus);
    return;
  }
  // The action key ticks a focused check box or radio button, as it does
  // outside a dialog; the handset has no other key for it.
  if (focus != dialog && (code & DLGC_BUTTON)) {
    SendMessageW(focus, BM_CLICK, 0, 0);
    return;
  }
  const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(std::uintptr_t(answer)) != DC_HASDEFID) return;
  const int id = LOWORD(std::uintptr_t(answer));
  Press(dialog, id, GetDlgItem(dialog, id));
}

void MoveFocus(HWND dialog, HWND target) {
  if (target && target != GetFocus()) SetDialogFocus(dialog, target);
}

// Handles a key the focused control does not claim; false when the key
// is not one of the dialog manager's.
bool HandleKey(HWND dialog, HWND focus, UINT key, LRESULT code) {
  const HWND control = focus == dialog ? nullptr : focus;
  switch (key) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      MoveFocus(dialog, GetNextDlgTabItem(dialog, control, FALSE));
      return true;
    case VK_UP:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveFocus(dialog, GetNextDlgTabItem(dialog, control, key == VK_UP));
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      if ((code & DLGC_WANTARROWS) || !control) return false;
      MoveFocus(dialog, GetNextDlgGroupItem(dialog, control, key == VK_LEFT));
      return true;
    case VK_RETURN:
      PressDefault(dialog, focus, code);
      return true;
    case VK_TSOFT1:
      // Soft keys reach the dialog only when no soft-key bar took them.
      PressDefault(dialog, dialog, 0);
      return true;
    case VK_ESCAPE:
    case VK_TSOFT2:
      Press(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
      return true;
    default:
      return false;
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  if (controls.empty()) return nullptr;
  std::size_t at = 0;
  while (at < controls.size() && controls[at] != control) ++at;
  if (at == controls.size()) {
    // No starting control: the first (or last) tab stop.
    for (std::size_t i = 0; i < controls.size(); ++i) {
      HWND candidate = controls[previous ? controls.size() - 1 - i : i];
      if (IsTabStop(candidate)) return candidate;
    }
    return nullptr;
  }
  HWND next = NextAccepted(controls, at, previous, IsTabStop);
  return next == control && !IsTabStop(control) ? nullptr : next;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  std::size_t at = 0;
  while (at < controls.size() && controls[at] != control) ++at;
  if (at == controls.size()) return nullptr;
  const auto [first, last] = GroupAround(controls, at);
  const std::vector<HWND> group(controls.begin() + first, controls.begin() + last + 1);
  return NextAccepted(group, at - first, previous, IsUsableControl);
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog) || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  const UINT key = UINT(msg->wParam);
  switch (msg->message) {
    case WM_KEYDOWN: {
      HWND focus = msg->hwnd;
      const LRESULT code = DialogCode(focus, msg);
      if (!(code & DLGC_WANTALLKEYS) && HandleKey(dialog, focus, key, code)) return TRUE;
      break;
    }
    case WM_CHAR:
      // The characters of the keys above belong to the dialog manager
      // unless the control asks for them.
      if ((key == u'\t' || key == u'\r' || key == 0x1B) && !(DialogCode(msg->hwnd, msg) & DLGC_WANTALLKEYS) &&
          !(key == u'\t' && (DialogCode(msg->hwnd, msg) & DLGC_WANTTAB)))
        return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}
