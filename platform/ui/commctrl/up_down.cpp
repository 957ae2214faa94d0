// The up-down control "msctls_updown32": two arrows stepping a position
// within a range. Every step is first offered to the parent as UDN_DELTAPOS
// (a nonzero answer refuses it); with UDS_SETBUDDYINT the buddy window's text
// (or, for a list box buddy, its current row, or the caret row of a list of
// several choices) follows the position.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/commctrl/buddy_keys.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/commctrl/procedures.h"
#include "platform/ui/commctrl/up_down_number.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/listbox.h"

namespace platform {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatDelay = 400;  // ms before a held arrow starts repeating
constexpr UINT kRepeatPeriod = 100;

enum class Arrow { kNone, kDecrement, kIncrement };

struct UpDown {
  HWND self = nullptr;
  HWND notify = nullptr;
  HWND buddy = nullptr;
  bool buddyIsListBox = false;
  // The default range runs from 100 down to 0, so the up arrow lowers the
  // number unless the owner sets a range.
  int minimum = 100;
  int maximum = 0;
  int position = 0;
  int base = 10;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  Arrow pressed = Arrow::kNone;
  DWORD pressedSince = 0;
};

UpDown* Get(HWND window) { return reinterpret_cast<UpDown*>(GetWindowLongPtrW(window, 0)); }

DWORD Style(const UpDown& s) { return DWORD(GetWindowLongW(s.self, GWL_STYLE)); }

bool SetsBuddy(const UpDown& s) { return s.buddy && (Style(s) & UDS_SETBUDDYINT); }

// The range as (low, high), whichever way round it was set; a list box buddy
// brings its own rows as the range.
std::pair<int, int> Bounds(const UpDown& s) {
  if (s.buddyIsListBox && SetsBuddy(s)) {
    auto count = int(SendMessageW(s.buddy, LB_GETCOUNT, 0, 0));
    return {0, std::max(0, count - 1)};
  }
  return {std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum)};
}

int Clamp(const UpDown& s, int value) {
  auto [low, high] = Bounds(s);
  return std::clamp(value, low, high);
}

// Whether the window's class is `name` (compared without case).
bool HasClass(HWND window, std::u16string_view name) {
  WCHAR buffer[16] = {};
  const int length = GetClassNameW(window, buffer, 16);
  return EqualsNoCase16(std::u16string_view(buffer, std::size_t(length)), name);
}

// Takes the position from the buddy; false when the buddy holds no valid number.
bool ReadBuddy(UpDown& s) {
  if (!SetsBuddy(s)) return true;
  if (s.buddyIsListBox) {
    auto row = int(SendMessageW(s.buddy, LB_GETCURSEL, 0, 0));
    if (row < 0) return false;
    s.position = row;
    return true;
  }
  int length = int(SendMessageW(s.buddy, WM_GETTEXTLENGTH, 0, 0));
  std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
  int got = int(SendMessageW(s.buddy, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::size_t(std::clamp(got, 0, length)));
  auto value = ParseUpDownNumber(text, s.base);
  if (!value) return false;
  s.position = Clamp(s, *value);
  return true;
}

// byUser: the step came from the arrows, so a list box buddy's parent hears of it.
void WriteBuddy(UpDown& s, bool byUser) {
  if (!SetsBuddy(s)) return;
  if (s.buddyIsListBox) {
    // A list of several choices keeps its selection: the arrows move its
    // caret, and the row there is chosen or not with the list's own keys.
    if (GetWindowLongW(s.buddy, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
      SendMessageW(s.buddy, LB_SETCARETINDEX, WPARAM(s.position), 0);
      return;
    }
    SendMessageW(s.buddy, LB_SETCURSEL, WPARAM(s.position), 0);
    // A choice made with the arrows is reported as if made in the list.
    if (byUser && (GetWindowLongW(s.buddy, GWL_STYLE) & LBS_NOTIFY)) {
      SendMessageW(GetParent(s.buddy), WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(s.buddy)), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(s.buddy));
    }
    return;
  }
  std::u16string text = FormatUpDownNumber(s.position, s.base, !(Style(s) & UDS_NOTHOUSANDS));
  SendMessageW(s.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int CurrentIncrement(const UpDown& s) {
  if (s.accel.empty()) return 1;
  DWORD held = (GetTickCount() - s.pressedSince) / 1000;
  UINT increment = s.accel.front().nInc;
  for (const UDACCEL& row : s.accel) {
    if (row.nSec <= held) increment = row.nInc;
  }
  return int(std::max<UINT>(increment, 1));
}

// One step towards the maximum (increment) or the minimum, offered to the
// parent first. Answers whether the parent let it through.
bool Step(UpDown& s, Arrow arrow, int amount) {
  ReadBuddy(s);
  int delta = arrow == Arrow::kIncrement ? amount : -amount;
  if (s.minimum > s.maximum && !(s.buddyIsListBox && SetsBuddy(s))) delta = -delta;

  NMUPDOWN change{};
  change.hdr.hwndFrom = s.self;
  change.hdr.idFrom = UINT_PTR(GetDlgCtrlID(s.self));
  change.hdr.code = UDN_DELTAPOS;
  change.iPos = s.position;
  change.iDelta = delta;
  HWND self = s.self;
  if (SendMessageW(s.notify, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)) != 0) return false;
  if (!IsWindow(self)) return false;

  auto [low, high] = Bounds(s);
  std::int64_t next = std::int64_t{s.position} + change.iDelta;
  if (next > high) {
    next = (Style(s) & UDS_WRAP) ? low : high;
  } else if (next < low) {
    next = (Style(s) & UDS_WRAP) ? high : low;
  }
  if (int(next) != s.position) {
    s.position = int(next);
    WriteBuddy(s, true);
    if (!IsWindow(self)) return true;
  }
  WORD scroll = (Style(s) & UDS_HORZ) ? WORD(WM_HSCROLL) : WORD(WM_VSCROLL);
  SendMessageW(s.notify, scroll, MAKEWPARAM(SB_THUMBPOSITION, WORD(s.position)), reinterpret_cast<LPARAM>(self));
  return true;
}

// The arrow a key means: Up/Down for a vertical control, Left/Right for a
// horizontal one, so the keys match the arrows drawn.
Arrow ArrowForKey(const UpDown& s, WPARAM key) {
  bool horizontal = Style(s) & UDS_HORZ;
  if (key == (horizontal ? VK_RIGHT : VK_UP)) return Arrow::kIncrement;
  if (key == (horizontal ? VK_LEFT : VK_DOWN)) return Arrow::kDecrement;
  return Arrow::kNone;
}

// The arrow a key steps, none when the control does not take the key.
Arrow ArrowTaken(const UpDown& s, WPARAM key) {
  if (!(Style(s) & UDS_ARROWKEYS) || !IsWindowEnabled(s.self)) return Arrow::kNone;
  return ArrowForKey(s, key);
}

bool OnKey(UpDown& s, WPARAM key) {
  Arrow arrow = ArrowTaken(s, key);
  if (arrow == Arrow::kNone) return false;
  Step(s, arrow, s.accel.empty() ? 1 : int(std::max<UINT>(s.accel.front().nInc, 1)));
  return true;
}

// Halves of the client area: top/bottom, or left/right for UDS_HORZ.
RECT ArrowRect(const UpDown& s, Arrow arrow) {
  RECT r{};
  GetClientRect(s.self, &r);
  if (Style(s) & UDS_HORZ) {
    int middle = (r.left + r.right) / 2;
    if (arrow == Arrow::kDecrement) r.right = middle; else r.left = middle;
  } else {
    int middle = (r.top + r.bottom) / 2;
    if (arrow == Arrow::kIncrement) r.bottom = middle; else r.top = middle;
  }
  return r;
}

Arrow HitTest(const UpDown& s, POINT p) {
  for (Arrow arrow : {Arrow::kIncrement, Arrow::kDecrement}) {
    RECT r = ArrowRect(s, arrow);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return arrow;
  }
  return Arrow::kNone;
}

void Release(UpDown& s) {
  if (s.pressed == Arrow::kNone) return;
  s.pressed = Arrow::kNone;
  KillTimer(s.self, kRepeatTimer);
  if (GetCapture() == s.self) ReleaseCapture();
  InvalidateRect(s.self, nullptr, FALSE);
  WORD scroll = (Style(s) & UDS_HORZ) ? WORD(WM_HSCROLL) : WORD(WM_VSCROLL);
  SendMessageW(s.notify, scroll, MAKEWPARAM(SB_ENDSCROLL, WORD(s.position)), reinterpret_cast<LPARAM>(s.self));
}

void OnPress(UpDown& s, POINT p) {
  HWND self = s.self;
  if (!IsWindowEnabled(self)) return;
  Arrow arrow = HitTest(s, p);
  if (arrow == Arrow::kNone) return;
  // A tap on the arrows puts the keys where the value is: in the edit or list it steps.
  if (s.buddy && (s.buddyIsListBox || HasClass(s.buddy, u"edit")) && GetFocus() != s.buddy) SetFocus(s.buddy);
  if (!IsWindow(self)) return;
  s.pressed = arrow;
  s.pressedSince = GetTickCount();
  SetCapture(s.self);
  InvalidateRect(s.self, nullptr, FALSE);
  Step(s, arrow, CurrentIncrement(s));
  if (IsWindow(self) && s.pressed == arrow) SetTimer(self, kRepeatTimer, kFirstRepeatDelay, nullptr);
}

void OnRepeat(UpDown& s) {
  if (s.pressed == Arrow::kNone || GetCapture() != s.self) {
    KillTimer(s.self, kRepeatTimer);
    s.pressed = Arrow::kNone;
    return;
  }
  SetTimer(s.self, kRepeatTimer, kRepeatPeriod, nullptr);
  Step(s, s.pressed, CurrentIncrement(s));
}

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control takes the buddy's height and
// sits inside its right (left) edge; the buddy is narrowed to make room.
void AlignWithBuddy(UpDown& s) {
  DWORD style = Style(s);
  if (!s.buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT own{};
  GetWindowRect(s.self, &own);
  int width = own.right - own.left;
  if (width <= 0) width = GetSystemMetrics(SM_CXVSCROLL) * ((style & UDS_HORZ) ? 2 : 1);
  RECT buddy{};
  GetWindowRect(s.buddy, &buddy);
  int buddyWidth = std::max<int>(0, buddy.right - buddy.left - width);
  POINT buddyOrigin{buddy.left, buddy.top};
  if (GetWindowLongW(s.buddy, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(s.buddy), &buddyOrigin);
  bool right = style & UDS_ALIGNRIGHT;
  POINT origin{right ? buddy.left + buddyWidth : buddy.left, buddy.top};
  if (style & WS_CHILD) ScreenToClient(GetParent(s.self), &origin);
  SetWindowPos(s.buddy, nullptr, right ? buddyOrigin.x : buddyOrigin.x + width, buddyOrigin.y, buddyWidth,
               buddy.bottom - buddy.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(s.self, nullptr, origin.x, origin.y, width, buddy.bottom - buddy.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND SetBuddy(UpDown& s, HWND buddy) {
  HWND previous = s.buddy;
  if (previous && (Style(s) & UDS_ARROWKEYS)) DetachBuddyKeys(previous, s.self);
  s.buddy = IsWindow(buddy) ? buddy : nullptr;
  s.buddyIsListBox = s.buddy && HasClass(s.buddy, u"listbox");
  if (s.buddy) {
    if (Style(s) & UDS_ARROWKEYS) AttachBuddyKeys(s.buddy, s.self);
    AlignWithBuddy(s);
  }
  return previous;
}

void Paint(UpDown& s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(s.self, &ps);
  RECT client{};
  GetClientRect(s.self, &client);
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1)));
  bool horizontal = Style(s) & UDS_HORZ;
  bool enabled = IsWindowEnabled(s.self);
  for (Arrow arrow : {Arrow::kIncrement, Arrow::kDecrement}) {
    RECT r = ArrowRect(s, arrow);
    UINT kind = arrow == Arrow::kIncrement ? (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP)
                                           : (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN);
    if (s.pressed == arrow) kind |= DFCS_PUSHED;
    if (!enabled) kind |= DFCS_INACTIVE;
    DrawFrameControl(dc, &r, DFC_SCROLL, kind | DFCS_FLAT);
  }
  EndPaint(s.self, &ps);
}

LRESULT PositionResult(UpDown& s) {
  bool valid = ReadBuddy(s);
  return MAKELRESULT(WORD(s.position), valid ? 0 : 1);
}

int SetPosition(UpDown& s, int value) {
  ReadBuddy(s);
  int previous = s.position;
  s.position = Clamp(s, value);
  WriteBuddy(s, false);
  InvalidateRect(s.self, nullptr, FALSE);
  return previous;
}

void SetRange(UpDown& s, int minimum, int maximum) {
  s.minimum = minimum;
  s.maximum = maximum;
  int clamped = Clamp(s, s.position);
  if (clamped != s.position) {
    s.position = clamped;
    WriteBuddy(s, false);
  }
}

LRESULT Handle(UpDown& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      s.notify = create->hwndParent;
      if (DWORD(create->style) & UDS_AUTOBUDDY) SetBuddy(s, GetWindow(s.self, GW_HWNDPREV));
      return 0;
    }
    case WM_DESTROY:
      KillTimer(s.self, kRepeatTimer);
      if (s.buddy && (Style(s) & UDS_ARROWKEYS)) DetachBuddyKeys(s.buddy, s.self);
      s.buddy = nullptr;
      return 0;
    case WM_PAINT:
      Paint(s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      if (!wParam) Release(s);
      InvalidateRect(s.self, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return (Style(s) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_KEYDOWN:
      if (OnKey(s, wParam)) return 0;
      break;
    case kUpDownBuddyKey:
      return OnKey(s, wParam) ? 1 : 0;
    case kUpDownBuddyWantsKey:
      return ArrowTaken(s, wParam) != Arrow::kNone ? 1 : 0;
    case kUpDownBuddyGone:
      if (reinterpret_cast<HWND>(wParam) == s.buddy) s.buddy = nullptr;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnPress(s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      Release(s);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer) OnRepeat(s);
      return 0;

    case UDM_SETRANGE:
      SetRange(s, short(HIWORD(DWORD(lParam))), short(LOWORD(DWORD(lParam))));
      return 0;
    case UDM_GETRANGE:
      return MAKELRESULT(WORD(s.maximum), WORD(s.minimum));
    case UDM_SETRANGE32:
      SetRange(s, int(wParam), int(lParam));
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = s.minimum;
      if (lParam) *reinterpret_cast<int*>(lParam) = s.maximum;
      return 0;
    case UDM_SETPOS:
      return WORD(SetPosition(s, short(LOWORD(DWORD(lParam)))));
    case UDM_GETPOS:
      return PositionResult(s);
    case UDM_SETPOS32:
      return SetPosition(s, int(lParam));
    case UDM_GETPOS32: {
      bool valid = ReadBuddy(s);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = valid ? FALSE : TRUE;
      return s.position;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETACCEL: {
      if (wParam == 0 || !lParam) return FALSE;
      const auto* rows = reinterpret_cast<const UDACCEL*>(lParam);
      s.accel.assign(rows, rows + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      if (lParam) {
        auto* rows = reinterpret_cast<UDACCEL*>(lParam);
        std::copy_n(s.accel.begin(), std::min<std::size_t>(wParam, s.accel.size()), rows);
      }
      return LRESULT(s.accel.size());
    }
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      int previous = s.base;
      s.base = int(wParam);
      return previous;
    }
    case UDM_GETBASE:
      return s.base;
    default:
      break;
  }
  return DefWindowProcW(s.self, message, wParam, lParam);
}

}  // namespace

LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto state = std::make_unique<UpDown>();
    state->self = window;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state.release()));
  }
  UpDown* state = Get(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, 0, 0);
    delete state;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return Handle(*state, message, wParam, lParam);
}

}  // namespace platform
