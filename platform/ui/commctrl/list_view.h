// The report list view's state and the operations its message handlers
// share: the data (list_view_items.cpp), keys, pointer and scrolling
// (list_view_input.cpp) and drawing (list_view_paint.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/commctrl/commctrl.h"

namespace platform {

constexpr int kCellPadding = 3;  // on each side of a cell's text

struct ListColumn {
  std::u16string text;
  int width = 0;
  int format = LVCFMT_LEFT;
  int subItem = 0;  // which of an item's texts the column shows
};

struct ListItem {
  std::vector<std::u16string> texts;  // by sub-item; missing ones are empty
  LPARAM param = 0;
  UINT state = 0;
  int image = 0;
  int indent = 0;
};

struct ListView {
  HWND self = nullptr;
  HWND notify = nullptr;
  DWORD exStyle = 0;
  std::vector<ListColumn> columns;
  std::vector<ListItem> items;
  int selectionMark = -1;
  int topIndex = 0;     // first row shown
  int scrollX = 0;      // pixels of the columns scrolled off to the left
  HFONT font = nullptr;
  int lineHeight = 0;  // of the font; 0 until measured
  bool updatingBars = false;
  bool doubleClick = false;  // the press under way is a double click
  POINT pressedAt{0, 0};
  COLORREF background;
  COLORREF textColour;
  int pressedColumn = -1;  // header button held by the pointer
  bool pressedBody = false;
};

ListView* GetListView(HWND window);
DWORD ListStyle(const ListView& view);
bool ValidItem(const ListView& view, int index);

// Notifications to the parent.
LRESULT NotifyParent(ListView& view, NMHDR& header, UINT code);
LRESULT NotifyItem(ListView& view, UINT code, int item, int subItem = 0, UINT changed = 0, UINT oldState = 0,
                   UINT newState = 0, POINT at = {0, 0});
void NotifyActivate(ListView& view, UINT code, int item, int subItem, POINT at);

// Sets the bits of `mask` in item `index` (every item for -1) to `state`,
// keeping one focused item and, with LVS_SINGLESEL, one selected item; each
// change is offered as LVN_ITEMCHANGING and reported as LVN_ITEMCHANGED.
bool SetItemState(ListView& view, int index, UINT state, UINT mask);
int NextItem(const ListView& view, int start, UINT flags);
// Makes `index` the one focused and selected item (the keys' and taps' way).
void SelectOnly(ListView& view, int index);

// Message handlers for the data messages; `handled` false for other messages.
LRESULT HandleDataMessage(ListView& view, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

// Layout, in client coordinates.
int RowHeight(const ListView& view);
int HeaderHeight(const ListView& view);
int RowsPerPage(const ListView& view);
int TotalColumnWidth(const ListView& view);
int TextWidth(const ListView& view, const std::u16string& text);
RECT ItemRect(const ListView& view, int index, int part);
RECT SubItemRect(const ListView& view, int index, int column);
int HitTest(const ListView& view, POINT at, int* column, UINT* flags);
int HeaderColumnAt(const ListView& view, POINT at);

// Scrolling.
void UpdateScrollBars(ListView& view);
void ScrollToRow(ListView& view, int top);
void ScrollHorizontally(ListView& view, int x);
bool EnsureVisible(ListView& view, int index);
void InvalidateItem(const ListView& view, int index);

// Input and drawing.
LRESULT HandleInputMessage(ListView& view, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
void PaintListView(ListView& view, HDC dc);

}  // namespace platform
