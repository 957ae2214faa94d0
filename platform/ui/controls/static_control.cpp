// The "STATIC" class: labels (left, centred, right, wrapped or on one
// line), bitmaps and icons from resources or set with STM_SETIMAGE, frames
// and filled rectangles, and owner-drawn statics; SS_NOTIFY statics report
// taps.
#include "platform/ui/controls/static_control.h"

#include <cstdio>

#include "platform/gdi/device_context.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control_support.h"

namespace platform {
namespace {

using namespace controls;

struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // the bitmap or icon shown
  bool ownsImage = false;  // loaded from the resource the window text named
};

DWORD Style(HWND window) { return DWORD(GetWindowLongW(window, GWL_STYLE)); }

DWORD Kind(HWND window) { return Style(window) & SS_TYPEMASK; }

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  return format;
}

SIZE BitmapSize(HANDLE image) {
  BITMAP info{};
  if (!image || !GetObjectW(static_cast<HGDIOBJ>(static_cast<void*>(image)), sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

SIZE IconSize(HANDLE image) {
  auto icon = LookupHandleAs<Icon>(image);
  if (!icon || !icon->mask) return SIZE{0, 0};
  const int height = icon->color ? icon->color->Height() : icon->mask->Height() / 2;
  return SIZE{icon->mask->Width(), height};
}

void DeleteImage(DWORD kind, HANDLE image) {
  if (kind == SS_BITMAP) DeleteObject(static_cast<HGDIOBJ>(static_cast<void*>(image)));
  else DestroyIcon(static_cast<HICON>(static_cast<void*>(image)));
}

// Where a picture of `size` goes: the top left corner, or the middle with SS_CENTERIMAGE.
POINT ImageOrigin(HWND window, SIZE size, const RECT& client) {
  if (!(Style(window) & SS_CENTERIMAGE)) return POINT{0, 0};
  return POINT{(client.right - size.cx) / 2, (client.bottom - size.cy) / 2};
}

void PaintBitmap(HWND window, const StaticState& s, HDC dc, const RECT& client) {
  const SIZE size = BitmapSize(s.image);
  if (!size.cx || !size.cy) return;
  const POINT at = ImageOrigin(window, size, client);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, static_cast<HGDIOBJ>(static_cast<void*>(s.image)));
  BitBlt(dc, at.x, at.y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

void PaintIcon(HWND window, const StaticState& s, HDC dc, const RECT& client) {
  const SIZE size = IconSize(s.image);
  if (!size.cx || !size.cy) return;
  const POINT at = ImageOrigin(window, size, client);
  DrawIconEx(dc, at.x, at.y, static_cast<HICON>(static_cast<void*>(s.image)), 0, 0, 0, nullptr, DI_NORMAL);
}

void PaintOwnerDrawn(HWND window, HDC dc, const RECT& client) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.CtlID = UINT(GetDlgCtrlID(window));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = IsWindowEnabled(window) ? 0 : ODS_DISABLED;
  item.hwndItem = window;
  item.hDC = dc;
  item.rcItem = client;
  if (HWND parent = GetParent(window)) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND window, const StaticState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  const DWORD kind = Kind(window);
  if (kind == SS_OWNERDRAW) {
    PaintOwnerDrawn(window, dc, client);
    EndPaint(window, &paint);
    return;
  }
  HBRUSH background = ParentColours(window, dc, WM_CTLCOLORSTATIC);
  switch (kind) {
    case SS_BLACKRECT: FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: Frame(dc, client, COLOR_WINDOWFRAME); break;
    case SS_GRAYFRAME: Frame(dc, client, COLOR_BTNSHADOW); break;
    case SS_WHITEFRAME: Frame(dc, client, COLOR_WINDOW); break;
    case SS_BITMAP:
      FillRect(dc, &client, background);
      PaintBitmap(window, s, dc, client);
      break;
    case SS_ICON:
      FillRect(dc, &client, background);
      PaintIcon(window, s, dc, client);
      break;
    default: {
      FillRect(dc, &client, background);
      const std::u16string text = WindowText(window);
      HGDIOBJ old = SelectObject(dc, FontOrSystem(s.font));
      SetBkMode(dc, TRANSPARENT);
      if (!IsWindowEnabled(window)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      DrawTextW(dc, text.c_str(), int(text.size()), &client, TextFormat(Style(window)));
      SelectObject(dc, old);
      break;
    }
  }
  if (Style(window) & SS_SUNKEN) Frame(dc, client, COLOR_BTNSHADOW);
  EndPaint(window, &paint);
}

// STM_SETIMAGE: the static takes the picture's size unless it centres the
// picture in its own rectangle. Answers the previous picture, which is the
// caller's from then on.
LRESULT SetImage(HWND window, StaticState& s, WPARAM type, HANDLE image) {
  const DWORD kind = Kind(window);
  if ((type == IMAGE_BITMAP && kind != SS_BITMAP) || (type == IMAGE_ICON && kind != SS_ICON) ||
      (type != IMAGE_BITMAP && type != IMAGE_ICON))
    return 0;
  HANDLE previous = s.image;
  s.image = image;
  s.ownsImage = false;
  if (!(Style(window) & SS_CENTERIMAGE)) {
    const SIZE size = type == IMAGE_BITMAP ? BitmapSize(image) : IconSize(image);
    if (size.cx && size.cy)
      SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Redraw(window);
  return reinterpret_cast<LRESULT>(previous);
}

// A picture static created with a text shows the resource the text names.
void LoadNamedImage(HWND window, StaticState& s, const CREATESTRUCTW& create) {
  const DWORD kind = DWORD(create.style) & SS_TYPEMASK;
  if ((kind != SS_BITMAP && kind != SS_ICON) || !create.lpszName || !*create.lpszName) return;
  const UINT type = kind == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON;
  const UINT flags = kind == SS_ICON && !(create.style & SS_REALSIZEIMAGE) ? LR_DEFAULTSIZE : 0;
  HANDLE image = LoadImageW(create.hInstance, create.lpszName, type, 0, 0, flags);
  if (!image) {
    std::fprintf(stderr, "STATIC: no %s resource \"%s\"\n", kind == SS_BITMAP ? "BITMAP" : "ICON",
                 ToUtf8(create.lpszName).c_str());
    return;
  }
  SetImage(window, s, type, image);
  s.ownsImage = true;
}

}  // namespace

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) CreateState<StaticState>(window);
  StaticState* s = StateOf<StaticState>(window);
  if (!s) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      LoadNamedImage(window, *s, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_NCDESTROY:
      if (s->ownsImage) DeleteImage(Kind(window), s->image);
      DeleteState<StaticState>(window);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_PAINT:
      Paint(window, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      Redraw(window);
      return result;
    }
    case WM_ENABLE:
      Redraw(window);
      if (Style(window) & SS_NOTIFY) Notify(window, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) Redraw(window);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case STM_SETIMAGE:
      return SetImage(window, *s, wParam, reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
      return (wParam == IMAGE_BITMAP && Kind(window) == SS_BITMAP) || (wParam == IMAGE_ICON && Kind(window) == SS_ICON)
                 ? reinterpret_cast<LRESULT>(s->image)
                 : 0;
    case STM_SETICON:
      return SetImage(window, *s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON:
      return Kind(window) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case WM_LBUTTONDOWN:
      if (Style(window) & SS_NOTIFY) Notify(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(window) & SS_NOTIFY) Notify(window, STN_DBLCLK);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace platform
