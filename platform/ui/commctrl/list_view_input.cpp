// The list view's keys, pointer and scrolling. Up/Down/Home/End/Page keys
// move the focused and selected row (in a dialog Up and Down past the ends
// move on); Enter reports NM_RETURN; taps select a row or, on the header,
// report LVN_COLUMNCLICK.
#include <algorithm>

#include "platform/ui/commctrl/list_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control_support.h"

namespace platform {
namespace {

RECT Client(const ListView& view) {
  RECT client{};
  GetClientRect(view.self, &client);
  return client;
}

int Page(const ListView& view) { return std::max(1, RowsPerPage(view)); }

int MaxTop(const ListView& view) { return std::max(0, int(view.items.size()) - Page(view)); }

int MaxScrollX(const ListView& view) { return std::max(0, TotalColumnWidth(view) - int(Client(view).right)); }

int HorizontalStep(const ListView& view) { return std::max(8, RowHeight(view) * 2); }

// Whether the key moves the focused row.
bool HasRowTowards(const ListView& view, UINT key) {
  const int count = int(view.items.size());
  const int focus = NextItem(view, -1, LVNI_FOCUSED);
  return count > 0 && (focus < 0 || (key == VK_UP ? focus > 0 : focus < count - 1));
}

void OnKeyDown(ListView& view, WPARAM key) {
  HWND self = view.self;
  NMLVKEYDOWN down{};
  down.wVKey = WORD(key);
  NotifyParent(view, down.hdr, LVN_KEYDOWN);
  if (!IsWindow(self)) return;

  int count = int(view.items.size());
  int focus = NextItem(view, -1, LVNI_FOCUSED);
  int target = -1;
  switch (key) {
    case VK_DOWN:
      target = focus < 0 ? 0 : std::min(focus + 1, count - 1);
      break;
    case VK_UP:
      target = focus < 0 ? 0 : std::max(focus - 1, 0);
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    case VK_NEXT:
      target = std::min(std::max(focus, 0) + Page(view) - 1, count - 1);
      break;
    case VK_PRIOR:
      target = std::max(focus - Page(view) + 1, 0);
      break;
    case VK_LEFT:
      ScrollHorizontally(view, view.scrollX - HorizontalStep(view));
      return;
    case VK_RIGHT:
      ScrollHorizontally(view, view.scrollX + HorizontalStep(view));
      return;
    case VK_RETURN: {
      NMHDR header{};
      NotifyParent(view, header, NM_RETURN);
      if (IsWindow(self) && ValidItem(view, focus)) NotifyActivate(view, LVN_ITEMACTIVATE, focus, 0, POINT{0, 0});
      return;
    }
    default:
      return;
  }
  if (count > 0) SelectOnly(view, target);
}

void OnPress(ListView& view, POINT at, bool doubleClick) {
  HWND self = view.self;
  if (GetFocus() != self) SetFocus(self);
  if (!IsWindow(self)) return;
  view.pressedAt = at;
  view.doubleClick = doubleClick;
  int column = HeaderColumnAt(view, at);
  if (column >= 0) {
    if (ListStyle(view) & LVS_NOSORTHEADER) return;
    view.pressedColumn = column;
    SetCapture(self);
    InvalidateRect(self, nullptr, FALSE);
    return;
  }
  if (at.y < HeaderHeight(view)) return;
  view.pressedBody = true;
  SetCapture(self);
  int subItem = -1;
  int index = HitTest(view, at, &subItem, nullptr);
  if (index >= 0) {
    SelectOnly(view, index);
  } else {
    // A tap on empty space clears the selection; the focus stays where it was.
    SetItemState(view, -1, 0, LVIS_SELECTED);
  }
  if (doubleClick && IsWindow(self)) {
    NotifyActivate(view, NM_DBLCLK, index, subItem, at);
    if (IsWindow(self) && index >= 0) NotifyActivate(view, LVN_ITEMACTIVATE, index, subItem, at);
  }
}

void OnRelease(ListView& view, POINT at) {
  HWND self = view.self;
  if (GetCapture() == self) ReleaseCapture();
  if (view.pressedColumn >= 0) {
    int column = view.pressedColumn;
    view.pressedColumn = -1;
    InvalidateRect(self, nullptr, FALSE);
    if (HeaderColumnAt(view, at) == column) NotifyItem(view, LVN_COLUMNCLICK, -1, column);
    return;
  }
  if (!view.pressedBody) return;
  view.pressedBody = false;
  if (view.doubleClick) return;  // the double click has been reported
  int subItem = -1;
  int index = HitTest(view, view.pressedAt, &subItem, nullptr);
  NotifyActivate(view, NM_CLICK, index, subItem, view.pressedAt);
}

int ScrollTarget(WORD code, int position, int page, int line, int last, int track) {
  switch (code) {
    case SB_LINEUP:
      return position - line;
    case SB_LINEDOWN:
      return position + line;
    case SB_PAGEUP:
      return position - page;
    case SB_PAGEDOWN:
      return position + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return track;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return last;
    default:
      return position;
  }
}

}  // namespace

void UpdateScrollBars(ListView& view) {
  if (view.updatingBars) return;
  view.updatingBars = true;
  view.topIndex = std::clamp(view.topIndex, 0, MaxTop(view));
  view.scrollX = std::clamp(view.scrollX, 0, MaxScrollX(view));
  if (!(ListStyle(view) & LVS_NOSCROLL)) {
    SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(view.items.size()) - 1,
                        UINT(Page(view)), view.topIndex, 0};
    if (view.items.empty()) vertical.nMax = 0;
    SetScrollInfo(view.self, SB_VERT, &vertical, TRUE);
    SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                          std::max(0, TotalColumnWidth(view) - 1), UINT(std::max<LONG>(0, Client(view).right)),
                          view.scrollX, 0};
    SetScrollInfo(view.self, SB_HORZ, &horizontal, TRUE);
    // A bar that came or went changed the client area.
    view.topIndex = std::clamp(view.topIndex, 0, MaxTop(view));
    view.scrollX = std::clamp(view.scrollX, 0, MaxScrollX(view));
  }
  view.updatingBars = false;
}

void ScrollToRow(ListView& view, int top) {
  top = std::clamp(top, 0, MaxTop(view));
  if (top == view.topIndex) return;
  view.topIndex = top;
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
}

void ScrollHorizontally(ListView& view, int x) {
  x = std::clamp(x, 0, MaxScrollX(view));
  if (x == view.scrollX) return;
  view.scrollX = x;
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
}

bool EnsureVisible(ListView& view, int index) {
  if (!ValidItem(view, index)) return false;
  int page = Page(view);
  if (index < view.topIndex) {
    ScrollToRow(view, index);
  } else if (index >= view.topIndex + page) {
    ScrollToRow(view, index - page + 1);
  }
  return true;
}

LRESULT HandleInputMessage(ListView& view, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_GETDLGCODE:
      return controls::ListDialogCode(lParam, [&view](UINT key) { return HasRowTowards(view, key); });
    case WM_KEYDOWN:
      OnKeyDown(view, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnPress(view, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      OnRelease(view, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CANCELMODE:
      view.pressedColumn = -1;
      view.pressedBody = false;
      if (GetCapture() == view.self) ReleaseCapture();
      InvalidateRect(view.self, nullptr, FALSE);
      return 0;
    case WM_VSCROLL: {
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(view.self, SB_VERT, &info);
      ScrollToRow(view, ScrollTarget(LOWORD(wParam), view.topIndex, Page(view), 1, MaxTop(view), info.nTrackPos));
      return 0;
    }
    case WM_HSCROLL: {
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(view.self, SB_HORZ, &info);
      int page = std::max<int>(1, Client(view).right);
      ScrollHorizontally(view, ScrollTarget(LOWORD(wParam), view.scrollX, page, HorizontalStep(view),
                                            MaxScrollX(view), info.nTrackPos));
      return 0;
    }
    case WM_SIZE:
      UpdateScrollBars(view);
      InvalidateRect(view.self, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      InvalidateRect(view.self, nullptr, TRUE);
      NMHDR header{};
      NotifyParent(view, header, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case LVM_ENSUREVISIBLE:
      return EnsureVisible(view, int(static_cast<std::intptr_t>(wParam))) ? TRUE : FALSE;
    case LVM_SCROLL: {
      int rowHeight = RowHeight(view);
      auto dy = int(lParam);
      // Report view scrolls whole rows, rounding away from zero.
      int rows = dy >= 0 ? (dy + rowHeight - 1) / rowHeight : -((-dy + rowHeight - 1) / rowHeight);
      ScrollHorizontally(view, view.scrollX + int(static_cast<std::intptr_t>(wParam)));
      ScrollToRow(view, view.topIndex + rows);
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return view.topIndex;
    case LVM_GETCOUNTPERPAGE:
      return RowsPerPage(view);
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      auto index = int(static_cast<std::intptr_t>(wParam));
      if (!rect || !ValidItem(view, index)) return FALSE;
      *rect = ItemRect(view, index, rect->left);
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!hit) return -1;
      hit->iItem = HitTest(view, hit->pt, &hit->iSubItem, &hit->flags);
      if (hit->iItem < 0) hit->iSubItem = 0;
      return hit->iItem;
    }
    default:
      handled = false;
      return 0;
  }
}

}  // namespace platform
