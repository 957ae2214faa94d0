// The desktop: composes the top-level windows and the title bar into the
// screen's frame, routes screen input to windows, and answers the system
// metrics of the handset.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/screen/screen.h"
#include "platform/sys/kernel_object.h"
#include "platform/sys/threads.h"
#include "platform/ui/focus.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

// The handset's bars: the title bar at the top and the soft-key bar at the
// bottom; the work area lies between them.
constexpr int kTitleBarHeight = 24;
constexpr int kSoftKeyBarHeight = 26;

bool frameDirty = true;  // under WaitLock

struct PointerState {
  bool down = false;
  HWND lastDownWindow = nullptr;
  std::chrono::steady_clock::time_point lastDown{};
  POINT lastDownPoint{0, 0};
};

PointerState& Pointer() {
  static auto* state = new PointerState;
  return *state;
}

std::shared_ptr<Bitmap> ComposeFrame() {
  SIZE size = ScreenSize();
  static auto* frame = new std::shared_ptr<Bitmap>;
  if (!*frame || (*frame)->Width() != size.cx || (*frame)->Height() != size.cy)
    *frame = Bitmap::Create(size.cx, size.cy, 32, true);
  Bitmap& f = **frame;
  const Pixel background = ToPixel(GetSysColor(COLOR_BACKGROUND));
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) f.Row32(y)[x] = background;

  std::u16string title;
  std::vector<std::pair<RECT, std::shared_ptr<Bitmap>>> layers;
  // Of the soft-key bars, only the one of the window in front shows: a bar
  // left standing below a dialog would name keys that act on the dialog.
  const SoftKeyBars bars = CurrentSoftKeyBars();
  auto hiddenBar = [&](HWND h) {
    return h != bars.shown && std::find(bars.all.begin(), bars.all.end(), h) != bars.all.end();
  };
  {
    std::lock_guard guard(WindowLock());
    if (auto active = FindWindowRecord(ActiveWindow())) title = active->text;
    const ZOrder& tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      auto w = FindWindowRecord(*it);
      if (w && (w->style & WS_VISIBLE) && w->surface && !hiddenBar(*it)) layers.emplace_back(w->rect, w->surface);
    }
  }
  HDC dc = CreateSurfaceDC(*frame, POINT{0, 0}, RECT{0, 0, size.cx, size.cy}, {}, nullptr);
  RECT bar{0, 0, size.cx, kTitleBarHeight};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
  if (!title.empty()) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text{4, 0, size.cx - 4, kTitleBarHeight};
    DrawTextW(dc, title.c_str(), int(title.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  DeleteDC(dc);
  for (auto& [rect, surface] : layers) {
    for (int y = std::max<int>(0, rect.top); y < std::min<int>(size.cy, rect.bottom); ++y) {
      const int sy = y - rect.top;
      if (sy >= surface->Height()) break;
      const int from = std::max<int>(0, rect.left), to = std::min<int>({size.cx, int(rect.right), int(rect.left) + surface->Width()});
      if (from >= to) continue;
      std::memcpy(f.Row32(y) + from, surface->Row32(sy) + (from - rect.left), std::size_t(to - from) * 4);
    }
  }
  return *frame;
}

Frame AsFrame(const Bitmap& bitmap) {
  return Frame{bitmap.Width(), bitmap.Height(), bitmap.Row32(0), bitmap.Stride() / 4};
}

void PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window) PostMessageW(window, message, wParam, lParam);
}

void RoutePointer(const InputEvent& event) {
  POINT screen{event.x, event.y};
  HWND target = CaptureWindow();
  if (!target) target = WindowFromPoint(screen);
  if (!target || !IsWindowEnabled(target)) return;
  POINT client = screen;
  ScreenToClient(target, &client);
  const LPARAM where = MAKELPARAM(WORD(client.x), WORD(client.y));
  PointerState& p = Pointer();
  int bar = 0;
  WORD request = 0;
  if (event.kind == InputEvent::Kind::PointerDown && !CaptureWindow() && ScrollBarHit(target, client, bar, request)) {
    const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    PostTo(target, message, MAKEWPARAM(request, 0), 0);
    PostTo(target, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    return;
  }
  switch (event.kind) {
    case InputEvent::Kind::PointerDown: {
      const auto now = std::chrono::steady_clock::now();
      bool doubleClick = false;
      {
        std::lock_guard guard(WindowLock());
        auto w = FindWindowRecord(target);
        doubleClick = w && (w->windowClass->info.style & CS_DBLCLKS) && p.lastDownWindow == target &&
                      now - p.lastDown < std::chrono::milliseconds(500) &&
                      std::abs(screen.x - p.lastDownPoint.x) <= 4 && std::abs(screen.y - p.lastDownPoint.y) <= 4;
      }
      p.down = true;
      p.lastDownWindow = doubleClick ? nullptr : target;
      p.lastDown = now;
      p.lastDownPoint = screen;
      PostTo(target, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, where);
      break;
    }
    case InputEvent::Kind::PointerUp:
      p.down = false;
      PostTo(target, WM_LBUTTONUP, 0, where);
      break;
    default:
      PostTo(target, WM_MOUSEMOVE, p.down ? MK_LBUTTON : 0, where);
      break;
  }
}

// A frame that cannot be written fails the step: a script that goes on
// would end as if it had been.
void Snapshot(Screen& screen, const std::string& path) {
  PresentIfDirty();
  std::vector<std::uint32_t> pixels;
  SIZE size;
  std::string why = "cannot write " + path + ": the screen could not be read";
  if (!screen.Capture(pixels, size) || !WriteFramePng(Frame{size.cx, size.cy, pixels.data(), size.cx}, path, &why)) {
    screen.Fail("snapshot: " + why);
  }
}

}  // namespace

void MarkFrameDirty() {
  {
    std::lock_guard lock(WaitLock());
    if (frameDirty) return;  // the desktop was told and has not composed yet
    frameDirty = true;
  }
  NotifyWaiters();
}

bool FrameDirtyLocked() { return frameDirty; }

bool IsDesktopThread() { return CurrentScreen() && ScreenThreadId() == GetCurrentThreadId(); }

void PresentIfDirty() {
  Screen* screen = CurrentScreen();
  if (!screen) return;
  {
    std::lock_guard lock(WaitLock());
    if (!frameDirty) return;
    frameDirty = false;
  }
  auto frame = ComposeFrame();
  screen->Present(AsFrame(*frame));
}

void ScreenIdle(bool busy) {
  if (Screen* screen = CurrentScreen()) screen->Idle(busy);
}

DWORD ScreenInputDelay() {
  Screen* screen = CurrentScreen();
  return screen ? screen->NextInputDelay() : INFINITE;
}

namespace {

// Whether input handed on earlier still waits in the queue of the thread
// that would get the next.
bool EarlierInputWaiting() {
  const HWND focus = InputFocusWindow();
  return InputWaiting(focus ? GetWindowThreadProcessId(focus, nullptr) : GetCurrentThreadId());
}

}  // namespace

void PumpScreenInput() {
  Screen* screen = CurrentScreen();
  if (!screen) return;
  InputEvent event;
  // As on the handset, each key goes to the window that has the focus once
  // the keys before it have been taken: keys typed ahead follow the focus
  // that the earlier ones move. Until then the screen keeps its input.
  while (!EarlierInputWaiting() && screen->PollInput(event)) {
    const HWND focus = InputFocusWindow();
    switch (event.kind) {
      case InputEvent::Kind::KeyDown:
        if (!DeliverHotKey(event.virtualKey, false)) PostTo(focus, WM_KEYDOWN, event.virtualKey, 1);
        break;
      case InputEvent::Kind::KeyUp:
        if (!DeliverHotKey(event.virtualKey, true))
          PostTo(focus, WM_KEYUP, event.virtualKey, LPARAM(1 | (1u << 30) | (1u << 31)));
        break;
      case InputEvent::Kind::Char:
        PostTo(focus, WM_CHAR, event.character, 1);
        break;
      case InputEvent::Kind::Snapshot:
        Snapshot(*screen, event.path);
        break;
      case InputEvent::Kind::Quit:
        PostQuitMessage(0);
        break;
      default:
        RoutePointer(event);
        break;
    }
  }
}

}  // namespace platform

using namespace platform;

int GetSystemMetrics(int index) {
  const SIZE screen = ScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return screen.cx;
    case SM_CYSCREEN:
      return screen.cy;
    case SM_CYFULLSCREEN:
      return screen.cy - kTitleBarHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 13;
    case SM_CYCAPTION:
      return kTitleBarHeight;
    case SM_CYMENU:
      return kSoftKeyBarHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT /*winIni*/) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETWORKAREA: {
      const SIZE screen = ScreenSize();
      *static_cast<RECT*>(data) = RECT{0, kTitleBarHeight, screen.cx, screen.cy - kSoftKeyBarHeight};
      return TRUE;
    }
    case SPI_GETPLATFORMTYPE:
    case SPI_GETOEMINFO: {
      // `param` is the buffer size in bytes.
      const char16_t* text = action == SPI_GETPLATFORMTYPE ? u"Smartphone" : u"Marlix Handset";
      const UINT length = UINT(std::char_traits<char16_t>::length(text));
      if (param < (length + 1) * sizeof(WCHAR)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      std::memcpy(data, text, (length + 1) * sizeof(WCHAR));
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

namespace {
HCURSOR currentCursor = nullptr;
std::atomic<unsigned> beeps{0};
}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  // System cursors are known by their number; the handle is that number.
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  if (instance || id < 32512 || id > 32650) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = currentCursor;
  currentCursor = cursor;
  return previous;
}

HCURSOR GetCursor() { return currentCursor; }

BOOL MessageBeep(UINT /*kind*/) {
  ++beeps;
  return TRUE;
}

unsigned platform::MessageBeepCount() { return beeps.load(); }
