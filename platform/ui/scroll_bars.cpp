// Window scroll bars: their state, the client area they and the window's
// frame take, drawing and the requests a tap on them makes.
#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

int BarSize() { return GetSystemMetrics(SM_CXVSCROLL); }

DWORD StyleOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Geometry of one bar along its length: the arrows take a square at each
// end, the thumb's length shows the page against the range.
struct Track {
  int length;  // of the whole bar
  int thumbStart;
  int thumbEnd;
};

Track Measure(const Window::ScrollBar& b, int length) {
  const int arrow = BarSize();
  const int track = std::max(0, length - 2 * arrow);
  const long range = std::max(1L, long(b.max) - b.min + 1);
  const long page = std::clamp(long(b.page), 1L, range);
  int thumb = int(std::max(6L, track * page / range));
  thumb = std::min(thumb, track);
  const long positions = std::max(1L, range - page);
  const int start = arrow + int((long(b.pos) - b.min) * (track - thumb) / positions);
  return Track{length, start, start + thumb};
}

// Brings a window's bar visibility in line with its range; answers
// whether the client area changed.
bool Settle(Window& w, int bar, bool keepShown) {
  const Window::ScrollBar& b = w.bars[bar];
  const bool needed = b.max > b.min && long(b.max) - b.min + 1 > long(b.page);
  const DWORD before = w.style;
  if (needed) w.style |= StyleOf(bar);
  else if (!keepShown) w.style &= ~StyleOf(bar);
  return before != w.style;
}

void ClientChanged(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
}

}  // namespace

int Window::Border() const { return WindowFrameWidth(style); }

RECT Window::Client() const {
  // Asked on every paint and invalidation: only a window with a bar looks
  // up its size (which takes the screen's lock).
  const int bar = (style & (WS_VSCROLL | WS_HSCROLL)) ? BarSize() : 0;
  const int frame = 2 * Border();
  const int width = Width() - frame - ((style & WS_VSCROLL) ? bar : 0);
  const int height = Height() - frame - ((style & WS_HSCROLL) ? bar : 0);
  return RECT{0, 0, std::max(0, width), std::max(0, height)};
}

void DrawNonClient(HWND window) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL) || w->Border()) || !IsVisibleLocked(*w)) return;
  POINT origin;
  auto top = TopLevelOf(w, &origin);
  if (!top || !top->surface) return;
  // The whole window (not only its client area), cut by its parent; drawn
  // in client coordinates, so the frame lies before 0.
  const int border = w->Border();
  const RECT whole{-border, -border, w->Width() - border, w->Height() - border};
  RECT visible = whole;
  OffsetRect(&visible, origin.x, origin.y);
  if (w->IsChild()) {
    RECT parentArea = VisibleSurfaceRect(FindWindowRecord(w->parent));
    IntersectRect(&visible, &visible, &parentArea);
  }
  HDC dc = CreateSurfaceDC(top->surface, origin, visible, {}, nullptr);
  if (border) FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
  const RECT client = w->Client();
  const int size = BarSize();
  for (int bar : {SB_VERT, SB_HORZ}) {
    if (!(w->style & StyleOf(bar))) continue;
    const bool vertical = bar == SB_VERT;
    RECT r = vertical ? RECT{client.right, 0, client.right + size, client.bottom}
                      : RECT{0, client.bottom, client.right, client.bottom + size};
    FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
    const Track t = Measure(w->bars[bar], vertical ? r.bottom - r.top : r.right - r.left);
    RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + size} : RECT{r.left, r.top, r.left + size, r.bottom};
    RECT last = vertical ? RECT{r.left, r.bottom - size, r.right, r.bottom} : RECT{r.right - size, r.top, r.right, r.bottom};
    DrawFrameControl(dc, &first, DFC_SCROLL, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &last, DFC_SCROLL, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    RECT thumb = vertical ? RECT{r.left, r.top + t.thumbStart, r.right, r.top + t.thumbEnd}
                          : RECT{r.left + t.thumbStart, r.top, r.left + t.thumbEnd, r.bottom};
    if (!IsRectEmpty(&thumb)) DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT corner{client.right, client.bottom, client.right + size, client.bottom + size};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
  }
  DeleteDC(dc);
  MarkFrameDirty();
}

bool ScrollBarHit(HWND window, POINT point, int& bar, WORD& request) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return false;
  const RECT client = w->Client();
  const int size = BarSize();
  int along = 0;
  if ((w->style & WS_VSCROLL) && point.x >= client.right && point.y < client.bottom) {
    bar = SB_VERT;
    along = point.y;
  } else if ((w->style & WS_HSCROLL) && point.y >= client.bottom && point.x < client.right) {
    bar = SB_HORZ;
    along = point.x;
  } else {
    return false;
  }
  const Track t = Measure(w->bars[bar], bar == SB_VERT ? client.bottom : client.right);
  if (along < size) request = SB_LINEUP;
  else if (along >= t.length - size) request = SB_LINEDOWN;
  else if (along < t.thumbStart) request = SB_PAGEUP;
  else if (along >= t.thumbEnd) request = SB_PAGEDOWN;
  else return false;  // on the thumb: dragging it is not offered
  return true;
}

}  // namespace platform

using namespace platform;

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info || (bar != SB_HORZ && bar != SB_VERT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool changed = false;
  int position = 0;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    Window::ScrollBar& b = w->bars[bar];
    if (info->fMask & SIF_RANGE) {
      b.min = info->nMin;
      b.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) b.page = info->nPage;
    const long range = long(b.max) - b.min + 1;
    b.page = UINT(std::min<long>(long(b.page), range));
    if (info->fMask & SIF_POS) b.pos = info->nPos;
    const long last = long(b.max) - std::max<long>(long(b.page) - 1, 0);
    b.pos = int(std::clamp<long>(long(b.pos), b.min, std::max<long>(b.min, last)));
    position = b.pos;
    changed = Settle(*w, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0);
  }
  if (changed) ClientChanged(window);
  if (redraw || changed) DrawNonClient(window);
  return position;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  if (!info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return FALSE;
  const Window::ScrollBar& b = w->bars[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = b.min;
    info->nMax = b.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b.page;
  if (info->fMask & SIF_POS) info->nPos = b.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.pos;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
  const int previous = GetScrollPos(window, bar);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
  return IsWindow(window) && (SetScrollInfo(window, bar, &info, redraw), TRUE);
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  bool changed = false;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL) return FALSE;
    const DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : StyleOf(bar);
    const DWORD before = w->style;
    if (show) w->style |= bits;
    else w->style &= ~bits;
    changed = before != w->style;
  }
  if (changed) {
    ClientChanged(window);
    DrawNonClient(window);
  }
  return TRUE;
}
