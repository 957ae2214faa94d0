// The "COMBOBOX" class as a drop-down list: a field showing the current
// row, and a pop-up list of the rows that the action key or a tap opens.
// The rows live in that list (a LISTBOX), so every CB_ row message is the
// list's LB_ message. The focus stays on the field while the list is open:
// keys reach the list through the field, taps reach it through a subclass.
#include "platform/ui/controls/combobox.h"

#include <algorithm>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/listbox.h"

namespace platform {
namespace {

using namespace controls;

constexpr int kDefaultDropRows = 6;

struct ComboState {
  HWND list = nullptr;
  WNDPROC listProcedure = nullptr;
  HFONT font = nullptr;
  bool focused = false;
  bool dropped = false;
  int askedHeight = 0;       // the height given to the combo box: field and open list
  int selectionAtDrop = -1;  // restored when the list is cancelled
  bool settingHeight = false;
};

// Row messages passed straight to the list, and whether they can change
// what the field shows.
struct Forward {
  UINT combo;
  UINT list;
  bool repaint;
};

constexpr Forward kForwards[] = {
    {CB_ADDSTRING, LB_ADDSTRING, true},           {CB_INSERTSTRING, LB_INSERTSTRING, true},
    {CB_DELETESTRING, LB_DELETESTRING, true},     {CB_RESETCONTENT, LB_RESETCONTENT, true},
    {CB_GETCOUNT, LB_GETCOUNT, false},            {CB_GETCURSEL, LB_GETCURSEL, false},
    {CB_SETCURSEL, LB_SETCURSEL, true},           {CB_GETLBTEXT, LB_GETTEXT, false},
    {CB_GETLBTEXTLEN, LB_GETTEXTLEN, false},      {CB_GETITEMDATA, LB_GETITEMDATA, false},
    {CB_SETITEMDATA, LB_SETITEMDATA, false},      {CB_FINDSTRING, LB_FINDSTRING, false},
    {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT, false}, {CB_SELECTSTRING, LB_SELECTSTRING, true},
    {CB_GETTOPINDEX, LB_GETTOPINDEX, false},      {CB_SETTOPINDEX, LB_SETTOPINDEX, false},
};

LRESULT ToList(const ComboState& s, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return s.list ? SendMessageW(s.list, message, wParam, lParam) : CB_ERR;
}

int Current(const ComboState& s) { return int(ToList(s, LB_GETCURSEL)); }

// The text of the current row; empty when there is none.
std::u16string CurrentRowText(const ComboState& s) {
  const int row = Current(s);
  if (row < 0) return {};
  std::u16string text(std::size_t(std::max<LRESULT>(0, ToList(s, LB_GETTEXTLEN, WPARAM(row)))) + 1, u'\0');
  text.resize(std::size_t(std::max<LRESULT>(0, ToList(s, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data())))));
  return text;
}

int ItemHeight(const ComboState& s) { return std::max(1, int(ToList(s, LB_GETITEMHEIGHT))); }

// The field: one row with a pixel of frame and a pixel of space above and
// below.
int FieldHeight(const ComboState& s) { return ItemHeight(s) + 4; }

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// The field keeps its own height.
void FitField(HWND combo, ComboState& s) {
  RECT r;
  GetWindowRect(combo, &r);
  if (int(r.bottom - r.top) == FieldHeight(s) || s.settingHeight) return;
  s.settingHeight = true;
  SetWindowPos(combo, nullptr, 0, 0, int(r.right - r.left), FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.settingHeight = false;
}

// Any other height given to the field (at creation or by a move) is the
// height of the open list, as on the device.
void TakeDropHeight(HWND combo, ComboState& s) {
  if (s.settingHeight) return;
  RECT r;
  GetWindowRect(combo, &r);
  const int height = int(r.bottom - r.top);
  if (height != FieldHeight(s)) s.askedHeight = height;
  FitField(combo, s);
}

// Where the open list goes: under the field, or above it when the work
// area has no room below.
RECT DropRect(HWND combo, const ComboState& s) {
  RECT field;
  GetWindowRect(combo, &field);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int item = ItemHeight(s);
  const int count = std::max(1, int(ToList(s, LB_GETCOUNT)));
  const int asked = s.askedHeight - FieldHeight(s);
  const int fitRows = asked >= item ? asked / item : kDefaultDropRows;
  int height = std::min(count, fitRows) * item + 2;
  RECT r{field.left, field.bottom, field.right, field.bottom + height};
  if (r.bottom > work.bottom && field.top - height >= work.top) {
    r.top = field.top - height;
    r.bottom = field.top;
  } else if (r.bottom > work.bottom) {
    r.bottom = work.bottom;
  }
  return r;
}

void Drop(HWND combo, ComboState& s) {
  if (s.dropped || !s.list) return;
  Notify(combo, CBN_DROPDOWN);
  if (!IsWindow(combo) || s.dropped) return;
  s.dropped = true;
  s.selectionAtDrop = Current(s);
  const RECT r = DropRect(combo, s);
  SetWindowPos(s.list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (s.selectionAtDrop >= 0) ToList(s, LB_SETTOPINDEX, WPARAM(s.selectionAtDrop));
  Redraw(combo);
}

// Ends a choice: accepted (CBN_SELENDOK) or cancelled (CBN_SELENDCANCEL,
// the row of the opening restored), then CBN_CLOSEUP when the list was
// open. A closed field's choice by keys is accepted at once.
void EndChoice(HWND combo, ComboState& s, bool accepted) {
  const bool wasDropped = s.dropped;
  s.dropped = false;
  if (wasDropped) ShowWindow(s.list, SW_HIDE);
  Redraw(combo);
  Notify(combo, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(combo)) return;
  if (!accepted && wasDropped && Current(s) != s.selectionAtDrop) {
    ToList(s, LB_SETCURSEL, WPARAM(s.selectionAtDrop));
    Notify(combo, CBN_SELCHANGE);
    if (!IsWindow(combo)) return;
  }
  if (wasDropped) Notify(combo, CBN_CLOSEUP);
}

// The user moved the current row (a key, a character or a tap).
void UserChanged(HWND combo, ComboState& s) {
  Redraw(combo);
  if (s.dropped) {
    Notify(combo, CBN_SELCHANGE);
    return;
  }
  Notify(combo, CBN_SELENDOK);
  if (IsWindow(combo)) Notify(combo, CBN_SELCHANGE);
}

// Passes a key or character to the list; answers whether the row moved.
bool MoveInList(ComboState& s, UINT message, WPARAM key) {
  const int before = Current(s);
  ToList(s, message, key, 1);
  return Current(s) != before;
}

// On the handset a closed field leaves Up and Down to its dialog (the
// focus moves on) and steps its row with Left and Right; the open list
// keeps all four.
bool KeyDown(HWND combo, ComboState& s, UINT key) {
  switch (key) {
    case VK_RETURN:  // the handset's action key opens the list and accepts its row
      if (s.dropped) EndChoice(combo, s, true);
      else Drop(combo, s);
      return true;
    case VK_ESCAPE:
      if (!s.dropped) return false;
      EndChoice(combo, s, false);
      return true;
    case VK_UP:
    case VK_DOWN:
      if (!s.dropped) return false;
      if (MoveInList(s, WM_KEYDOWN, key)) UserChanged(combo, s);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      if (MoveInList(s, WM_KEYDOWN, key)) UserChanged(combo, s);
      return true;
    default:
      return false;
  }
}

// Taps on the open list: pressing and dragging move the row, lifting inside
// the list accepts it.
LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
  ComboState* s = IsWindow(combo) ? StateOf<ComboState>(combo) : nullptr;
  if (!s) return DefWindowProcW(list, message, wParam, lParam);
  const WNDPROC original = s->listProcedure;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: {
      if (message == WM_MOUSEMOVE && !(wParam & MK_LBUTTON)) return 0;
      const LRESULT hit = CallWindowProcW(original, list, LB_ITEMFROMPOINT, 0, lParam);
      const int row = LOWORD(hit);
      if (HIWORD(hit) || row == Current(*s)) return 0;
      ToList(*s, LB_SETCURSEL, WPARAM(row));
      UserChanged(combo, *s);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s->dropped && !HIWORD(CallWindowProcW(original, list, LB_ITEMFROMPOINT, 0, lParam)))
        EndChoice(combo, *s, true);
      return 0;
    default:
      return CallWindowProcW(original, list, message, wParam, lParam);
  }
}

void Create(HWND combo, ComboState& s, const CREATESTRUCTW& create) {
  DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL;
  if (DWORD(create.style) & CBS_SORT) listStyle |= LBS_SORT;
  s.list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"LISTBOX", nullptr, listStyle, create.x, create.y,
                           create.cx, 0, combo, nullptr, nullptr, nullptr);
  if (!s.list) return;
  SetWindowLongPtrW(s.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
  s.listProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(s.list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProc)));
}

// The arrow button: a line apart from the text and a downward triangle,
// shown pressed while the list is open.
void DrawArrowButton(HDC dc, RECT button, bool enabled, bool pressed) {
  const int colour = enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT;
  RECT line{button.left, button.top, button.left + 1, button.bottom};
  FillRect(dc, &line, GetSysColorBrush(colour));
  button.left += 1;
  if (pressed) FillRect(dc, &button, GetSysColorBrush(COLOR_HIGHLIGHT));
  HBRUSH mark = GetSysColorBrush(pressed ? COLOR_HIGHLIGHTTEXT : colour);
  const int width = std::max(1, int(button.right - button.left) / 2) | 1;
  const int rows = (width + 1) / 2;
  const int centre = int(button.left + button.right) / 2;
  const int top = int(button.top + button.bottom - rows) / 2;
  for (int i = 0; i < rows; ++i) {
    const int half = rows - 1 - i;
    RECT row{centre - half, top + i, centre + half + 1, top + i + 1};
    FillRect(dc, &row, mark);
  }
}

void Paint(HWND combo, const ComboState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(combo, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(combo, &client);
  const bool enabled = IsWindowEnabled(combo);
  HBRUSH background = ParentColours(combo, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  Frame(dc, client, enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
  // The arrow button sits inside the frame, a square as high as the text.
  RECT inside = client;
  InflateRect(&inside, -1, -1);
  const int side = int(inside.bottom - inside.top);
  RECT button{std::max<LONG>(inside.left, inside.right - side), inside.top, inside.right, inside.bottom};
  DrawArrowButton(dc, button, enabled, s.dropped);
  RECT text{inside.left, inside.top, button.left, inside.bottom};
  if (s.focused && !s.dropped) {
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const std::u16string label = CurrentRowText(s);
  if (!label.empty()) {
    HGDIOBJ old = SelectObject(dc, FontOrSystem(s.font));
    SetBkMode(dc, TRANSPARENT);
    RECT inset = text;
    inset.left += 2;
    DrawTextW(dc, label.c_str(), int(label.size()), &inset, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
  }
  EndPaint(combo, &paint);
}

// WM_GETTEXT and WM_GETTEXTLENGTH: the current row's text.
LRESULT CurrentText(const ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::u16string text = CurrentRowText(s);
  if (message == WM_GETTEXTLENGTH) return LRESULT(text.size());
  auto* out = reinterpret_cast<LPWSTR>(lParam);
  const int room = int(wParam);
  if (!out || room <= 0) return 0;
  const std::size_t copied = std::min(text.size(), std::size_t(room - 1));
  std::copy_n(text.begin(), copied, out);
  out[copied] = 0;
  return LRESULT(copied);
}

// The keys the field takes from its dialog: the open list every arrow and
// Back, the closed field Left and Right (which the dialog would otherwise
// use to move within a group); the action key always.
LRESULT DialogCode(const ComboState& s, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | (s.dropped ? DLGC_WANTARROWS : 0);
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (!msg || msg->message != WM_KEYDOWN) return code;
  const bool closedStep = !s.dropped && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT);
  if (msg->wParam == VK_RETURN || (msg->wParam == VK_ESCAPE && s.dropped) || closedStep) code |= DLGC_WANTMESSAGE;
  return code;
}

}  // namespace

LRESULT ComboBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) CreateState<ComboState>(window);
  ComboState* s = StateOf<ComboState>(window);
  if (!s) return DefWindowProcW(window, message, wParam, lParam);
  for (const Forward& f : kForwards) {
    if (f.combo != message) continue;
    const LRESULT result = ToList(*s, f.list, wParam, lParam);
    if (f.repaint) Redraw(window);
    return result;
  }
  switch (message) {
    case WM_CREATE:
      Create(window, *s, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      if (!s->list) return -1;
      TakeDropHeight(window, *s);
      return 0;
    case WM_DESTROY:
      if (IsWindow(s->list)) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      DeleteState<ComboState>(window);
      return 0;
    case WM_SIZE:
      TakeDropHeight(window, *s);
      Redraw(window);
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(*s, lParam);
    case WM_PAINT:
      Paint(window, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return CurrentText(*s, message, wParam, lParam);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      ToList(*s, WM_SETFONT, wParam, lParam);
      FitField(window, *s);
      if (LOWORD(lParam)) Redraw(window);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      if (!wParam && s->dropped) EndChoice(window, *s, false);
      if (IsWindow(window)) Redraw(window);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(window);
      Notify(window, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->dropped) EndChoice(window, *s, false);
      if (!IsWindow(window)) return 0;
      Redraw(window);
      Notify(window, CBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(window, *s, UINT(wParam))) return 0;
      break;
    case WM_CHAR:
      if (wParam >= 0x20 && MoveInList(*s, WM_CHAR, wParam)) UserChanged(window, *s);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != window) SetFocus(window);
      if (!IsWindow(window)) return 0;
      if (s->dropped) EndChoice(window, *s, true);
      else Drop(window, *s);
      return 0;
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(window, *s);
      else if (s->dropped) EndChoice(window, *s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out) return CB_ERR;
      *out = DropRect(window, *s);
      return TRUE;
    }
    case CB_GETITEMHEIGHT:
      return wParam == WPARAM(-1) ? FieldHeight(*s) : ItemHeight(*s);
    case CB_SETITEMHEIGHT: {
      // The field (-1) is always one row high here; the rows may change.
      if (wParam == WPARAM(-1)) return CB_ERR;
      const LRESULT result = ToList(*s, LB_SETITEMHEIGHT, 0, lParam);
      FitField(window, *s);
      Redraw(window);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform
