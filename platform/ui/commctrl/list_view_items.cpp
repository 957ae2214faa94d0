// The list view's data: columns, items and sub-items, item states and the
// notifications that go with them. An index out of range is answered with
// -1 or FALSE and changes nothing.
#include <algorithm>
#include <numeric>

#include "platform/sys/wide_string.h"
#include "platform/ui/commctrl/list_view.h"

namespace platform {
namespace {

const std::u16string& TextOf(const ListItem& item, int subItem) {
  static const std::u16string kEmpty;
  return subItem >= 0 && std::size_t(subItem) < item.texts.size() ? item.texts[std::size_t(subItem)] : kEmpty;
}

void SetText(ListItem& item, int subItem, LPCWSTR text) {
  if (item.texts.size() <= std::size_t(subItem)) item.texts.resize(std::size_t(subItem) + 1);
  item.texts[std::size_t(subItem)] = text ? text : u"";
}

// Copies into a caller's buffer of `capacity` characters; answers the length copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  int length = std::min<int>(int(text.size()), capacity - 1);
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = u'\0';
  return length;
}

bool ValidColumn(const ListView& view, int index) { return index >= 0 && std::size_t(index) < view.columns.size(); }

// Sub-items exist for every column (item text alone when there are none).
bool ValidSubItem(const ListView& view, int subItem) {
  return subItem >= 0 && std::size_t(subItem) < std::max<std::size_t>(1, view.columns.size());
}

bool ChangeState(ListView& view, int index, UINT newState) {
  UINT oldState = view.items[std::size_t(index)].state;
  if (oldState == newState) return true;
  HWND self = view.self;
  if (NotifyItem(view, LVN_ITEMCHANGING, index, 0, LVIF_STATE, oldState, newState) != 0) return false;
  // The parent may have removed the item, or the whole control, meanwhile.
  if (!IsWindow(self) || !ValidItem(view, index)) return false;
  oldState = view.items[std::size_t(index)].state;
  view.items[std::size_t(index)].state = newState;
  InvalidateItem(view, index);
  NotifyItem(view, LVN_ITEMCHANGED, index, 0, LVIF_STATE, oldState, newState);
  return true;
}

// Takes `bits` off every item but `keep`.
void ClearOthers(ListView& view, int keep, UINT bits) {
  HWND self = view.self;
  for (int i = 0; IsWindow(self) && ValidItem(view, i); ++i) {
    UINT state = view.items[std::size_t(i)].state;
    if (i != keep && (state & bits)) ChangeState(view, i, state & ~bits);
  }
}

int SortedPosition(const ListView& view, const std::u16string& text) {
  DWORD style = ListStyle(view);
  bool descending = style & LVS_SORTDESCENDING;
  auto at = std::find_if(view.items.begin(), view.items.end(), [&](const ListItem& item) {
    int order = CompareNoCase16(TextOf(item, 0), text);
    return descending ? order < 0 : order > 0;
  });
  return int(at - view.items.begin());
}

int InsertColumn(ListView& view, int index, const LVCOLUMNW* column) {
  if (!column || index < 0) return -1;
  index = std::min<int>(index, int(view.columns.size()));
  ListColumn added;
  added.subItem = index;
  if ((column->mask & LVCF_TEXT) && column->pszText) added.text = column->pszText;
  if (column->mask & LVCF_WIDTH) added.width = std::max(0, column->cx);
  if (column->mask & LVCF_FMT) added.format = column->fmt & LVCFMT_JUSTIFYMASK;
  if (column->mask & LVCF_SUBITEM) added.subItem = std::max(0, column->iSubItem);
  if (index == 0) added.format = LVCFMT_LEFT;  // the first column is always left-aligned
  view.columns.insert(view.columns.begin() + index, std::move(added));
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
  return index;
}

BOOL SetColumn(ListView& view, int index, const LVCOLUMNW* column) {
  if (!column || !ValidColumn(view, index)) return FALSE;
  ListColumn& target = view.columns[std::size_t(index)];
  if (column->mask & LVCF_TEXT) target.text = column->pszText ? column->pszText : u"";
  if (column->mask & LVCF_WIDTH) target.width = std::max(0, column->cx);
  if ((column->mask & LVCF_FMT) && index != 0) target.format = column->fmt & LVCFMT_JUSTIFYMASK;
  if (column->mask & LVCF_SUBITEM) target.subItem = std::max(0, column->iSubItem);
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
  return TRUE;
}

BOOL GetColumn(const ListView& view, int index, LVCOLUMNW* column) {
  if (!column || !ValidColumn(view, index)) return FALSE;
  const ListColumn& source = view.columns[std::size_t(index)];
  if (column->mask & LVCF_TEXT) CopyOut(source.text, column->pszText, column->cchTextMax);
  if (column->mask & LVCF_WIDTH) column->cx = source.width;
  if (column->mask & LVCF_FMT) column->fmt = source.format;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = source.subItem;
  return TRUE;
}

BOOL SetColumnWidth(ListView& view, int index, int width) {
  if (!ValidColumn(view, index)) return FALSE;
  ListColumn& column = view.columns[std::size_t(index)];
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    int widest = 0;
    for (const ListItem& item : view.items) widest = std::max(widest, TextWidth(view, TextOf(item, column.subItem)));
    int needed = widest + 2 * kCellPadding;
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
      needed = std::max(needed, TextWidth(view, column.text) + 2 * kCellPadding);
      // The last column also takes whatever room is left to its right.
      if (std::size_t(index) + 1 == view.columns.size()) {
        RECT client{};
        GetClientRect(view.self, &client);
        needed = std::max(needed, int(client.right) - (TotalColumnWidth(view) - column.width));
      }
    }
    width = needed;
  }
  column.width = std::max(0, width);
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
  return TRUE;
}

int InsertItem(ListView& view, const LVITEMW* item) {
  if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
  std::u16string text = (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : u"";
  int index = (ListStyle(view) & (LVS_SORTASCENDING | LVS_SORTDESCENDING))
                  ? SortedPosition(view, text)
                  : std::min<int>(item->iItem, int(view.items.size()));
  ListItem added;
  added.texts.push_back(std::move(text));
  if (item->mask & LVIF_PARAM) added.param = item->lParam;
  if (item->mask & LVIF_IMAGE) added.image = item->iImage;
  if (item->mask & LVIF_INDENT) added.indent = item->iIndent;
  UINT state = (item->mask & LVIF_STATE) ? item->state & item->stateMask : 0;
  // Selection and focus go through the state change below so that they stay unique.
  added.state = state & ~(LVIS_SELECTED | LVIS_FOCUSED);
  view.items.insert(view.items.begin() + index, std::move(added));
  if (view.selectionMark >= index) ++view.selectionMark;
  if (index < view.topIndex) ++view.topIndex;
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
  HWND self = view.self;
  NotifyItem(view, LVN_INSERTITEM, index);
  if (!IsWindow(self)) return -1;
  UINT special = state & (LVIS_SELECTED | LVIS_FOCUSED);
  if (special && ValidItem(view, index)) SetItemState(view, index, special, special);
  return index;
}

BOOL SetItem(ListView& view, const LVITEMW* item) {
  if (!item || !ValidItem(view, item->iItem) || !ValidSubItem(view, item->iSubItem)) return FALSE;
  ListItem& target = view.items[std::size_t(item->iItem)];
  if (item->mask & LVIF_TEXT) SetText(target, item->iSubItem, item->pszText);
  if (item->iSubItem == 0) {
    if (item->mask & LVIF_PARAM) target.param = item->lParam;
    if (item->mask & LVIF_IMAGE) target.image = item->iImage;
    if (item->mask & LVIF_INDENT) target.indent = item->iIndent;
  }
  InvalidateItem(view, item->iItem);
  if (item->iSubItem == 0 && (item->mask & LVIF_STATE)) return SetItemState(view, item->iItem, item->state, item->stateMask);
  return TRUE;
}

BOOL GetItem(const ListView& view, LVITEMW* item) {
  if (!item || !ValidItem(view, item->iItem) || !ValidSubItem(view, item->iSubItem)) return FALSE;
  const ListItem& source = view.items[std::size_t(item->iItem)];
  if (item->mask & LVIF_TEXT) CopyOut(TextOf(source, item->iSubItem), item->pszText, item->cchTextMax);
  if (item->mask & LVIF_PARAM) item->lParam = source.param;
  if (item->mask & LVIF_STATE) item->state = source.state & item->stateMask;
  if (item->mask & LVIF_IMAGE) item->iImage = source.image;
  if (item->mask & LVIF_INDENT) item->iIndent = source.indent;
  return TRUE;
}

BOOL DeleteItem(ListView& view, int index) {
  if (!ValidItem(view, index)) return FALSE;
  HWND self = view.self;
  std::size_t count = view.items.size();
  NotifyItem(view, LVN_DELETEITEM, index);
  // The parent may have changed the list while it was told; then nothing is removed.
  if (!IsWindow(self) || view.items.size() != count) return FALSE;
  view.items.erase(view.items.begin() + index);
  if (view.selectionMark == index) view.selectionMark = -1;
  else if (view.selectionMark > index) --view.selectionMark;
  if (view.topIndex > index) --view.topIndex;
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
  return TRUE;
}

BOOL DeleteAllItems(ListView& view) {
  if (view.items.empty()) return TRUE;
  HWND self = view.self;
  bool each = NotifyItem(view, LVN_DELETEALLITEMS, -1) == 0;
  for (int i = 0; each && IsWindow(self) && ValidItem(view, i); ++i) NotifyItem(view, LVN_DELETEITEM, i);
  if (!IsWindow(self)) return FALSE;
  view.items.clear();
  view.selectionMark = -1;
  view.topIndex = 0;
  UpdateScrollBars(view);
  InvalidateRect(view.self, nullptr, TRUE);
  return TRUE;
}

BOOL SortItems(ListView& view, PFNLVCOMPARE compare, LPARAM sortParam) {
  if (!compare) return FALSE;
  std::vector<int> order(view.items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return compare(view.items[std::size_t(a)].param, view.items[std::size_t(b)].param, sortParam) < 0;
  });
  std::vector<ListItem> sorted;
  sorted.reserve(order.size());
  int mark = -1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == view.selectionMark) mark = int(i);
    sorted.push_back(std::move(view.items[std::size_t(order[i])]));
  }
  view.items = std::move(sorted);
  view.selectionMark = mark;
  InvalidateRect(view.self, nullptr, TRUE);
  return TRUE;
}

bool Matches(const ListItem& item, const LVFINDINFOW& find) {
  if (find.flags & LVFI_PARAM) return item.param == find.lParam;
  if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz) return false;
  std::u16string_view wanted(find.psz);
  std::u16string_view text(TextOf(item, 0));
  if (find.flags & LVFI_PARTIAL) text = text.substr(0, wanted.size());
  return EqualsNoCase16(text, wanted);
}

int FindItem(const ListView& view, int start, const LVFINDINFOW* find) {
  int count = int(view.items.size());
  if (!find || start < -1 || start >= count) return -1;
  for (int i = start + 1; i < count; ++i) {
    if (Matches(view.items[std::size_t(i)], *find)) return i;
  }
  if (find->flags & LVFI_WRAP) {
    for (int i = 0; i <= start; ++i) {
      if (Matches(view.items[std::size_t(i)], *find)) return i;
    }
  }
  return -1;
}

}  // namespace

bool ValidItem(const ListView& view, int index) { return index >= 0 && std::size_t(index) < view.items.size(); }

LRESULT NotifyParent(ListView& view, NMHDR& header, UINT code) {
  header.hwndFrom = view.self;
  header.idFrom = UINT_PTR(GetDlgCtrlID(view.self));
  header.code = code;
  if (!view.notify) return 0;
  return SendMessageW(view.notify, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT NotifyItem(ListView& view, UINT code, int item, int subItem, UINT changed, UINT oldState, UINT newState,
                   POINT at) {
  NMLISTVIEW change{};
  change.iItem = item;
  change.iSubItem = subItem;
  change.uChanged = changed;
  change.uOldState = oldState;
  change.uNewState = newState;
  change.ptAction = at;
  if (ValidItem(view, item)) change.lParam = view.items[std::size_t(item)].param;
  return NotifyParent(view, change.hdr, code);
}

void NotifyActivate(ListView& view, UINT code, int item, int subItem, POINT at) {
  NMITEMACTIVATE activate{};
  activate.iItem = item;
  activate.iSubItem = subItem;
  activate.ptAction = at;
  if (ValidItem(view, item)) {
    activate.uNewState = view.items[std::size_t(item)].state;
    activate.lParam = view.items[std::size_t(item)].param;
  }
  NotifyParent(view, activate.hdr, code);
}

bool SetItemState(ListView& view, int index, UINT state, UINT mask) {
  HWND self = view.self;
  if (index == -1) {
    for (int i = 0; IsWindow(self) && ValidItem(view, i); ++i) SetItemState(view, i, state, mask);
    return true;
  }
  if (!ValidItem(view, index)) return false;
  UINT oldState = view.items[std::size_t(index)].state;
  UINT newState = (oldState & ~mask) | (state & mask);
  if (newState == oldState) return true;
  bool single = ListStyle(view) & LVS_SINGLESEL;
  if ((newState & LVIS_FOCUSED) && !(oldState & LVIS_FOCUSED)) ClearOthers(view, index, LVIS_FOCUSED);
  if (!IsWindow(self)) return false;
  if (single && (newState & LVIS_SELECTED) && !(oldState & LVIS_SELECTED)) ClearOthers(view, index, LVIS_SELECTED);
  if (!IsWindow(self) || !ValidItem(view, index)) return false;
  oldState = view.items[std::size_t(index)].state;
  return ChangeState(view, index, (oldState & ~mask) | (state & mask));
}

int NextItem(const ListView& view, int start, UINT flags) {
  int count = int(view.items.size());
  if (start < -1 || start >= count) return -1;
  UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED);
  int step = (flags & LVNI_ABOVE) ? -1 : 1;
  if (step < 0 && start < 0) return -1;
  for (int i = start + step; i >= 0 && i < count; i += step) {
    if ((view.items[std::size_t(i)].state & wanted) == wanted) return i;
  }
  return -1;
}

void SelectOnly(ListView& view, int index) {
  if (!ValidItem(view, index)) return;
  HWND self = view.self;
  if (!(ListStyle(view) & LVS_SINGLESEL)) ClearOthers(view, index, LVIS_SELECTED);
  if (!IsWindow(self)) return;
  SetItemState(view, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (!IsWindow(self)) return;
  view.selectionMark = index;
  EnsureVisible(view, index);
}

LRESULT HandleDataMessage(ListView& view, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  auto index = int(static_cast<std::intptr_t>(wParam));
  switch (message) {
    case LVM_INSERTCOLUMNW:
      return InsertColumn(view, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
      return SetColumn(view, index, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
      return GetColumn(view, index, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
      if (!ValidColumn(view, index)) return FALSE;
      view.columns.erase(view.columns.begin() + index);
      UpdateScrollBars(view);
      InvalidateRect(view.self, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return ValidColumn(view, index) ? view.columns[std::size_t(index)].width : 0;
    case LVM_SETCOLUMNWIDTH:
      return SetColumnWidth(view, index, short(LOWORD(DWORD(lParam))));
    case LVM_INSERTITEMW:
      return InsertItem(view, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW:
      return SetItem(view, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
      return GetItem(view, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || !ValidItem(view, index) || !ValidSubItem(view, item->iSubItem)) return FALSE;
      SetText(view.items[std::size_t(index)], item->iSubItem, item->pszText);
      InvalidateItem(view, index);
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item) return 0;
      if (!ValidItem(view, index) || !ValidSubItem(view, item->iSubItem)) return CopyOut(u"", item->pszText, item->cchTextMax);
      return CopyOut(TextOf(view.items[std::size_t(index)], item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      return item && SetItemState(view, index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      return ValidItem(view, index) ? LRESULT(view.items[std::size_t(index)].state & UINT(lParam)) : 0;
    case LVM_GETITEMCOUNT:
      return LRESULT(view.items.size());
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(view.items.begin(), view.items.end(),
                           [](const ListItem& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_GETNEXTITEM:
      return NextItem(view, index, UINT(LOWORD(DWORD(lParam))));
    case LVM_DELETEITEM:
      return DeleteItem(view, index);
    case LVM_DELETEALLITEMS:
      return DeleteAllItems(view);
    case LVM_SORTITEMS:
      return SortItems(view, reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam));
    case LVM_FINDITEMW:
      return FindItem(view, index, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_GETSELECTIONMARK:
      return view.selectionMark;
    case LVM_SETSELECTIONMARK: {
      int previous = view.selectionMark;
      auto mark = int(lParam);
      view.selectionMark = ValidItem(view, mark) ? mark : -1;
      return previous;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD previous = view.exStyle;
      DWORD mask = wParam ? DWORD(wParam) : ~DWORD{0};
      view.exStyle = (view.exStyle & ~mask) | (DWORD(lParam) & mask);
      InvalidateRect(view.self, nullptr, TRUE);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return view.exStyle;
    case LVM_SETBKCOLOR:
      view.background = COLORREF(lParam);
      InvalidateRect(view.self, nullptr, TRUE);
      return TRUE;
    case LVM_GETBKCOLOR:
      return view.background;
    case LVM_SETTEXTCOLOR:
      view.textColour = COLORREF(lParam);
      InvalidateRect(view.self, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return view.textColour;
    case LVM_GETSTRINGWIDTHW:
      return lParam ? TextWidth(view, reinterpret_cast<LPCWSTR>(lParam)) : 0;
    case LVM_REDRAWITEMS:
      for (int i = std::max(0, index); i <= int(lParam) && ValidItem(view, i); ++i) InvalidateItem(view, i);
      return TRUE;
    default:
      handled = false;
      return 0;
  }
}

}  // namespace platform
