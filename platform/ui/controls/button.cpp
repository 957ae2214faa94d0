// The "BUTTON" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons, driven by the pointer and by keys (Space presses
// and releases, the action key clicks at once).
#include "platform/ui/controls/button.h"

#include "platform/ui/controls/control_support.h"

namespace platform {
namespace {

using namespace controls;

struct ButtonState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // pointer pressed on the button, capture held
  bool spaceDown = false;
  HFONT font = nullptr;
};

constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

DWORD Kind(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK; }

bool HasCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
         kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }

LRESULT DialogCode(DWORD kind) {
  switch (kind) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void SetPushed(HWND window, ButtonState& state, bool pushed) {
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  Redraw(window);
}

// The other radio buttons of the group: siblings from the one that starts
// the group (WS_GROUP) up to the next start.
void ClearRadioGroup(HWND window) {
  HWND parent = GetParent(window);
  if (!parent) return;
  HWND start = window;
  while (!(GetWindowLongW(start, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(start, GW_HWNDPREV);
    if (!previous) break;
    start = previous;
  }
  for (HWND sibling = start; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != start && (GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling != window && (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
      SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// A completed click: the automatic kinds change their check state, then
// the parent hears BN_CLICKED (which may destroy the button).
void Click(HWND window) {
  switch (Kind(window)) {
    case BS_AUTOCHECKBOX: {
      const WPARAM check = SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      SendMessageW(window, BM_SETCHECK, check, 0);
      break;
    }
    case BS_AUTO3STATE:
      SendMessageW(window, BM_SETCHECK, (SendMessageW(window, BM_GETCHECK, 0, 0) + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
      ClearRadioGroup(window);
      break;
    default:
      break;
  }
  Notify(window, BN_CLICKED);
}

void DrawLabel(HDC dc, HWND window, RECT rect, UINT format, bool enabled) {
  const std::u16string text = WindowText(window);
  if (text.empty()) return;
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), int(text.size()), &rect, format | DT_SINGLELINE | DT_VCENTER);
}

UINT HorizontalFormat(DWORD style, UINT fallback) {
  switch (style & BS_CENTER) {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return fallback;
  }
}

void PaintPush(HWND window, const ButtonState& state, HDC dc, RECT client, bool enabled, bool isDefault) {
  const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
  const int frameColour = enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT;
  Frame(dc, client, frameColour);
  RECT inner = client;
  InflateRect(&inner, -1, -1);
  if (isDefault) {
    Frame(dc, inner, frameColour);
    InflateRect(&inner, -1, -1);
  }
  if (state.pushed) {
    FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  RECT text = inner;
  if (state.pushed) OffsetRect(&text, 1, 1);
  DrawLabel(dc, window, text, HorizontalFormat(style, DT_CENTER), enabled);
  if (state.focused) {
    RECT focus = inner;
    InflateRect(&focus, -1, -1);
    DrawFocusRect(dc, &focus);
  }
}

void PaintCheck(HWND window, const ButtonState& state, HDC dc, RECT client, bool enabled) {
  const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
  const bool leftText = style & BS_LEFTTEXT;
  const int top = (client.bottom - client.top - kBoxSize) / 2;
  RECT box{leftText ? client.right - kBoxSize : client.left, top, 0, top + kBoxSize};
  box.right = box.left + kBoxSize;
  UINT frameState = IsRadio(Kind(window)) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (state.check != BST_UNCHECKED) frameState |= DFCS_CHECKED;
  if (state.pushed) frameState |= DFCS_PUSHED;
  if (!enabled || state.check == BST_INDETERMINATE) frameState |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, frameState);
  RECT text = client;
  if (leftText) text.right = box.left - kBoxGap;
  else text.left = box.right + kBoxGap;
  DrawLabel(dc, window, text, HorizontalFormat(style, DT_LEFT), enabled);
  if (state.focused) {
    // The focus frame goes around the label itself.
    const std::u16string label = WindowText(window);
    RECT focus = text;
    DrawTextW(dc, label.c_str(), int(label.size()), &focus,
              HorizontalFormat(style, DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    const int width = int(focus.right - focus.left);
    const int height = int(focus.bottom - focus.top);
    if (width <= 0) return;
    focus.top = text.top + (text.bottom - text.top - height) / 2;
    focus.bottom = focus.top + height;
    if ((style & BS_CENTER) == BS_RIGHT) focus.left = text.right - width;
    else if ((style & BS_CENTER) == BS_CENTER) focus.left = text.left + (text.right - text.left - width) / 2;
    else focus.left = text.left;
    focus.right = focus.left + width;
    InflateRect(&focus, 1, 1);
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(dc, &focus);
  }
}

void PaintGroupBox(HWND window, HDC dc, RECT client, bool enabled) {
  const std::u16string text = WindowText(window);
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
  RECT frame = client;
  frame.top += extent.cy / 2;
  Frame(dc, frame, enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
  if (text.empty()) return;
  RECT label{client.left + 6, client.top, client.left + 10 + extent.cx, client.top + extent.cy};
  SetBkMode(dc, OPAQUE);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  ExtTextOutW(dc, label.left + 2, label.top, ETO_OPAQUE, &label, text.c_str(), UINT(text.size()), nullptr);
}

void PaintOwnerDrawn(HWND window, const ButtonState& state, HDC dc, RECT client, bool enabled) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = UINT(GetDlgCtrlID(window));
  item.itemAction = ODA_DRAWENTIRE;
  if (state.pushed) item.itemState |= ODS_SELECTED;
  if (state.focused) item.itemState |= ODS_FOCUS;
  if (!enabled) item.itemState |= ODS_DISABLED;
  item.hwndItem = window;
  item.hDC = dc;
  item.rcItem = client;
  if (HWND parent = GetParent(window)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND window, ButtonState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  const bool enabled = IsWindowEnabled(window);
  HBRUSH background = ParentColours(window, dc, WM_CTLCOLORBTN);
  const DWORD kind = Kind(window);
  if (kind != BS_OWNERDRAW) FillRect(dc, &client, background);
  HGDIOBJ oldFont = SelectObject(dc, FontOrSystem(state.font));
  if (IsPush(kind)) PaintPush(window, state, dc, client, enabled, kind == BS_DEFPUSHBUTTON);
  else if (HasCheck(kind)) PaintCheck(window, state, dc, client, enabled);
  else if (kind == BS_GROUPBOX) PaintGroupBox(window, dc, client, enabled);
  else if (kind == BS_OWNERDRAW) PaintOwnerDrawn(window, state, dc, client, enabled);
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

bool Inside(HWND window, POINT point) {
  RECT client;
  GetClientRect(window, &client);
  return PtInRect(&client, point);
}

void EndTracking(ButtonState& state) {
  if (!state.tracking) return;
  state.tracking = false;
  ReleaseCapture();
}

}  // namespace

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) CreateState<ButtonState>(window);
  ButtonState* state = StateOf<ButtonState>(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  const DWORD kind = Kind(window);
  switch (message) {
    case WM_NCDESTROY:
      DeleteState<ButtonState>(window);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(kind);
    case WM_PAINT:
      Paint(window, *state);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      Redraw(window);
      return result;
    }
    case WM_ENABLE:
      if (!wParam) {
        EndTracking(*state);
        state->pushed = false;
      }
      Redraw(window);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) Redraw(window);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_SETFOCUS:
      state->focused = true;
      Redraw(window);
      if (GetWindowLongW(window, GWL_STYLE) & BS_NOTIFY) Notify(window, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      state->spaceDown = false;
      EndTracking(*state);
      state->pushed = false;
      Redraw(window);
      if (GetWindowLongW(window, GWL_STYLE) & BS_NOTIFY) Notify(window, BN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (kind == BS_GROUPBOX) break;
      if (wParam == VK_SPACE) {
        state->spaceDown = true;
        SetPushed(window, *state, true);
        return 0;
      }
      if (wParam == VK_RETURN) {  // the handset's action key
        Click(window);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && state->spaceDown) {
        state->spaceDown = false;
        const bool wasPushed = state->pushed;
        SetPushed(window, *state, false);
        if (wasPushed) Click(window);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (IsRadio(kind) || kind == BS_OWNERDRAW || (GetWindowLongW(window, GWL_STYLE) & BS_NOTIFY)) {
        Notify(window, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (kind == BS_GROUPBOX) break;
      if (GetFocus() != window) SetFocus(window);
      if (!IsWindow(window)) return 0;
      SetCapture(window);
      state->tracking = true;
      SetPushed(window, *state, true);
      return 0;
    case WM_MOUSEMOVE:
      if (state->tracking) SetPushed(window, *state, Inside(window, PointOf(lParam)));
      return 0;
    case WM_LBUTTONUP: {
      if (!state->tracking) break;
      EndTracking(*state);
      const bool wasPushed = state->pushed;
      SetPushed(window, *state, false);
      if (wasPushed && Inside(window, PointOf(lParam))) Click(window);
      return 0;
    }
    case BM_GETCHECK:
      return HasCheck(kind) ? LRESULT(state->check) : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!HasCheck(kind)) return 0;
      WPARAM check = wParam;
      if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
      if (check > BST_INDETERMINATE) check = BST_CHECKED;
      if (state->check != check) {
        state->check = check;
        Redraw(window);
      }
      return 0;
    }
    case BM_GETSTATE:
      return LRESULT(HasCheck(kind) ? state->check : 0) | (state->pushed ? BST_PUSHED : 0) |
             (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(window, *state, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
      SetWindowLongW(window, GWL_STYLE, LONG((style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK)));
      if (lParam) Redraw(window);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(window) && kind != BS_GROUPBOX) Click(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform
