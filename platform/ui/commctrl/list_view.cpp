// The report list view "SysListView32": its window procedure. The data, the
// input and the drawing live in list_view_items.cpp, list_view_input.cpp and
// list_view_paint.cpp.
#include <memory>

#include "platform/ui/commctrl/list_view.h"
#include "platform/ui/commctrl/procedures.h"

namespace platform {
namespace {

LRESULT Handle(ListView& view, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT result = HandleDataMessage(view, message, wParam, lParam, handled);
  if (handled) return result;
  result = HandleInputMessage(view, message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_CREATE:
      view.notify = reinterpret_cast<CREATESTRUCTW*>(lParam)->hwndParent;
      UpdateScrollBars(view);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(view.self, &paint);
      PaintListView(view, dc);
      EndPaint(view.self, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole by WM_PAINT
    case WM_SETFONT:
      view.font = reinterpret_cast<HFONT>(wParam);
      view.lineHeight = 0;
      UpdateScrollBars(view);
      if (LOWORD(lParam)) InvalidateRect(view.self, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(view.font);
    case WM_DESTROY: {
      // Owners free what their items' lParam points at on LVN_DELETEITEM.
      bool handledDelete = false;
      HandleDataMessage(view, LVM_DELETEALLITEMS, 0, 0, handledDelete);
      return 0;
    }
    default:
      return DefWindowProcW(view.self, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto view = std::make_unique<ListView>();
    view->self = window;
    view->background = GetSysColor(COLOR_WINDOW);
    view->textColour = GetSysColor(COLOR_WINDOWTEXT);
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(view.release()));
  }
  ListView* view = GetListView(window);
  if (!view) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, 0, 0);
    delete view;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return Handle(*view, message, wParam, lParam);
}

}  // namespace platform
