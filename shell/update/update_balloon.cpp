#include "shell/update/update_balloon.h"

#include <algorithm>
#include <vector>

#include "base/text/resource_string.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/resources.h"
#include "platform/sys/threads.h"
#include "platform/ui/windows.h"
#include "shell/update/update_reply.h"
#include "shell/update/update_wait.h"

namespace {

constexpr const char16_t* kClassName = u"SMARTBALLOON";
constexpr COLORREF kBackground = 0x0080FFFF;
constexpr std::size_t kMaxText = 1000;

UINT g_firstWaitMs = 1000;
UINT g_secondWaitMs = 20000;

struct UpdateBalloon {
  WideString text;
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HBRUSH brush = nullptr;
  HBITMAP load = nullptr;
  HBITMAP close = nullptr;
  SIZE loadSize{};
  SIZE closeSize{};
  POINT anchor{};
  BalloonLayout layout;
  std::uint8_t result = 0;
  HANDLE event = nullptr;
  UINT_PTR timer = 0;
};

// The one balloon shown, for its window and timer procedures.
UpdateBalloon* g_balloon = nullptr;

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

SIZE MeasureLine(HDC dc, WideStringView line) {
  RECT box{0, 0, 0, 0};
  const WideString text(line);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return SIZE{box.right - box.left, box.bottom - box.top};
}

std::vector<WideStringView> SplitLines(WideStringView text) {
  std::vector<WideStringView> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  return lines;
}

void Paint(UpdateBalloon& balloon) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(balloon.window, &paint);
  SetBkColor(dc, kBackground);
  SetBkMode(dc, OPAQUE);
  RECT text = balloon.layout.text;
  DrawTextW(dc, balloon.text.c_str(), static_cast<int>(balloon.text.size()), &text, DT_NOPREFIX | DT_NOCLIP);
  HDC source = CreateCompatibleDC(dc);
  for (const auto& [bitmap, box] : {std::pair{balloon.load, balloon.layout.loadBox},
                                    std::pair{balloon.close, balloon.layout.closeBox}}) {
    HGDIOBJ previous = SelectObject(source, bitmap);
    BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
  }
  DeleteDC(source);
  EndPaint(balloon.window, &paint);
}

bool Inside(const RECT& box, LPARAM lParam) {
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&box, point) != FALSE;
}

// Lays the balloon out, grows it by its border and puts it at the anchor.
bool Place(UpdateBalloon& balloon) {
  HDC dc = GetDC(balloon.window);
  const bool laidOut = LayOutBalloon(dc, balloon.text, balloon.loadSize, balloon.closeSize, balloon.layout);
  ReleaseDC(balloon.window, dc);
  if (!laidOut) return false;
  RECT frame{0, 0, balloon.layout.client.cx, balloon.layout.client.cy};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(balloon.window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(balloon.window, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  return SetWindowPos(balloon.window, HWND_TOPMOST, balloon.anchor.x - width, balloon.anchor.y - height, width, height,
                      SWP_NOOWNERZORDER | SWP_NOACTIVATE) != FALSE;
}

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UpdateBalloon* balloon = g_balloon;
  if (balloon == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      balloon->window = window;
      return Place(*balloon) ? 0 : -1;
    case WM_PAINT:
      Paint(*balloon);
      return 0;
    case WM_LBUTTONDOWN:
      if (Inside(balloon->layout.closeBox, lParam)) {
        balloon->result |= kBalloonCloseClicked;
      } else if (Inside(balloon->layout.loadBox, lParam)) {
        balloon->result |= kBalloonLoadClicked;
      } else {
        balloon->result |= kBalloonOtherInput;
      }
      return 0;
    case WM_KEYDOWN:
    case WM_RBUTTONDOWN:
      balloon->result |= kBalloonOtherInput;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void TimerProcedure(HWND, UINT, UINT_PTR, DWORD) {
  if (g_balloon != nullptr) SetEvent(g_balloon->event);
}

bool IsButtonMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

bool Create(UpdateBalloon& balloon, UINT closeBitmapId, UINT loadBitmapId, HWND owner) {
  balloon.load = LoadBitmapW(balloon.instance, MAKEINTRESOURCEW(loadBitmapId));
  balloon.close = LoadBitmapW(balloon.instance, MAKEINTRESOURCEW(closeBitmapId));
  if (balloon.load == nullptr || balloon.close == nullptr) return false;
  balloon.loadSize = BitmapSize(balloon.load);
  balloon.closeSize = BitmapSize(balloon.close);
  balloon.brush = CreateSolidBrush(kBackground);
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = balloon.instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = balloon.brush != nullptr ? balloon.brush : reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassW(&windowClass) == 0) return false;
  g_balloon = &balloon;
  // The owner comes forward first: activating it afterwards would raise it
  // over the balloon here.
  if (owner != nullptr) SetForegroundWindow(owner);
  balloon.window = CreateWindowExW(WS_EX_TOPMOST, kClassName, u"", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 0, 0, owner, nullptr,
                                   balloon.instance, nullptr);
  return balloon.window != nullptr;
}

void Release(UpdateBalloon& balloon) {
  if (balloon.timer != 0) KillTimer(nullptr, balloon.timer);
  if (balloon.event != nullptr) CloseHandle(balloon.event);
  if (balloon.window != nullptr && IsWindow(balloon.window)) DestroyWindow(balloon.window);
  UnregisterClassW(kClassName, balloon.instance);
  g_balloon = nullptr;
  if (balloon.brush != nullptr) DeleteObject(balloon.brush);
  if (balloon.load != nullptr) DeleteObject(balloon.load);
  if (balloon.close != nullptr) DeleteObject(balloon.close);
}

// Shows the balloon through its two waits; the result bits.
std::uint8_t Run(UpdateBalloon& balloon) {
  balloon.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (balloon.event == nullptr) return kBalloonNotShown;
  balloon.timer = SetTimer(nullptr, 0, g_firstWaitMs, TimerProcedure);
  if (PumpUntilSignalled(balloon.event, nullptr, NeverStop) != WaitEnd::kSignalled) return kBalloonNotShown;
  KillTimer(nullptr, balloon.timer);
  ResetEvent(balloon.event);
  balloon.timer = SetTimer(nullptr, 0, g_secondWaitMs, TimerProcedure);
  PumpUntilSignalled(balloon.event, nullptr, [&balloon](const MSG* dispatched) {
    return balloon.result != 0 || (dispatched != nullptr && IsButtonMessage(dispatched->message));
  });
  return balloon.result;
}

}  // namespace

bool LayOutBalloon(HDC dc, WideStringView text, SIZE loadSize, SIZE closeSize, BalloonLayout& layout) {
  const std::vector<WideStringView> lines = SplitLines(text);
  LONG widest = 0;
  for (WideStringView line : lines) widest = std::max(widest, MeasureLine(dc, line).cx);
  const SIZE first = MeasureLine(dc, lines.front());
  const SIZE last = MeasureLine(dc, lines.back());
  RECT whole{0, 0, widest, 0};
  const WideString all(text);
  DrawTextW(dc, all.c_str(), static_cast<int>(all.size()), &whole, DT_CALCRECT | DT_NOPREFIX);
  const LONG height = whole.bottom - whole.top;
  if (height <= 0) return false;

  LONG top = 1;
  if (first.cy == height) {
    const LONG stacked = closeSize.cy + loadSize.cy + 3;
    layout.client.cx = widest + std::max(loadSize.cx, closeSize.cx) + 3;
    if (height + 2 < stacked) {
      layout.client.cy = stacked;
      top = (stacked - height) / 2;
    } else {
      layout.client.cy = height + 2;
    }
  } else {
    layout.client.cx = std::max({widest + 1, first.cx + loadSize.cx + 2, last.cx + closeSize.cx + 2}) + 1;
    top = first.cy + 1 < loadSize.cy + 2 ? loadSize.cy - first.cy + 2 : 1;
    const LONG below = last.cy + 1 < closeSize.cy + 2 ? closeSize.cy - last.cy + 2 : 1;
    layout.client.cy = top + height + below;
  }
  layout.text = RECT{1, top, widest + 1, top + height};
  const LONG right = layout.client.cx - 1;
  layout.loadBox = RECT{right - loadSize.cx, 1, right, 1 + loadSize.cy};
  layout.closeBox = RECT{right - closeSize.cx, layout.client.cy - 1 - closeSize.cy, right, layout.client.cy - 1};
  return true;
}

std::uint8_t ShowBalloon(HINSTANCE instance, UINT textId, UINT closeBitmapId, UINT loadBitmapId, HWND owner,
                         POINT anchor) {
  LPCWSTR text = LoadResourceString(textId);
  if (text == nullptr || *text == u'\0') return kBalloonNotShown;
  UpdateBalloon balloon;
  balloon.text = WideString(text).substr(0, kMaxText);
  balloon.instance = instance;
  balloon.anchor = anchor;
  const std::uint8_t result =
      Create(balloon, closeBitmapId, loadBitmapId, owner) ? Run(balloon) : std::uint8_t{kBalloonNotShown};
  Release(balloon);
  return result;
}

void ShowUpdateAvailable(HINSTANCE instance, HWND view) {
  RECT client{};
  GetClientRect(view, &client);
  POINT anchor{client.right, client.bottom};
  ClientToScreen(view, &anchor);
  ShowBalloon(instance, kTextLoadNotice, kUpdateCloseBitmap, kUpdateLoadBitmap, view, anchor);
}

void SetBalloonWaits(UINT firstMs, UINT secondMs) {
  g_firstWaitMs = firstMs;
  g_secondWaitMs = secondMs;
}
