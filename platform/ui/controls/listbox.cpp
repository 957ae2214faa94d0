// The "LISTBOX" class: rows with item data, single, multiple and extended
// selection, sorted insertion, owner-drawn fixed rows, keys (Up/Left and
// Down/Right step the row, Page, Home, End, Space and the action key; in a
// dialog Up and Down past the ends move on), the pointer, and scrolling that
// keeps the caret row in view.
#include "platform/ui/controls/listbox.h"

#include <algorithm>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/list_items.h"

namespace platform {
namespace {

using namespace controls;

struct ListBoxState {
  ListItems items;
  HFONT font = nullptr;
  int itemHeight = 16;
  bool focused = false;
  bool tracking = false;   // pointer pressed, capture held
  bool shiftDown = false;  // extended selection: Shift widens the range
  bool scrollBar = false;  // created with WS_VSCROLL (the bar itself comes and goes)
  bool fitting = false;    // resizing itself to whole rows
  int askedHeight = -1;    // the height the program gave the window
  int fittedHeight = -1;   // the height it was last fitted to
};

DWORD Style(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)); }

bool OwnerDrawn(HWND window) { return Style(window) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }

bool KeepsStrings(HWND window) { return !OwnerDrawn(window) || (Style(window) & LBS_HASSTRINGS); }

SelectionMode ModeOf(DWORD style) {
  if (style & LBS_NOSEL) return SelectionMode::None;
  if (style & LBS_EXTENDEDSEL) return SelectionMode::Extended;
  if (style & LBS_MULTIPLESEL) return SelectionMode::Multiple;
  return SelectionMode::Single;
}

RECT Inner(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  if (DrawsOwnBorder(window)) InflateRect(&r, -1, -1);
  return r;
}

// Rows wholly in view (at least one, so a one-row list still steps).
int VisibleRows(HWND window, const ListBoxState& s) {
  const RECT r = Inner(window);
  return std::max(1, int(r.bottom - r.top) / std::max(1, s.itemHeight));
}

RECT RowRect(HWND window, const ListBoxState& s, int index) {
  const RECT inner = Inner(window);
  const int top = inner.top + (index - s.items.top) * s.itemHeight;
  return RECT{inner.left, top, inner.right, top + s.itemHeight};
}

// The row under a point, -1 below the last row; `outside` tells whether the
// point lies outside the rows' area.
int RowAt(HWND window, const ListBoxState& s, POINT p, bool* outside = nullptr) {
  const RECT inner = Inner(window);
  int row = p.y < inner.top ? s.items.top - 1 : s.items.top + int(p.y - inner.top) / std::max(1, s.itemHeight);
  const bool out = !PtInRect(&inner, p) || row >= s.items.Count();
  if (outside) *outside = out;
  if (row >= s.items.Count()) row = s.items.Count() - 1;
  return std::max(row, s.items.Count() ? 0 : -1);
}

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void UpdateScrollBar(HWND window, const ListBoxState& s) {
  if (!s.scrollBar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (Style(window) & LBS_DISABLENOSCROLL) info.fMask |= SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = std::max(0, s.items.Count() - 1);
  info.nPage = UINT(VisibleRows(window, s));
  info.nPos = s.items.top;
  SetScrollInfo(window, SB_VERT, &info, TRUE);
}

// A top row that leaves no empty rows below the last.
int ClampedTop(HWND window, const ListBoxState& s, int top) {
  return std::clamp(top, 0, std::max(0, s.items.Count() - VisibleRows(window, s)));
}

void SetTop(HWND window, ListBoxState& s, int top) {
  top = ClampedTop(window, s, top);
  if (top == s.items.top) return;
  s.items.top = top;
  UpdateScrollBar(window, s);
  Redraw(window);
}

void EnsureVisible(HWND window, ListBoxState& s, int index) {
  if (!s.items.Valid(index)) return;
  const int visible = VisibleRows(window, s);
  if (index < s.items.top) SetTop(window, s, index);
  else if (index >= s.items.top + visible) SetTop(window, s, index - visible + 1);
}

// Rows changed: the scroll range, the top row and the picture follow.
void RowsChanged(HWND window, ListBoxState& s) {
  s.items.top = ClampedTop(window, s, s.items.top);
  UpdateScrollBar(window, s);
  Redraw(window);
}

// Unless told otherwise (LBS_NOINTEGRALHEIGHT), a list box is as high as
// the whole rows that fit the height it was given, so no row is ever shown
// in part; a new font fits it again from that height.
void FitWholeRows(HWND window, ListBoxState& s) {
  if (s.fitting) return;
  RECT r;
  GetWindowRect(window, &r);
  const int height = int(r.bottom - r.top);
  if (s.askedHeight < 0) s.askedHeight = height;
  if (Style(window) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) return;
  const int frame = (Style(window) & WS_BORDER) ? 2 : 0;
  const int item = std::max(1, s.itemHeight);
  const int fitted = std::max(1, (s.askedHeight - frame) / item) * item + frame;
  s.fittedHeight = fitted;
  if (fitted == height) return;
  s.fitting = true;
  SetWindowPos(window, nullptr, 0, 0, int(r.right - r.left), fitted, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.fitting = false;
}

// A snapshot of the selection, to tell whether an action changed it.
std::vector<int> Selection(const ListItems& items) {
  return items.MultipleSelection() ? items.SelectedRows() : std::vector<int>{items.Current()};
}

void NotifySelChange(HWND window) {
  if (Style(window) & LBS_NOTIFY) Notify(window, LBN_SELCHANGE);
}

// The user put the caret on `target` (a key or the pointer): the selection
// follows as the mode says. `toggle` flips the row in a multiple list;
// `extend` widens an extended selection from the anchor. Answers whether
// the selection changed.
bool UserSelect(HWND window, ListBoxState& s, int target, bool toggle, bool extend) {
  ListItems& items = s.items;
  if (!items.Valid(target)) return false;
  const auto before = Selection(items);
  items.caret = target;
  switch (items.Mode()) {
    case SelectionMode::Single:
      items.SetCurrent(target);
      items.anchor = target;
      break;
    case SelectionMode::Multiple:
      if (toggle) items.SetSelected(target, !items.IsSelected(target));
      items.anchor = target;
      break;
    case SelectionMode::Extended:
      if (toggle) {
        items.SetSelected(target, !items.IsSelected(target));
        items.anchor = target;
      } else if (extend) {
        items.SelectRange(items.anchor, target, true, true);
      } else {
        items.SelectRange(target, target, true, true);
        items.anchor = target;
      }
      break;
    case SelectionMode::None:
      break;
  }
  EnsureVisible(window, s, target);
  Redraw(window);
  return Selection(items) != before;
}

// In a single list with nothing selected the first step selects the caret
// row itself.
bool FirstStepSelectsCaret(const ListItems& items) {
  return items.Mode() == SelectionMode::Single && items.Current() < 0;
}

// The row a key moves the caret to, or -1 when the key does not move it.
int KeyTarget(HWND window, const ListBoxState& s, UINT key) {
  const ListItems& items = s.items;
  const int last = items.Count() - 1;
  if (last < 0) return -1;
  const bool unselected = FirstStepSelectsCaret(items);
  const int page = std::max(1, VisibleRows(window, s) - 1);
  switch (key) {
    case VK_UP:
    case VK_LEFT: return unselected ? items.caret : std::max(0, items.caret - 1);
    case VK_DOWN:
    case VK_RIGHT: return unselected ? items.caret : std::min(last, items.caret + 1);
    case VK_PRIOR: return std::max(0, items.caret - page);
    case VK_NEXT: return std::min(last, items.caret + page);
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -1;
  }
}

// Whether the key moves the caret, or selects the caret row it is on.
bool HasRowTowards(HWND window, const ListBoxState& s, UINT key) {
  const int target = KeyTarget(window, s, key);
  return target >= 0 && (target != s.items.caret || FirstStepSelectsCaret(s.items));
}

bool KeyDown(HWND window, ListBoxState& s, UINT key) {
  if (key == VK_SHIFT) {
    s.shiftDown = true;
    return true;
  }
  const int target = KeyTarget(window, s, key);
  bool changed = false;
  if (target >= 0) {
    changed = UserSelect(window, s, target, false, s.shiftDown);
  } else if (key == VK_SPACE || (key == VK_RETURN && s.items.Mode() == SelectionMode::Multiple)) {
    // Space, or the handset's action key in a multiple list, flips the caret row.
    if (!s.items.Valid(s.items.caret)) return true;
    changed = UserSelect(window, s, s.items.caret, s.items.Mode() != SelectionMode::Single, s.shiftDown);
  } else {
    return false;
  }
  if (changed) NotifySelChange(window);
  return true;
}

void EndTracking(ListBoxState& s) {
  if (!s.tracking) return;
  s.tracking = false;
  ReleaseCapture();
}

void PointerDown(HWND window, ListBoxState& s, WPARAM keys, POINT p) {
  if (GetFocus() != window) SetFocus(window);
  if (!IsWindow(window)) return;
  bool outside = false;
  const int row = RowAt(window, s, p, &outside);
  if (outside || row < 0) return;
  SetCapture(window);
  s.tracking = true;
  const SelectionMode mode = s.items.Mode();
  const bool toggle = mode == SelectionMode::Multiple || (mode == SelectionMode::Extended && (keys & MK_CONTROL));
  if (UserSelect(window, s, row, toggle, keys & MK_SHIFT)) NotifySelChange(window);
}

void PointerDrag(HWND window, ListBoxState& s, POINT p) {
  if (!s.tracking || s.items.Mode() == SelectionMode::Multiple) return;
  const int row = RowAt(window, s, p);
  if (row < 0 || row == s.items.caret) return;
  if (UserSelect(window, s, row, false, s.items.Mode() == SelectionMode::Extended)) NotifySelChange(window);
}

void Scroll(HWND window, ListBoxState& s, WORD request, int position) {
  const int page = VisibleRows(window, s);
  switch (request) {
    case SB_LINEUP: SetTop(window, s, s.items.top - 1); break;
    case SB_LINEDOWN: SetTop(window, s, s.items.top + 1); break;
    case SB_PAGEUP: SetTop(window, s, s.items.top - page); break;
    case SB_PAGEDOWN: SetTop(window, s, s.items.top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTop(window, s, position); break;
    case SB_TOP: SetTop(window, s, 0); break;
    case SB_BOTTOM: SetTop(window, s, s.items.Count()); break;
    default: break;
  }
}

void PaintRow(HWND window, const ListBoxState& s, HDC dc, int index, COLORREF textColour, bool enabled) {
  const RECT row = RowRect(window, s, index);
  const bool selected = s.items.IsSelected(index);
  const bool caretMark = s.focused && index == s.items.caret;
  if (OwnerDrawn(window)) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = UINT(GetDlgCtrlID(window));
    item.itemID = UINT(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (selected ? ODS_SELECTED : 0) | (caretMark ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = row;
    item.itemData = s.items.Row(index).data;
    if (HWND parent = GetParent(window)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return;
  }
  if (selected) FillRect(dc, &row, GetSysColorBrush(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
  RECT text = row;
  text.left += 2;
  const std::u16string& label = s.items.Row(index).text;
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (Style(window) & LBS_USETABSTOPS) format |= DT_EXPANDTABS;
  DrawTextW(dc, label.c_str(), int(label.size()), &text, format);
  if (caretMark) DrawFocusRect(dc, &row);
}

void Paint(HWND window, const ListBoxState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  const bool enabled = IsWindowEnabled(window);
  HBRUSH background = ParentColours(window, dc, WM_CTLCOLORLISTBOX);
  const COLORREF textColour = GetTextColor(dc);
  FillRect(dc, &client, background);
  if (DrawsOwnBorder(window)) Frame(dc, client, enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
  const RECT inner = Inner(window);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  SelectObject(dc, FontOrSystem(s.font));
  SetBkMode(dc, TRANSPARENT);
  const int rows = int(inner.bottom - inner.top + s.itemHeight - 1) / std::max(1, s.itemHeight);
  for (int i = s.items.top; i < s.items.Count() && i < s.items.top + rows; ++i) PaintRow(window, s, dc, i, textColour, enabled);
  RestoreDC(dc, saved);
  EndPaint(window, &paint);
}

void Create(HWND window, ListBoxState& s, const CREATESTRUCTW& create) {
  s.items = ListItems(ModeOf(DWORD(create.style)));
  s.itemHeight = LineHeight(window, nullptr);
  s.scrollBar = DWORD(create.style) & WS_VSCROLL;
  if (!(DWORD(create.style) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = UINT(GetDlgCtrlID(window));
  measure.itemWidth = UINT(std::max(0, create.cx));
  measure.itemHeight = UINT(s.itemHeight);
  if (HWND parent = GetParent(window)) SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  if (measure.itemHeight > 0) s.itemHeight = int(measure.itemHeight);
}

int AddRow(HWND window, ListBoxState& s, int index, LPARAM lParam, bool sorted) {
  std::u16string text;
  ULONG_PTR data = 0;
  if (KeepsStrings(window)) {
    const auto* chars = reinterpret_cast<LPCWSTR>(lParam);
    if (chars) text = chars;
  } else {
    data = ULONG_PTR(lParam);  // owner-drawn rows without strings hold the caller's value
  }
  if (sorted && KeepsStrings(window)) index = s.items.SortedPosition(text);
  const int at = s.items.Insert(index, std::move(text), data);
  if (at < 0) return int(LB_ERR);
  RowsChanged(window, s);
  return at;
}

int CopyText(const ListItems& items, int index, LPWSTR buffer) {
  if (!items.Valid(index) || !buffer) return int(LB_ERR);
  const std::u16string& text = items.Row(index).text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return int(text.size());
}

// The LB_ messages; answers false for any other message.
bool ListMessage(HWND window, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  ListItems& items = s.items;
  const int index = int(wParam);
  result = LB_ERR;
  switch (message) {
    case LB_ADDSTRING: result = AddRow(window, s, -1, lParam, Style(window) & LBS_SORT); return true;
    case LB_INSERTSTRING: result = AddRow(window, s, index, lParam, false); return true;
    case LB_DELETESTRING:
      if (items.Erase(index)) {
        RowsChanged(window, s);
        result = items.Count();
      }
      return true;
    case LB_RESETCONTENT:
      items.Clear();
      RowsChanged(window, s);
      result = TRUE;
      return true;
    case LB_GETCOUNT: result = items.Count(); return true;
    case LB_GETTEXT: result = CopyText(items, index, reinterpret_cast<LPWSTR>(lParam)); return true;
    case LB_GETTEXTLEN:
      if (items.Valid(index)) result = LRESULT(items.Row(index).text.size());
      return true;
    case LB_GETITEMDATA:
      if (items.Valid(index)) result = LRESULT(items.Row(index).data);
      return true;
    case LB_SETITEMDATA:
      if (items.Valid(index)) {
        items.SetData(index, ULONG_PTR(lParam));
        result = TRUE;
      }
      return true;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      if (text) result = items.Find(index, text, message == LB_FINDSTRINGEXACT);
      if (result < 0) result = LB_ERR;
      return true;
    }
    case LB_SELECTSTRING: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      const int found = text ? items.Find(index, text, false) : -1;
      if (found < 0) return true;
      if (items.MultipleSelection()) {
        items.SetSelected(found, true);
        items.caret = found;
      } else {
        items.SetCurrent(found);
        items.caret = items.anchor = found;
      }
      EnsureVisible(window, s, found);
      Redraw(window);
      result = found;
      return true;
    }
    case LB_SETCURSEL:
      if (items.MultipleSelection()) return true;
      if (index == -1) {  // clears the selection, yet answers LB_ERR as on the device
        items.SetCurrent(-1);
        Redraw(window);
        return true;
      }
      if (!items.Valid(index)) return true;
      items.SetCurrent(index);
      items.caret = items.anchor = index;
      EnsureVisible(window, s, index);
      Redraw(window);
      result = index;
      return true;
    case LB_GETCURSEL:
      if (items.MultipleSelection()) result = items.Count() ? items.caret : LB_ERR;
      else if (items.Current() >= 0) result = items.Current();
      return true;
    case LB_SETSEL: {
      const int row = int(lParam);
      if (!items.MultipleSelection() || (row != -1 && !items.Valid(row))) return true;
      if (row == -1) items.SelectRange(0, items.Count() - 1, wParam != 0, false);
      else items.SetSelected(row, wParam != 0);
      if (wParam && row != -1) {
        items.caret = items.anchor = row;
        EnsureVisible(window, s, row);
      }
      Redraw(window);
      result = 0;
      return true;
    }
    case LB_GETSEL:
      if (items.Valid(index)) result = items.IsSelected(index) ? 1 : 0;
      return true;
    case LB_GETSELCOUNT:
      if (items.MultipleSelection()) result = items.SelectedCount();
      return true;
    case LB_GETSELITEMS: {
      auto* out = reinterpret_cast<int*>(lParam);
      if (!items.MultipleSelection() || !out) return true;
      const auto rows = items.SelectedRows();
      const std::size_t n = std::min(rows.size(), std::size_t(std::max(0, index)));
      std::copy_n(rows.begin(), n, out);
      result = LRESULT(n);
      return true;
    }
    case LB_SELITEMRANGEEX:
    case LB_SELITEMRANGE: {
      if (!items.MultipleSelection()) return true;
      // EX: first > last deselects [last, first]; the plain form packs
      // both bounds in lParam and says in wParam whether to select.
      int first = message == LB_SELITEMRANGEEX ? index : int(LOWORD(lParam));
      int last = message == LB_SELITEMRANGEEX ? int(lParam) : int(HIWORD(lParam));
      const bool select = message == LB_SELITEMRANGEEX ? first <= last : wParam != 0;
      if (first > last) std::swap(first, last);
      first = std::max(first, 0);
      last = std::min(last, items.Count() - 1);
      if (first <= last) items.SelectRange(first, last, select, false);
      Redraw(window);
      result = 0;
      return true;
    }
    case LB_GETTOPINDEX: result = items.top; return true;
    case LB_SETTOPINDEX:
      if (!items.Valid(index) && !(index == 0 && items.Count() == 0)) return true;
      SetTop(window, s, index);
      result = 0;
      return true;
    case LB_GETCARETINDEX: result = items.Count() ? items.caret : LB_ERR; return true;
    case LB_SETCARETINDEX:
      if (!items.Valid(index)) return true;
      items.caret = index;
      EnsureVisible(window, s, index);
      Redraw(window);
      result = 0;
      return true;
    case LB_GETANCHORINDEX: result = items.anchor; return true;
    case LB_SETANCHORINDEX:
      if (!items.Valid(index)) return true;
      items.anchor = index;
      result = 0;
      return true;
    case LB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out || !items.Valid(index)) return true;
      *out = RowRect(window, s, index);
      result = TRUE;
      return true;
    }
    case LB_GETITEMHEIGHT: result = s.itemHeight; return true;
    case LB_SETITEMHEIGHT: {
      const int height = int(LOWORD(lParam));
      if (height <= 0 || height > 255) return true;
      s.itemHeight = height;
      FitWholeRows(window, s);
      RowsChanged(window, s);
      result = 0;
      return true;
    }
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int row = RowAt(window, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
      result = MAKELRESULT(WORD(std::max(row, 0)), outside ? 1 : 0);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

LRESULT ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) CreateState<ListBoxState>(window);
  ListBoxState* s = StateOf<ListBoxState>(window);
  if (!s) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  if (ListMessage(window, *s, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_NCDESTROY:
      DeleteState<ListBoxState>(window);
      return 0;
    case WM_CREATE:
      Create(window, *s, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      FitWholeRows(window, *s);
      return 0;
    case WM_GETDLGCODE:
      return ListDialogCode(lParam, [&](UINT key) { return HasRowTowards(window, *s, key); });
    case WM_PAINT:
      Paint(window, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SIZE: {
      // A height other than the one fitted last comes from the program.
      RECT r;
      GetWindowRect(window, &r);
      if (!s->fitting && int(r.bottom - r.top) != s->fittedHeight) s->askedHeight = -1;
      FitWholeRows(window, *s);
      RowsChanged(window, *s);
      EnsureVisible(window, *s, s->items.caret);
      return 0;
    }
    case WM_ENABLE:
      if (!wParam) EndTracking(*s);
      Redraw(window);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (!OwnerDrawn(window)) s->itemHeight = LineHeight(window, s->font);
      FitWholeRows(window, *s);
      RowsChanged(window, *s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(window);
      Notify(window, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->shiftDown = false;
      EndTracking(*s);
      Redraw(window);
      Notify(window, LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(window, *s, UINT(wParam))) return 0;
      break;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) s->shiftDown = false;
      break;
    case WM_CHAR: {
      // Typing a character moves to the next row that begins with it.
      const char16_t c = char16_t(wParam);
      if (c < 0x20 || !KeepsStrings(window)) break;
      const int found = s->items.Find(s->items.caret, std::u16string(1, c), false);
      if (found >= 0 && UserSelect(window, *s, found, false, false)) NotifySelChange(window);
      return 0;
    }
    case WM_LBUTTONDOWN:
      PointerDown(window, *s, wParam, PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      PointerDown(window, *s, wParam, PointOf(lParam));
      if (IsWindow(window) && (Style(window) & LBS_NOTIFY)) Notify(window, LBN_DBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      PointerDrag(window, *s, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      EndTracking(*s);
      return 0;
    case WM_VSCROLL:
      Scroll(window, *s, LOWORD(wParam), HIWORD(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform
