// What the standard controls share: their state kept in the window's extra
// bytes, notifications to the parent, colours asked of the parent, the font
// they draw with, the handset's plain frames, and what a list asks of its
// dialog.
#pragma once

#include <memory>

#include "platform/screen/virtual_keys.h"
#include "platform/ui/controls/button.h"  // the DLGC_ codes
#include "platform/ui/windows.h"

namespace platform::controls {

// The state object of a control window, made at WM_NCCREATE and deleted at
// WM_NCDESTROY; null before and after. It is kept in the first pointer of
// the window's extra bytes, so GWLP_USERDATA stays free for the program.
template <typename State>
State* StateOf(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, 0));
}

template <typename State>
State* CreateState(HWND window) {
  auto state = std::make_unique<State>();
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state.get()));
  return state.release();
}

template <typename State>
void DeleteState(HWND window) {
  std::unique_ptr<State> owned(StateOf<State>(window));
  SetWindowLongPtrW(window, 0, 0);
}

// WM_COMMAND to the parent (or owner) with the control's id and the code.
void Notify(HWND control, WORD code);

// Asks the parent for the colours of a control (message is one of the
// WM_CTLCOLOR* requests), leaving them set in dc; answers the background
// brush (the window brush when the parent gives none).
HBRUSH ParentColours(HWND control, HDC dc, UINT message);

// The font a control was given with WM_SETFONT, or the system font.
HFONT FontOrSystem(HFONT font);

// Height of one line of text in the font.
int LineHeight(HWND control, HFONT font);

// A one-pixel frame inside rect in the colour.
void Frame(HDC dc, const RECT& rect, int colourIndex);

// Whether the control draws its WS_BORDER itself, inside its client area:
// a pop-up (a combo box's list) has it drawn as its window frame instead.
bool DrawsOwnBorder(HWND control);

// Window text of a control as a string.
std::u16string WindowText(HWND window);

// A list's answer to WM_GETDLGCODE (lParam the key asked about): the arrows
// and characters, but Up or Down only while `hasRowTowards(key)`; from its
// first or last row, or out of an empty list, they move the dialog's focus
// on, as the handset's lists do.
template <typename HasRowTowards>
LRESULT ListDialogCode(LPARAM lParam, HasRowTowards hasRowTowards) {
  const LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  const bool vertical = msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN);
  return vertical && !hasRowTowards(UINT(msg->wParam)) ? code & ~DLGC_WANTARROWS : code;
}

// Pointer position of a mouse message's lParam.
inline POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace platform::controls
