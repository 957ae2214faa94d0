/*
 * Lets the user choose one of 40 fixed colours in a pop-up window that is reused from one picking
 * to the next. PickColour turns the initial colour into a cell index, puts the pop-up over the
 * owner and runs its own message loop for as long as the pop-up holds the mouse capture. That loop
 * hands keys straight to OnKey, which moves the index and redraws two cells; the window procedure
 * only paints. Window handle and index are file-wide state, so pickings cannot be nested.
 */
#include "shell/settings_dialogs/colour_picker.h"

#include <algorithm>

#include "platform/screen/virtual_keys.h"
#include "platform/sys/files.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/windows.h"

namespace colour_picker {

// Cells run row by row, so the order here is the order on screen: index 9, 0x2068FF, is row 1,
// column 1, with red 0xFF, green 0x68 and blue 0x20.
const std::array<COLORREF, kColourCount> kPalette = {
    0x000000, 0x002AA5, 0x404000, 0x005500, 0x5E0000, 0x8B0000, 0x82004B, 0x282828,  //
    0x00008B, 0x2068FF, 0x008B8B, 0x009300, 0x8E8E38, 0xFF0000, 0xC07B7B, 0x666666,  //
    0x0000FF, 0x5BADFF, 0x32CD32, 0x71B33C, 0xD4FF7F, 0xC09E7D, 0x800080, 0x7F7F7F,  //
    0xCBC0FF, 0x00D7FF, 0x00FFFF, 0x00FF00, 0xD0E040, 0xFFFFC0, 0x480048, 0xC0C0C0,  //
    0xE1E4FF, 0x8CB4D2, 0xE0FFFF, 0x98FB98, 0xEEEEAF, 0x8B8368, 0xFAE6E6, 0xFFFFFF,
};

namespace {

// Vertical and horizontal redraw, and the handset's 0x800.
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | 0x800;

HWND g_popup = nullptr;
// Set only from IndexOf and Move, which keep it within 0-39; PickColour indexes the palette with
// it unchecked.
int g_selected = 0;

enum class KeyOutcome { Continue, Accept, Cancel };

// Fills the rectangle by drawing an empty opaque text over it, the device
// context's background colour restored afterwards.
void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  const COLORREF previous = SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, u"", 0, nullptr);
  SetBkColor(dc, previous);
}

// Paints from the outside in, each fill covering the middle of the one before. Cell 10 is row 1,
// column 2, so its square runs from (44, 22) to (66, 44); the insets leave 18 pixels for the
// highlight, 14 for the shadow and 12 for the colour.
void DrawCell(HDC dc, int index) {
  const int row = index / kColumns;
  const int column = index % kColumns;
  RECT cell{column * kCellSize, row * kCellSize, column * kCellSize + kCellSize, row * kCellSize + kCellSize};
  Fill(dc, cell, GetSysColor(COLOR_BTNFACE));
  InflateRect(&cell, -kOuterInset, -kOuterInset);
  if (index == g_selected) Fill(dc, cell, GetSysColor(COLOR_HIGHLIGHT));
  InflateRect(&cell, -kInnerInset, -kInnerInset);
  Fill(dc, cell, GetSysColor(COLOR_BTNSHADOW));
  InflateRect(&cell, -1, -1);
  Fill(dc, cell, kPalette[static_cast<std::size_t>(index)]);
}

// The cell just left is drawn too, or its highlight would stay on screen; g_selected must already
// hold the new index.
void RedrawCells(int first, int second) {
  HDC dc = GetDC(g_popup);
  if (dc == nullptr) return;
  DrawCell(dc, first);
  if (second != first) DrawCell(dc, second);
  ReleaseDC(g_popup, dc);
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
  for (int i = 0; i < kColourCount; ++i) DrawCell(dc, i);
  EndPaint(window, &paint);
  return 1;
}

bool RegisterPickerClass() {
  WNDCLASSW info{};
  info.style = kClassStyle;
  info.lpfnWndProc = Procedure;
  info.hInstance = GetModuleHandleW(nullptr);
  info.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  info.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  info.lpszClassName = kClassName;
  // The class outlives a destroyed pop-up, so registering it again fails with this error, which
  // counts as success.
  return RegisterClassW(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The pop-up lives as long as the program; it is made again only when
// something destroyed it (the window it was shown over, say).
HWND EnsurePopup() {
  if (g_popup != nullptr && IsWindow(g_popup)) return g_popup;
  g_popup = nullptr;
  if (!RegisterPickerClass()) return nullptr;
  g_popup = CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  return g_popup;
}

KeyOutcome OnKey(UINT key) {
  int step = 0;
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
    case VK_TSOFT1:
      return KeyOutcome::Accept;
    case VK_TBACK:
    case VK_TSOFT2:
      return KeyOutcome::Cancel;
    case VK_LEFT: step = -1; break;
    case VK_UP: step = -kColumns; break;
    case VK_RIGHT: step = 1; break;
    case VK_DOWN: step = kColumns; break;
    default: return KeyOutcome::Continue;
  }
  const int previous = g_selected;
  g_selected = Move(g_selected, step);
  RedrawCells(previous, g_selected);
  return KeyOutcome::Continue;
}

SIZE ClientSize(HWND owner) {
  RECT client{};
  if (owner == nullptr || !GetClientRect(owner, &client)) {
    client = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return SIZE{client.right - client.left, client.bottom - client.top};
}

}  // namespace

int IndexOf(COLORREF colour) {
  const auto found = std::find(kPalette.begin(), kPalette.end(), colour);
  return found == kPalette.end() ? 0 : static_cast<int>(found - kPalette.begin());
}

// Wraps over the whole palette, not within a row: right from 7 gives 8, and up from 3 gives -5,
// then 35, the same column in the bottom row.
int Move(int index, int step) {
  int moved = index + step;
  while (moved < 0) moved += kColourCount;
  while (moved >= kColourCount) moved -= kColourCount;
  return moved;
}

POINT Placement(int x, int y, SIZE client) {
  if (x >= 0 && y >= 0) return POINT{x, y};
  // A client area 240 wide puts the left edge at (240 - 177) / 2 = 31.
  auto centre = [](LONG room, int size) {
    const LONG centred = std::max<LONG>((room - size) / 2, 0);
    return std::min<LONG>(centred, room - size);
  };
  return POINT{centre(client.cx, kWidth), centre(client.cy, kHeight)};
}

HWND Window() { return g_popup; }
int SelectedIndex() { return g_selected; }

}  // namespace colour_picker

COLORREF PickColour(COLORREF initial, HWND owner, int x, int y) {
  using namespace colour_picker;
  HWND popup = EnsurePopup();
  if (popup == nullptr) return initial;
  g_selected = IndexOf(initial);
  // Must precede MoveWindow, whose coordinates are taken relative to the parent's client area.
  SetParent(popup, owner);
  ShowWindow(popup, SW_SHOWNA);
  const POINT at = Placement(x, y, ClientSize(owner));
  MoveWindow(popup, at.x, at.y, kWidth, kHeight, TRUE);

  // Stands if another window takes the capture: the loop then ends without a key and the selected
  // cell is the answer.
  KeyOutcome outcome = KeyOutcome::Accept;
  SetCapture(popup);
  MSG msg{};
  while (GetCapture() == popup) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: the loops outside must see the quit too.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      outcome = KeyOutcome::Cancel;
      ReleaseCapture();
      break;
    }
    KeyOutcome key = KeyOutcome::Continue;
    switch (msg.message) {
      case WM_KEYDOWN:
        key = OnKey(static_cast<UINT>(msg.wParam));
        break;
      case WM_KEYUP:
        break;
      // A tap accepts the cell the keys selected; its position is not looked at.
      case WM_LBUTTONDOWN:
        key = KeyOutcome::Accept;
        break;
      case WM_HOTKEY:
        // The soft keys and a Back key taken over arrive here; their releases end nothing.
        if ((LOWORD(msg.lParam) & MOD_KEYUP) == 0) key = OnKey(HIWORD(msg.lParam));
        break;
      default:
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        break;
    }
    if (key != KeyOutcome::Continue) {
      outcome = key;
      ReleaseCapture();
    }
  }
  ShowWindow(popup, SW_HIDE);
  // Back to a window of its own, so that the owner's end does not take it along.
  SetParent(popup, nullptr);
  return outcome == KeyOutcome::Accept ? kPalette[static_cast<std::size_t>(g_selected)] : initial;
}

// Negative coordinates ask for centring. A cancelled picking returns the colour passed in, so the
// field keeps its value.
bool PickButtonColour(HWND dialog, COLORREF& colour) {
  colour = PickColour(colour, dialog, -1, -1);
  return true;
}
