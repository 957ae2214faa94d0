// TrackPopupMenuEx: a pop-up menu shown in windows of class "#32768" and
// driven by the handset keys (and taps) in a message loop of its own.
#include <algorithm>
#include <memory>

#include "platform/ui/hot_keys.h"
#include "platform/ui/shellbar/menu_store.h"
#include "platform/ui/shellbar/shellbar_classes.h"

namespace platform {
namespace {

// Shows a menu as a stack of windows, one for each open level, and drives it from a nested message
// loop until an item is chosen or the menu is dismissed. Tracker::Open copies a menu's items,
// measures and places them, creates the window and pushes the level. Run turns keys, hot keys and
// taps into an Outcome through OnKey and OnTap, which both leave the choosing to Activate. A
// window carries a pointer to its level, and the window procedure paints from that. Rows are kept
// in content coordinates: `scroll` is subtracted to draw them and added to a tap to find them.
constexpr int kCheckColumn = 18;  // check marks left of the text
constexpr int kArrowColumn = 14;  // the pop-up arrow right of it
constexpr int kSeparatorHeight = 7;
constexpr int kMinWidth = 80;

// One open menu: the root or a pop-up opened from it.
struct MenuLevel {
  HMENU menu = nullptr;
  // Copied once when the level opens, so later changes to the menu do not show in it. `rows` has
  // the same order and length.
  std::vector<MenuItem> items;
  std::vector<RECT> rows;  // content coordinates, one per item
  // -1 when no item can take the highlight.
  int selected = -1;
  int scroll = 0;  // content pixels above the window's top, for menus taller than the screen
  HWND window = nullptr;
  RECT rect{};  // screen coordinates
};

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Lays the rows out and answers the menu's size.
SIZE Measure(MenuLevel& level) {
  // The size is needed before the window exists, so the text is measured on the screen's device
  // context.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int rowHeight = std::max<int>(metrics.tmHeight + 6, 18);
  int textWidth = 0;
  bool anyPopup = false;
  for (const MenuItem& item : level.items) {
    if (item.IsSeparator()) continue;
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, item.text.c_str(), int(item.text.size()), &extent);
    textWidth = std::max<int>(textWidth, extent.cx);
    anyPopup = anyPopup || item.popup;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // A longest text of 100 pixels in a menu with a pop-up item gives 2 + 18 + 100 + 8 + 14 = 142.
  // The screen's width wins over the minimum, and texts that no longer fit are drawn with an
  // ellipsis.
  const int width = std::min<int>(GetSystemMetrics(SM_CXSCREEN),
                                  std::max(kMinWidth, 2 + kCheckColumn + textWidth + 8 + (anyPopup ? kArrowColumn : 0)));
  level.rows.clear();
  // Leaves one pixel for the frame. With a font height of 16, an item, a separator and an item
  // take 22, 7 and 22 pixels from 1 to 52, and the menu is 53 high.
  int y = 1;
  for (const MenuItem& item : level.items) {
    const int height = item.IsSeparator() ? kSeparatorHeight : rowHeight;
    level.rows.push_back(RECT{1, y, width - 1, y + height});
    y += height;
  }
  return SIZE{width, y + 1};
}

int NextSelectable(const MenuLevel& level, int from, int step) {
  const int count = int(level.items.size());
  for (int i = 1; i <= count; ++i) {
    // Wraps at both ends: of 5 items, going up from 0 gives -1 % 5 = -1, then 4. The last round
    // comes back to `from` itself, so a sole selectable item is found again.
    const int at = ((from + step * i) % count + count) % count;
    if (level.items[std::size_t(at)].IsSelectable()) return at;
  }
  return -1;
}

// Runs `draw` with a pen and a brush of `colour` selected into `dc`.
template <typename Draw>
void WithColour(HDC dc, COLORREF colour, Draw draw) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  draw();
  // The old objects go back first, because GDI objects must not be deleted while they are selected
  // into a device context.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawCheck(HDC dc, const RECT& row, bool radio, COLORREF colour) {
  const int cx = row.left + kCheckColumn / 2, cy = (row.top + row.bottom) / 2;
  WithColour(dc, colour, [&] {
    if (radio) {
      // Right and bottom edges are exclusive, so this is a dot 7 pixels wide and high around the
      // centre.
      Ellipse(dc, cx - 3, cy - 3, cx + 4, cy + 4);
      return;
    }
    // Draws the tick again one pixel lower to make it thicker.
    for (int d = 0; d < 2; ++d) {
      const POINT tick[] = {{cx - 4, cy - 1 + d}, {cx - 1, cy + 2 + d}, {cx + 5, cy - 4 + d}};
      Polyline(dc, tick, 3);
    }
  });
}

void DrawArrow(HDC dc, const RECT& row, COLORREF colour) {
  const int x = row.right - kArrowColumn + 4, cy = (row.top + row.bottom) / 2;
  const POINT arrow[] = {{x, cy - 4}, {x + 4, cy}, {x, cy + 4}};
  WithColour(dc, colour, [&] { Polygon(dc, arrow, 3); });
}

void Paint(HWND window, const MenuLevel& level) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT all;
  GetClientRect(window, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < level.items.size() && i < level.rows.size(); ++i) {
    const MenuItem& item = level.items[i];
    RECT row = level.rows[i];
    OffsetRect(&row, 0, -level.scroll);
    // Skips rows scrolled out above or below the window.
    if (row.bottom <= 0 || row.top >= all.bottom) continue;
    if (item.IsSeparator()) {
      RECT line{row.left + 2, (row.top + row.bottom) / 2, row.right - 2, (row.top + row.bottom) / 2 + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
      continue;
    }
    const bool selected = int(i) == level.selected;
    if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF colour = !item.IsEnabled() ? GetSysColor(COLOR_GRAYTEXT)
                            : selected       ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                             : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, colour);
    if (item.state & MFS_CHECKED) DrawCheck(dc, row, (item.type & MFT_RADIOCHECK) != 0, colour);
    if (item.popup) DrawArrow(dc, row, colour);
    // A pop-up item gives up the arrow's column on the right, other items just 4 pixels.
    RECT text{row.left + kCheckColumn, row.top, row.right - (item.popup ? kArrowColumn : 4), row.bottom};
    DrawTextW(dc, item.text.c_str(), int(item.text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, oldFont);
  EndPaint(window, &ps);
}

class Tracker {
 public:
  Tracker(UINT flags, HWND owner, const TPMPARAMS* params) : flags_(flags), owner_(owner) {
    if (params) exclude_ = params->rcExclude;
  }
  // Closes whatever is still open, innermost level first, however Run ended.
  ~Tracker() {
    while (!levels_.empty()) CloseTop();
  }

  bool Open(HMENU menu, int x, int y, int index, bool root);
  // Runs until an item is chosen or the menu is closed; answers the id or 0.
  UINT Run();

 private:
  enum class Outcome { Continue, Chosen, Cancelled };

  MenuLevel& Top() { return *levels_.back(); }
  void CloseTop();
  void Select(MenuLevel& level, int index);
  void ScrollIntoView(MenuLevel& level);
  Outcome Activate(MenuLevel& level, int index);
  Outcome OnKey(UINT key);
  Outcome OnTap(HWND window, POINT point);
  RECT Place(SIZE size, int x, int y, bool root) const;  // the window, at most as tall as there is room

  UINT flags_;
  HWND owner_;
  RECT exclude_{0, 0, 0, 0};
  // Held by pointer so that a level keeps its address when the vector grows: its window stores
  // that address, and Activate holds a reference to the parent while Open pushes a child.
  std::vector<std::unique_ptr<MenuLevel>> levels_;
  UINT chosen_ = 0;
};

RECT Tracker::Place(SIZE size, int x, int y, bool root) const {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  // Menus stay above whatever they were asked to keep clear of below them
  // (the soft-key bar).
  int bottom = GetSystemMetrics(SM_CYSCREEN);
  // With a screen 220 high and an excluded rectangle from 200 to 220, menus have to end at 200,
  // and one that needs 260 becomes 200 high and scrolls. An empty rectangle, as when no params are
  // given, leaves the whole screen.
  if (exclude_.bottom > exclude_.top && exclude_.top > 0 && exclude_.top < bottom) bottom = exclude_.top;
  size.cy = std::min<LONG>(size.cy, bottom);  // taller menus scroll
  int left = x, top = y;
  // The alignment flags apply to the root alone; a pop-up opens at the point Activate worked out
  // from its parent row.
  if (root) {
    if (flags_ & TPM_RIGHTALIGN) left = x - size.cx;
    else if (flags_ & TPM_CENTERALIGN) left = x - size.cx / 2;
    if (flags_ & TPM_BOTTOMALIGN) top = y - size.cy;
    else if (flags_ & TPM_VCENTERALIGN) top = y - size.cy / 2;
  } else if (left + size.cx > screenWidth) {
    // No room on the right of the parent: open over its left part.
    left = std::max(0, screenWidth - size.cx);
  }
  // Shifts the menu back onto the screen. The size was cut to `bottom` above, so the upper limit
  // for `top` is not negative.
  left = std::clamp(left, 0, std::max(0, screenWidth - int(size.cx)));
  top = std::clamp(top, 0, std::max(0, bottom - int(size.cy)));
  return RECT{left, top, left + size.cx, top + size.cy};
}

bool Tracker::Open(HMENU menu, int x, int y, int index, bool root) {
  // Sent before the items are copied, so what the owner adds, grays or checks in its handler shows
  // in the menu. It also means a menu may be filled only at this point; the test for an empty one
  // comes after it.
  if (!(flags_ & TPM_NONOTIFY)) SendMessageW(owner_, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(WORD(index), FALSE));
  auto level = std::make_unique<MenuLevel>();
  level->menu = menu;
  if (!SnapshotMenu(menu, level->items) || level->items.empty()) return false;
  level->rect = Place(Measure(*level), x, y, root);
  // Starting at -1 and stepping by 1 tries item 0 first.
  level->selected = NextSelectable(*level, -1, 1);
  // Needs the rows from Measure and the final height from Place, so it comes after both.
  ScrollIntoView(*level);
  level->window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"#32768", u"", WS_POPUP, level->rect.left,
                                  level->rect.top, level->rect.right - level->rect.left,
                                  level->rect.bottom - level->rect.top, owner_, nullptr, nullptr, nullptr);
  if (!level->window) return false;
  // Set before the window is shown, since painting finds the level through this pointer.
  SetWindowLongPtrW(level->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(level.get()));
  ShowWindow(level->window, SW_SHOWNA);
  levels_.push_back(std::move(level));
  return true;
}

void Tracker::CloseTop() {
  // The window goes before the level it points to is freed. It may have been destroyed already,
  // hence the test.
  if (IsWindow(Top().window)) DestroyWindow(Top().window);
  levels_.pop_back();
}

void Tracker::Select(MenuLevel& level, int index) {
  // NextSelectable's -1 leaves the highlight alone, and an unchanged row saves a repaint.
  if (index < 0 || index == level.selected) return;
  level.selected = index;
  ScrollIntoView(level);
  InvalidateRect(level.window, nullptr, TRUE);
}

void Tracker::ScrollIntoView(MenuLevel& level) {
  if (level.selected < 0) return;
  const RECT& row = level.rows[std::size_t(level.selected)];
  const int height = level.rect.bottom - level.rect.top;
  // Keeps the row inside the one-pixel frame. In a window 100 high, a row from 111 to 133 gives a
  // scroll of 133 - 99 = 34, and going back to the first row, whose top is 1, gives 0.
  if (row.top - level.scroll < 1) level.scroll = row.top - 1;
  if (row.bottom - level.scroll > height - 1) level.scroll = row.bottom - (height - 1);
}

Tracker::Outcome Tracker::Activate(MenuLevel& level, int index) {
  // Also takes the -1 of a level without a highlight, which then does nothing.
  if (index < 0 || std::size_t(index) >= level.items.size()) return Outcome::Continue;
  const MenuItem& item = level.items[std::size_t(index)];
  if (!item.IsSelectable()) return Outcome::Continue;
  Select(level, index);
  if (!item.popup) {
    chosen_ = item.id;
    return Outcome::Chosen;
  }
  const RECT row = level.rows[std::size_t(index)];
  // The pop-up overlaps its parent by two pixels and starts level with the row as drawn, hence the
  // scroll. If it cannot open, for instance because it is empty, the parent level just stays on
  // top.
  Open(item.popup, level.rect.left + row.right - 2, level.rect.top + row.top - level.scroll, index, false);
  return Outcome::Continue;
}

Tracker::Outcome Tracker::OnKey(UINT key) {
  MenuLevel& level = Top();
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      Select(level, NextSelectable(level, level.selected, key == VK_UP ? -1 : 1));
      return Outcome::Continue;
    case VK_RETURN:
    case VK_TSOFT1:
      return Activate(level, level.selected);
    case VK_RIGHT:
      // Right opens pop-up items only; on a command it does nothing.
      if (level.selected >= 0 && level.items[std::size_t(level.selected)].popup) return Activate(level, level.selected);
      return Outcome::Continue;
    case VK_LEFT:
    case VK_TBACK:
      // On the root level Back dismisses the menu while Left is ignored; deeper down both close
      // one level.
      if (levels_.size() == 1) return key == VK_TBACK ? Outcome::Cancelled : Outcome::Continue;
      CloseTop();
      return Outcome::Continue;
    case VK_TSOFT2:
      return Outcome::Cancelled;
    default:
      return Outcome::Continue;
  }
}

Tracker::Outcome Tracker::OnTap(HWND window, POINT point) {
  for (std::size_t depth = levels_.size(); depth-- > 0;) {
    if (levels_[depth]->window != window) continue;
    while (levels_.size() > depth + 1) CloseTop();  // a tap on a parent closes what lies above it
    // Taken after the loop above, when the tapped level is the top one.
    MenuLevel& level = Top();
    const POINT content{point.x, point.y + level.scroll};
    // PtInRect leaves out the bottom edge, so a point on the border of two rows belongs to the
    // lower one. A tap on the frame hits no row and keeps the menu open.
    for (std::size_t i = 0; i < level.rows.size(); ++i)
      if (PtInRect(&level.rows[i], content)) return Activate(level, int(i));
    return Outcome::Continue;
  }
  return Outcome::Cancelled;  // a tap outside every menu
}

UINT Tracker::Run() {
  MSG msg;
  for (;;) {
    // Tested before each wait, because a message dispatched in the last round may have destroyed
    // the owner.
    if (!IsWindow(owner_)) return 0;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // GetMessageW has taken WM_QUIT off the queue, so it is posted again with the same exit
      // code.
      PostQuitMessage(int(msg.wParam));  // the outer loop must see it too
      return 0;
    }
    Outcome outcome = Outcome::Continue;
    switch (msg.message) {
      case WM_KEYDOWN:
        outcome = OnKey(UINT(msg.wParam));
        break;
      // Key-up notices are dropped, or one press of a soft key would act twice.
      case WM_HOTKEY:
        // The soft keys and a taken-over Back key reach their bar as hot
        // keys; while the menu is up they drive the menu instead.
        if (!(LOWORD(msg.lParam) & MOD_KEYUP)) outcome = OnKey(HIWORD(msg.lParam));
        break;
      case WM_LBUTTONDOWN:
        outcome = OnTap(msg.hwnd, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        break;
      // Swallowed with the keys and taps above, so the windows beneath do not react while the menu
      // is up.
      case WM_KEYUP:
      case WM_CHAR:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_MOUSEMOVE:
        break;
      default:
        // Painting, timers and other messages go on to their windows while this loop runs.
        DispatchMessageW(&msg);
        break;
    }
    if (outcome == Outcome::Chosen) return chosen_;
    if (outcome == Outcome::Cancelled) return 0;
  }
}

}  // namespace

LRESULT PopupMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // The pointer is still null for messages that arrive while the window is being created;
      // those fall through to the default handling.
      if (const auto* level = reinterpret_cast<const MenuLevel*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        Paint(window, *level);
        return 0;
      }
      break;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  UINT chosen = 0;
  {
    // The inner block ends the tracker's life, and with it the menu windows, before the choice is
    // reported.
    platform::Tracker tracker(flags, owner, params);
    if (!tracker.Open(menu, x, y, 0, true)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    chosen = tracker.Run();
  }
  // An id of 0 cannot be told from a dismissed menu. Without TPM_RETURNCMD the answer is TRUE even
  // when nothing was chosen, and with TPM_NONOTIFY alone the choice is not reported at all.
  if (flags & TPM_RETURNCMD) return BOOL(chosen);
  if (chosen && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
  return TRUE;
}
