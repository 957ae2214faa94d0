// The list view's geometry and drawing in the handset's plain style: a
// header row of 1-pixel framed buttons, then one row per item; selected rows
// in the highlight colour (the whole row with LVS_EX_FULLROWSELECT).
#include <algorithm>
#include <cstdint>

#include "platform/ui/commctrl/list_view.h"

namespace platform {
namespace {

HFONT FontOf(const ListView& view) {
  return view.font ? view.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int LineHeight(const ListView& view) {
  if (view.lineHeight > 0) return view.lineHeight;
  HDC dc = GetDC(view.self);
  HGDIOBJ old = SelectObject(dc, FontOf(view));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(view.self, dc);
  const_cast<ListView&>(view).lineHeight = std::max<int>(1, metrics.tmHeight);
  return view.lineHeight;
}

RECT Client(const ListView& view) {
  RECT client{};
  GetClientRect(view.self, &client);
  return client;
}

int ColumnLeft(const ListView& view, int column) {
  int x = -view.scrollX;
  for (int i = 0; i < column; ++i) x += view.columns[std::size_t(i)].width;
  return x;
}

int RowTop(const ListView& view, int index) { return HeaderHeight(view) + (index - view.topIndex) * RowHeight(view); }

HBRUSH SolidBrushOf(int colourIndex) {
  return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(colourIndex + 1));
}

UINT AlignmentOf(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return DT_RIGHT;
    case LVCFMT_CENTER:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

void DrawCellText(HDC dc, const std::u16string& text, RECT cell, int format) {
  cell.left += kCellPadding;
  cell.right -= kCellPadding;
  if (cell.right <= cell.left || text.empty()) return;
  DrawTextW(dc, text.c_str(), int(text.size()), &cell,
            AlignmentOf(format) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void PaintHeader(const ListView& view, HDC dc, const RECT& client) {
  int height = HeaderHeight(view);
  if (height == 0) return;
  RECT band{client.left, 0, client.right, height};
  FillRect(dc, &band, SolidBrushOf(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (std::size_t i = 0; i < view.columns.size(); ++i) {
    const ListColumn& column = view.columns[i];
    int left = ColumnLeft(view, int(i));
    RECT cell{left, 0, left + column.width, height};
    if (cell.right <= client.left || cell.left >= client.right) continue;
    bool pressed = view.pressedColumn == int(i);
    if (pressed) {
      FillRect(dc, &cell, SolidBrushOf(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    DrawCellText(dc, column.text, cell, column.format);
    if (pressed) SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    Line(dc, cell.right - 1, 0, cell.right - 1, height);
  }
  Line(dc, client.left, height - 1, client.right, height - 1);
}

void PaintRow(const ListView& view, HDC dc, int index, const RECT& client, bool focused) {
  const ListItem& item = view.items[std::size_t(index)];
  bool showSelection = (item.state & LVIS_SELECTED) && (focused || (ListStyle(view) & LVS_SHOWSELALWAYS));
  RECT selection = ItemRect(view, index, LVIR_SELECTBOUNDS);
  if (showSelection) FillRect(dc, &selection, SolidBrushOf(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  bool fullRow = view.exStyle & LVS_EX_FULLROWSELECT;
  for (std::size_t c = 0; c < view.columns.size() || c == 0; ++c) {
    RECT cell = view.columns.empty() ? ItemRect(view, index, LVIR_BOUNDS) : SubItemRect(view, index, int(c));
    if (cell.right <= client.left || cell.left >= client.right) continue;
    int subItem = view.columns.empty() ? 0 : view.columns[c].subItem;
    bool highlighted = showSelection && focused && (fullRow || c == 0);
    SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : view.textColour);
    static const std::u16string kEmpty;
    const std::u16string& text =
        std::size_t(subItem) < item.texts.size() ? item.texts[std::size_t(subItem)] : kEmpty;
    DrawCellText(dc, text, cell, view.columns.empty() ? LVCFMT_LEFT : view.columns[c].format);
  }
  if (focused && (item.state & LVIS_FOCUSED)) DrawFocusRect(dc, &selection);
}

}  // namespace

ListView* GetListView(HWND window) { return reinterpret_cast<ListView*>(GetWindowLongPtrW(window, 0)); }

DWORD ListStyle(const ListView& view) { return DWORD(GetWindowLongW(view.self, GWL_STYLE)); }

int RowHeight(const ListView& view) { return LineHeight(view) + 4; }

int HeaderHeight(const ListView& view) {
  return (ListStyle(view) & LVS_NOCOLUMNHEADER) ? 0 : LineHeight(view) + 6;
}

int RowsPerPage(const ListView& view) {
  RECT client = Client(view);
  return std::max(0, int(client.bottom - HeaderHeight(view)) / RowHeight(view));
}

int TotalColumnWidth(const ListView& view) {
  int total = 0;
  for (const ListColumn& column : view.columns) total += column.width;
  return total;
}

int TextWidth(const ListView& view, const std::u16string& text) {
  if (text.empty()) return 0;
  HDC dc = GetDC(view.self);
  HGDIOBJ old = SelectObject(dc, FontOf(view));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(view.self, dc);
  return size.cx;
}

RECT SubItemRect(const ListView& view, int index, int column) {
  int left = ColumnLeft(view, column);
  int top = RowTop(view, index);
  int width = view.columns.empty() ? 0 : view.columns[std::size_t(column)].width;
  return RECT{left, top, left + width, top + RowHeight(view)};
}

RECT ItemRect(const ListView& view, int index, int part) {
  int top = RowTop(view, index);
  int bottom = top + RowHeight(view);
  int left = -view.scrollX;
  int right = view.columns.empty() ? Client(view).right : left + TotalColumnWidth(view);
  switch (part) {
    case LVIR_ICON:
      return RECT{left, top, left, bottom};
    case LVIR_LABEL:
      if (!view.columns.empty()) right = left + view.columns.front().width;
      return RECT{left, top, right, bottom};
    case LVIR_SELECTBOUNDS:
      if (!(view.exStyle & LVS_EX_FULLROWSELECT) && !view.columns.empty()) right = left + view.columns.front().width;
      return RECT{left, top, right, bottom};
    default:
      return RECT{left, top, right, bottom};
  }
}

int HitTest(const ListView& view, POINT at, int* column, UINT* flags) {
  if (column) *column = -1;
  if (flags) *flags = LVHT_NOWHERE;
  int header = HeaderHeight(view);
  if (at.y < header || at.x < 0) return -1;
  int index = view.topIndex + (at.y - header) / RowHeight(view);
  if (!ValidItem(view, index)) return -1;
  int x = at.x + view.scrollX;
  if (view.columns.empty()) {
    if (column) *column = 0;
  } else {
    int left = 0;
    std::size_t c = 0;
    for (; c < view.columns.size(); ++c) {
      if (x < left + view.columns[c].width) break;
      left += view.columns[c].width;
    }
    if (c == view.columns.size()) return -1;
    if (column) *column = int(c);
  }
  if (flags) *flags = LVHT_ONITEMLABEL;
  return index;
}

int HeaderColumnAt(const ListView& view, POINT at) {
  if (at.y < 0 || at.y >= HeaderHeight(view)) return -1;
  int x = at.x + view.scrollX;
  int left = 0;
  for (std::size_t c = 0; c < view.columns.size(); ++c) {
    if (x >= left && x < left + view.columns[c].width) return int(c);
    left += view.columns[c].width;
  }
  return -1;
}

void InvalidateItem(const ListView& view, int index) {
  if (!ValidItem(view, index)) return;
  RECT row = ItemRect(view, index, LVIR_BOUNDS);
  row.left = 0;
  row.right = std::max(row.right, Client(view).right);
  InvalidateRect(view.self, &row, TRUE);
}

void PaintListView(ListView& view, HDC dc) {
  RECT client = Client(view);
  HBRUSH background = CreateSolidBrush(view.background);
  FillRect(dc, &client, background);
  DeleteObject(background);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(view));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  SetBkMode(dc, TRANSPARENT);
  bool focused = GetFocus() == view.self;
  int header = HeaderHeight(view);
  SaveDC(dc);
  IntersectClipRect(dc, client.left, header, client.right, client.bottom);
  for (int i = view.topIndex; ValidItem(view, i) && RowTop(view, i) < client.bottom; ++i) {
    PaintRow(view, dc, i, client, focused);
    if (view.exStyle & LVS_EX_GRIDLINES) {
      int bottom = RowTop(view, i) + RowHeight(view) - 1;
      Line(dc, client.left, bottom, client.right, bottom);
    }
  }
  if (view.exStyle & LVS_EX_GRIDLINES) {
    for (std::size_t c = 0; c < view.columns.size(); ++c) {
      int right = ColumnLeft(view, int(c) + 1) - 1;
      Line(dc, right, header, right, client.bottom);
    }
  }
  RestoreDC(dc, -1);
  PaintHeader(view, dc, client);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
}

}  // namespace platform
