// The default handling of messages a window procedure passes on.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/ui/window_manager.h"

using namespace platform;

namespace {

// Copies up to the terminator, so the window record keeps its own string and does not depend on
// the caller's buffer. Null gives an empty string.
std::u16string Terminated(LPCWSTR text) {
  std::u16string out;
  if (text) for (int i = 0; text[i]; ++i) out.push_back(text[i]);
  return out;
}

// Stores the text under the window lock and ignores a handle without a record. The lock is
// released before MarkFrameDirty, which takes the wait lock and wakes waiters, so the two are not
// held together here.
void SetText(HWND window, LPCWSTR text) {
  bool topLevel = false;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    if (!w) return;
    w->text = Terminated(text);
    topLevel = !w->IsChild();
  }
  if (topLevel) MarkFrameDirty();  // the title bar may show it
}

}  // namespace

// WindowLock is held only while a window record is read or written. It is released before the
// calls that send messages or draw, since handlers reached from there may need the lock
// themselves. Keep to that when adding a case.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // Creation may pass no name; the record's text is then left as it is. Returning TRUE lets
      // the creation go on.
      if (create && create->lpszName) SetText(window, create->lpszName);
      return TRUE;
    }
    case WM_SETTEXT:
      SetText(window, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      const int count = int(wParam);
      if (!buffer || count <= 0) return 0;
      std::lock_guard guard(WindowLock());
      auto w = FindWindowRecord(window);
      if (!w) return 0;
      // `count` includes the terminator: for "hello" and a count of 4, three characters are
      // copied, buffer[3] gets the 0 and the answer is 3.
      const int length = std::min<int>(int(w->text.size()), count - 1);
      std::copy_n(w->text.begin(), length, buffer);
      buffer[length] = 0;
      return length;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard guard(WindowLock());
      auto w = FindWindowRecord(window);
      return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty BeginPaint and EndPaint pair validates the update region; without it the window
      // would go on getting WM_PAINT.
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = nullptr;
      {
        std::lock_guard guard(WindowLock());
        auto w = FindWindowRecord(window);
        if (w) brush = w->windowClass->info.hbrBackground;
      }
      // A class without a background brush leaves the erasing undone, and 0 tells the sender so.
      if (!brush) return 0;
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      // WM_SIZE and WM_MOVE come from here, so a window procedure that handles WM_WINDOWPOSCHANGED
      // without passing it on gets neither from this message. WM_SIZE carries the client size, not
      // the outer one.
      if (!(pos->flags & SWP_NOSIZE)) {
        RECT client;
        GetClientRect(window, &client);
        SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
      }
      // WORD keeps the low 16 bits, so an x of -5 travels as 0xFFFB and the receiver must read it
      // back as a signed 16-bit value.
      if (!(pos->flags & SWP_NOMOVE)) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(WORD(pos->x), WORD(pos->y)));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        // Focus already on the window or on one of its descendants stays put, so activation does
        // not pull it away from a child control.
        if (!focus || (focus != window && !IsChild(window, focus))) SetFocus(window);
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      // This is the shared system brush, so whoever gets it must not delete it.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    default:
      return 0;
  }
}
