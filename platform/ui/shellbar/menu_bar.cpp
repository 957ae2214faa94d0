// The soft-key menu bar ("menu_worker"): a pop-up window along the bottom
// of the screen owned by the window it serves. It takes the two soft keys
// (and, when asked, Back) as hot keys and turns them into WM_COMMAND or a
// pop-up menu for its owner.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/sys/resources.h"
#include "platform/ui/focus.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/shellbar/bar_resource.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/shellbar/shellbar_classes.h"

namespace platform {
namespace {

// Hot key ids on the bar's window: one per key it takes.
constexpr int kHotKeySoft1 = 1;
constexpr int kHotKeySoft2 = 2;
// OverrideKey admits keys 1 to 0xFF, so these ids run from 0x101 to 0x1FF and cannot meet the soft
// keys' 1 and 2. VK_ESCAPE (0x1B) gives 0x11B.
constexpr int kHotKeyOverrideBase = 0x100;  // + the key, for keys taken over (Back)

struct BarButton {
  int command = 0;
  int image = I_IMAGENONE;
  BYTE state = TBSTATE_ENABLED;
  BYTE style = TBSTYLE_AUTOSIZE;
  std::u16string text;
  HMENU popup = nullptr;  // TBSTYLE_DROPDOWN: opened instead of sending the command
};

// State of one bar window, reached through its GWLP_USERDATA from CreateMenuBar until Forget
// deletes it. Only the menu is freed with it: the font, and a pop-up set through
// TB_SETBUTTONINFOW, are not destroyed here.
struct Bar {
  HWND owner = nullptr;
  HMENU menu = nullptr;  // owned: the pop-ups point into it
  std::vector<BarButton> buttons;
  std::map<UINT, WORD> overrides;  // key -> SHMBOF_ bits
  HFONT font = nullptr;
};

// Null until CreateMenuBar has stored the pointer and again once Forget has cleared it.
// MenuBarWindowProc then hands messages to DefWindowProcW, which covers those sent while the
// window is being created.
Bar* BarOf(HWND window) { return reinterpret_cast<Bar*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// Bars by owner, for SHFindMenuBar.
struct BarTable {
  std::mutex lock;
  std::map<HWND, HWND> byOwner;
};

// The table is allocated once and never destroyed, so it can still be locked while the process is
// shutting down.
BarTable& Bars() {
  static auto* table = new BarTable;
  return *table;
}

int BarHeight() { return GetSystemMetrics(SM_CYMENU); }

RECT BarRect() {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  return RECT{0, height - BarHeight(), width, height};
}

// The button's half of the bar (client coordinates): left key left, right key right.
RECT ButtonRect(HWND window, std::size_t index) {
  RECT all;
  GetClientRect(window, &all);
  // A width of 241 puts the middle at 120: the left key gets 120 pixels, the right 121, with no
  // gap or overlap.
  const int middle = (all.left + all.right) / 2;
  return index == 0 ? RECT{all.left, all.top, middle, all.bottom} : RECT{middle, all.top, all.right, all.bottom};
}

// Paints from back to front: background, top rule, divider, then the buttons. A hidden button
// leaves its half empty; the other one does not grow into it.
void Paint(HWND window, Bar& bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT all;
  GetClientRect(window, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  RECT rule{all.left, all.top, all.right, all.top + 1};
  FillRect(dc, &rule, GetSysColorBrush(COLOR_WINDOWFRAME));
  HGDIOBJ oldFont = SelectObject(dc, bar.font ? bar.font : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  const bool bothShown = bar.buttons.size() == 2 && !(bar.buttons[0].state & TBSTATE_HIDDEN) &&
                         !(bar.buttons[1].state & TBSTATE_HIDDEN);
  if (bothShown) {
    const int middle = (all.left + all.right) / 2;
    RECT divider{middle, all.top + 5, middle + 1, all.bottom - 4};
    FillRect(dc, &divider, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  for (std::size_t i = 0; i < bar.buttons.size(); ++i) {
    const BarButton& button = bar.buttons[i];
    if (button.state & TBSTATE_HIDDEN) continue;
    RECT area = ButtonRect(window, i);
    const bool pressed = (button.state & TBSTATE_PRESSED) != 0;
    if (pressed) {
      RECT inner{area.left + 1, area.top + 2, area.right - 1, area.bottom - 1};
      FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, !(button.state & TBSTATE_ENABLED) ? GetSysColor(COLOR_GRAYTEXT)
                     : pressed                          ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                        : GetSysColor(COLOR_MENUTEXT));
    RECT text{area.left + 2, area.top + 1, area.right - 2, area.bottom};
    DrawTextW(dc, button.text.c_str(), int(button.text.size()), &text,
              DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The earlier font goes back before EndPaint, so that the bar's font is not left selected in the
  // device context.
  SelectObject(dc, oldFont);
  EndPaint(window, &ps);
}

void SetState(HWND window, BarButton& button, BYTE state) {
  if (button.state == state) return;
  button.state = state;
  InvalidateRect(window, nullptr, TRUE);
}

// Shared by the soft keys and by taps. A hidden or disabled button, or an index without a button,
// does nothing. A drop-down button whose pop-up is null falls through and sends its command like a
// plain one.
void Press(HWND window, Bar& bar, std::size_t index) {
  if (index >= bar.buttons.size()) return;
  BarButton& button = bar.buttons[index];
  if ((button.state & TBSTATE_HIDDEN) || !(button.state & TBSTATE_ENABLED)) return;
  if ((button.style & TBSTYLE_DROPDOWN) && button.popup) {
    SetState(window, button, BYTE(button.state | TBSTATE_PRESSED));
    // Paints the pressed look now, before the menu's own message loop starts.
    UpdateWindow(window);
    RECT barRect;
    GetWindowRect(window, &barRect);
    // The bar's rectangle is the area the menu must not cover. With bottom alignment the menu
    // stands on the bar's top edge, flush with the left or right end according to the key.
    TPMPARAMS params{sizeof(TPMPARAMS), barRect};
    const UINT align = index == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN;
    TrackPopupMenuEx(button.popup, align | TPM_BOTTOMALIGN, index == 0 ? barRect.left : barRect.right,
                     barRect.top, bar.owner, &params);
    // The owner may have destroyed the bar while the menu was up.
    if (IsWindow(window) && BarOf(window) == &bar && index < bar.buttons.size())
      SetState(window, bar.buttons[index], BYTE(bar.buttons[index].state & ~TBSTATE_PRESSED));
    return;
  }
  // The owner may destroy the bar while handling this, so nothing after it may touch bar or
  // button.
  SendMessageW(bar.owner, WM_COMMAND, MAKEWPARAM(WORD(button.command), 0), reinterpret_cast<LPARAM>(window));
}

// A key press or release as the desktop posts it.
void PostKey(HWND to, UINT key, bool up) {
  if (!to) return;
  if (up) PostMessageW(to, WM_KEYUP, key, LPARAM(1 | (1u << 30) | (1u << 31)));
  else PostMessageW(to, WM_KEYDOWN, key, 1);
}

// Handles a hot key in three steps: tell the owner if SHMBOF_NOTIFY is set, stop if
// SHMBOF_NODEFAULT is set, otherwise do the default. For a soft key that is Press; for another key
// it is a posted key message.
void OnHotKey(HWND window, Bar& bar, WPARAM id, LPARAM lParam) {
  const UINT key = HIWORD(lParam);
  const bool up = (LOWORD(lParam) & MOD_KEYUP) != 0;
  const auto found = bar.overrides.find(key);
  // The bits are copied before the owner is told, so a change it makes to the override applies
  // from the next key message on.
  const WORD override = found == bar.overrides.end() ? 0 : found->second;
  if (override & SHMBOF_NOTIFY) {
    SendMessageW(bar.owner, WM_HOTKEY, id, lParam);
    if (!IsWindow(window) || BarOf(window) != &bar) return;  // the owner took the bar away meanwhile
  }
  if (override & SHMBOF_NODEFAULT) return;
  if (key == VK_TSOFT1 || key == VK_TSOFT2) {
    // The bar acts on the press; a soft key's release is swallowed so that one stroke cannot fire
    // twice.
    if (!up) Press(window, bar, key == VK_TSOFT1 ? 0 : 1);
  } else {
    // A key taken only to be told about still does what it would have done.
    PostKey(GetFocus(), key, up);
  }
}

// Used once the bar is gone: another hot key taker gets the first chance, and the input focus
// window gets a plain key message only if DeliverHotKey answers false.
void Redeliver(UINT key, bool up) {
  if (!DeliverHotKey(key, up)) PostKey(InputFocusWindow(), key, up);
}

// Changes only the bits named in the mask and answers the earlier ones. From 0, mask 3 with value
// 3 stores 3 and answers 0; sending mask 3 with value 0 then restores it.
LRESULT OverrideKey(HWND window, Bar& bar, UINT key, LPARAM lParam) {
  if (key == 0 || key > 0xFF) return 0;  // not a virtual key
  // Bits other than the two known ones are dropped from the mask and so can never be stored.
  const WORD mask = LOWORD(lParam) & (SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
  const WORD value = HIWORD(lParam);
  WORD& bits = bar.overrides[key];
  const WORD previous = bits;
  bits = WORD((bits & ~mask) | (value & mask));
  // Other keys (Back) reach the bar only while taken over; the soft keys always do.
  if (key != VK_TSOFT1 && key != VK_TSOFT2) {
    // The hot key is registered when the bits leave 0 and released when they return to 0. A change
    // from 1 to 3 touches neither, so the key is not registered twice. MOD_KEYUP asks for the
    // release as well.
    if (bits && !previous) RegisterHotKey(window, kHotKeyOverrideBase + int(key), MOD_KEYUP, key);
    if (!bits && previous) UnregisterHotKey(window, kHotKeyOverrideBase + int(key));
  }
  return previous;
}

// Gives the button's position or -1. By command, the first match wins, so of two buttons with the
// same command only the left one can be reached this way. By index, WPARAM is unsigned, so a
// negative number passed in becomes huge and is refused.
int IndexOf(const Bar& bar, WPARAM commandOrIndex, bool byIndex) {
  if (byIndex) return commandOrIndex < bar.buttons.size() ? int(commandOrIndex) : -1;
  for (std::size_t i = 0; i < bar.buttons.size(); ++i)
    if (bar.buttons[i].command == int(commandOrIndex)) return int(i);
  return -1;
}

// Fills only the fields named in dwMask and leaves the rest of the caller's record alone. The
// answer is the index, so 0 is a success and only -1 a failure.
LRESULT GetButtonInfo(HWND window, const Bar& bar, WPARAM which, TBBUTTONINFOW* info) {
  if (!info) return -1;
  const int index = IndexOf(bar, which, (info->dwMask & TBIF_BYINDEX) != 0);
  if (index < 0) return -1;
  const BarButton& button = bar.buttons[std::size_t(index)];
  if (info->dwMask & TBIF_COMMAND) info->idCommand = button.command;
  if (info->dwMask & TBIF_IMAGE) info->iImage = button.image;
  if (info->dwMask & TBIF_STATE) info->fsState = button.state;
  if (info->dwMask & TBIF_STYLE) info->fsStyle = button.style;
  if (info->dwMask & TBIF_LPARAM) info->lParam = reinterpret_cast<DWORD_PTR>(button.popup);
  if (info->dwMask & TBIF_SIZE) {
    const RECT area = ButtonRect(window, std::size_t(index));
    info->cx = WORD(area.right - area.left);
  }
  if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
    // One place is kept for the terminator: with cchText 5, a text of 7 characters is cut to 4 and
    // the zero goes to position 4.
    const std::size_t copied = std::min<std::size_t>(button.text.size(), std::size_t(info->cchText - 1));
    button.text.copy(info->pszText, copied);
    info->pszText[copied] = 0;
  }
  return index;
}

LRESULT SetButtonInfo(HWND window, Bar& bar, WPARAM which, const TBBUTTONINFOW* info) {
  if (!info) return FALSE;
  const int index = IndexOf(bar, which, (info->dwMask & TBIF_BYINDEX) != 0);
  if (index < 0) return FALSE;
  // Checked before the first assignment, so a refused call leaves the button exactly as it was. A
  // null pop-up is accepted and clears the old one.
  if ((info->dwMask & TBIF_LPARAM) && info->lParam && !IsMenu(reinterpret_cast<HMENU>(info->lParam))) return FALSE;
  BarButton& button = bar.buttons[std::size_t(index)];
  if (info->dwMask & TBIF_COMMAND) button.command = info->idCommand;
  if (info->dwMask & TBIF_IMAGE) button.image = info->iImage;
  if (info->dwMask & TBIF_STATE) button.state = info->fsState;
  if (info->dwMask & TBIF_STYLE) button.style = info->fsStyle;
  if (info->dwMask & TBIF_LPARAM) button.popup = reinterpret_cast<HMENU>(info->lParam);
  // The text is copied, so the caller's buffer is not needed afterwards; a null pointer clears the
  // label.
  if (info->dwMask & TBIF_TEXT) button.text = info->pszText ? std::u16string(info->pszText) : std::u16string();
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

// TB_ messages that name a button by command and change or ask one state bit.
LRESULT StateMessage(HWND window, Bar& bar, UINT message, WPARAM command, LPARAM lParam) {
  const int index = IndexOf(bar, command, false);
  // 0 is a possible state, so TB_GETSTATE needs -1 to say that there is no such button.
  if (index < 0) return message == TB_GETSTATE ? -1 : FALSE;
  BarButton& button = bar.buttons[std::size_t(index)];
  const bool on = LOWORD(lParam) != 0;
  auto set = [&](BYTE bit, bool value) {
    // Going through SetState means that setting a bit to the value it already has causes no
    // repaint.
    SetState(window, button, value ? BYTE(button.state | bit) : BYTE(button.state & ~bit));
    return TRUE;
  };
  switch (message) {
    case TB_ENABLEBUTTON: return set(TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON: return set(TBSTATE_CHECKED, on);
    case TB_HIDEBUTTON: return set(TBSTATE_HIDDEN, on);
    case TB_ISBUTTONENABLED: return (button.state & TBSTATE_ENABLED) != 0;
    case TB_ISBUTTONCHECKED: return (button.state & TBSTATE_CHECKED) != 0;
    case TB_ISBUTTONHIDDEN: return (button.state & TBSTATE_HIDDEN) != 0;
    case TB_SETSTATE: SetState(window, button, BYTE(LOWORD(lParam))); return TRUE;
    default: return button.state;  // TB_GETSTATE
  }
}

// Undoes CreateMenuBar when the window goes: table entry, hot keys, menu, then the state itself.
// The caller must not use bar afterwards.
void Forget(HWND window, Bar* bar) {
  {
    BarTable& table = Bars();
    std::lock_guard guard(table.lock);
    auto it = table.byOwner.find(bar->owner);
    // A later bar for the same owner replaces the entry, so it is removed only if it still names
    // this window. Otherwise closing the old bar would hide the new one from SHFindMenuBar.
    if (it != table.byOwner.end() && it->second == window) table.byOwner.erase(it);
  }
  UnregisterHotKey(window, kHotKeySoft1);
  UnregisterHotKey(window, kHotKeySoft2);
  for (const auto& [key, bits] : bar->overrides)
    if (bits && key != VK_TSOFT1 && key != VK_TSOFT2) UnregisterHotKey(window, kHotKeyOverrideBase + int(key));
  // Destroying a menu destroys its submenus too, so the pop-ups taken from it need no separate
  // call.
  if (bar->menu) DestroyMenu(bar->menu);
  // Cleared before the delete so that BarOf answers null instead of a dangling pointer for what
  // still arrives.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  delete bar;
}

}  // namespace

LRESULT MenuBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Bar* bar = BarOf(window);
  if (!bar) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(window, *bar);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_HOTKEY:
      if (!IsWindow(bar->owner)) {
        // The window it served is gone (the bar of a child window outlives
        // it): the bar goes too, and the key goes where it would have gone.
        DestroyWindow(window);
        // DestroyWindow has run WM_NCDESTROY, and with it Forget, so bar is already deleted here;
        // only the message's own parameters may be used.
        Redeliver(HIWORD(lParam), (LOWORD(lParam) & MOD_KEYUP) != 0);
        return 0;
      }
      OnHotKey(window, *bar, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (std::size_t i = 0; i < bar->buttons.size(); ++i) {
        const RECT area = ButtonRect(window, i);
        if (PtInRect(&area, point)) {
          Press(window, *bar, i);
          // Press may have ended with the bar destroyed, so the loop must not read bar->buttons
          // again.
          break;
        }
      }
      return 0;
    }
    case WM_SETFONT:
      bar->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(bar->font);
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_HIDEBUTTON:
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONHIDDEN:
    case TB_SETSTATE:
    case TB_GETSTATE:
      return StateMessage(window, *bar, message, wParam, lParam);
    case TB_BUTTONCOUNT:
      return LRESULT(bar->buttons.size());
    case TB_COMMANDTOINDEX:
      return IndexOf(*bar, wParam, false);
    case TB_GETBUTTONINFOW:
      return GetButtonInfo(window, *bar, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case TB_SETBUTTONINFOW:
      return SetButtonInfo(window, *bar, wParam, reinterpret_cast<const TBBUTTONINFOW*>(lParam));
    case SHCMBM_GETSUBMENU: {
      const int index = IndexOf(*bar, WPARAM(lParam), false);
      return index < 0 ? 0 : reinterpret_cast<LRESULT>(bar->buttons[std::size_t(index)].popup);
    }
    case SHCMBM_GETMENU:
      return reinterpret_cast<LRESULT>(bar->menu);
    case SHCMBM_OVERRIDEKEY:
      return OverrideKey(window, *bar, UINT(wParam), lParam);
    case WM_NCDESTROY:
      Forget(window, bar);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

// The bar for a resource already read; `menu` as for CreateMenuBarFromData.
BOOL CreateMenuBar(SHMENUBARINFO* info, const BarResource& resource, HMENU menu) {
  // The menu belongs to this function from the call on, so each failure frees it. The error is set
  // last so that DestroyMenu cannot replace it.
  auto fail = [&](DWORD error) {
    if (menu) DestroyMenu(menu);
    SetLastError(error);
    return FALSE;
  };
  if (!IsWindow(info->hwndParent)) return fail(ERROR_INVALID_PARAMETER);
  auto bar = std::make_unique<Bar>();
  bar->owner = info->hwndParent;
  for (const BarResourceButton& entry : resource.buttons) {
    BarButton button;
    button.command = entry.command;
    // 65534 is -2 (I_IMAGENONE) cut to 16 bits, and it has to be turned back into the signed
    // value.
    button.image = entry.image == 65534 ? I_IMAGENONE : int(entry.image);
    button.state = BYTE(entry.state);
    button.style = BYTE(entry.style);
    if (entry.stringId) {
      const char16_t* text = nullptr;
      // With a buffer size of 0, LoadStringW stores a pointer to the string inside the resource.
      // That text need not end in a zero, so the returned length decides how much is copied.
      const int length = LoadStringW(info->hInstRes, entry.stringId, reinterpret_cast<LPWSTR>(&text), 0);
      if (length > 0) button.text.assign(text, std::size_t(length));
    }
    if (button.style & TBSTYLE_DROPDOWN) {
      button.popup = menu ? GetSubMenu(menu, entry.popupIndex) : nullptr;
      if (!button.popup) return fail(ERROR_INVALID_DATA);  // a menu button without its menu
    }
    bar->buttons.push_back(std::move(button));
  }
  const RECT rect = BarRect();
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"menu_worker", u"", WS_POPUP, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, info->hwndParent, nullptr,
                                info->hInstRes, nullptr);
  // GetLastError is read before fail runs, so the code kept is the one from window creation. The
  // unique_ptr frees the state.
  if (!window) return fail(GetLastError());
  bar->menu = menu;  // from here the bar owns the menu and frees it with its window
  // The window holds the state from here on and Forget deletes it, so the unique_ptr has to let
  // go.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bar.release()));
  RegisterHotKey(window, kHotKeySoft1, 0, VK_TSOFT1);
  RegisterHotKey(window, kHotKeySoft2, 0, VK_TSOFT2);
  {
    BarTable& table = Bars();
    std::lock_guard guard(table.lock);
    // Overwrites the entry of an earlier bar for the same owner, so SHFindMenuBar answers the
    // newest one.
    table.byOwner[info->hwndParent] = window;
  }
  if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(window, SW_SHOWNA);
  info->hwndMB = window;
  return TRUE;
}

}  // namespace

// Builds the resource record in memory rather than parsing one, then uses the same CreateMenuBar.
// Labels have no string id, so they are filled in once the bar exists.
HWND CreateLabelledBar(HWND owner, const std::vector<SoftKey>& keys) {
  BarResource resource;
  for (const SoftKey& key : keys) {
    const WORD state = key.command ? TBSTATE_ENABLED : TBSTATE_HIDDEN;
    resource.buttons.push_back({WORD(I_IMAGENONE), WORD(key.command), state, TBSTYLE_AUTOSIZE, 0, 0xFFFF});
  }
  // These records do not pass through ParseBarResource, so the limit of two has to be checked
  // here.
  if (resource.buttons.size() > kMaxBarButtons) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  if (!CreateMenuBar(&info, resource, nullptr)) return nullptr;
  Bar& bar = *BarOf(info.hwndMB);
  // The indexes match because one button was added for each key, in the same order, hidden ones
  // included.
  for (std::size_t i = 0; i < keys.size(); ++i) bar.buttons[i].text = keys[i].text;
  InvalidateRect(info.hwndMB, nullptr, TRUE);
  return info.hwndMB;
}

BOOL CreateMenuBarFromData(SHMENUBARINFO* info, const BYTE* data, std::size_t size, HMENU menu) {
  auto fail = [&](DWORD error) {
    if (menu) DestroyMenu(menu);
    SetLastError(error);
    return FALSE;
  };
  if (!info || !IsWindow(info->hwndParent)) return fail(ERROR_INVALID_PARAMETER);
  BarResource resource;
  // With SHCMBF_EMPTYBAR the data is not read at all and may be null; the bar then has no buttons
  // but still takes over the menu.
  if (!(info->dwFlags & SHCMBF_EMPTYBAR) && !ParseBarResource(data, size, resource, nullptr))
    return fail(ERROR_INVALID_DATA);
  // CreateMenuBar frees the menu if it fails, so this call must not go through fail, which would
  // destroy it twice.
  return CreateMenuBar(info, resource, menu);
}

}  // namespace platform

using namespace platform;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (info->dwFlags & SHCMBF_EMPTYBAR) return CreateMenuBar(info, BarResource{}, nullptr);
  HRSRC found = FindResourceW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId), RT_RCDATA());
  if (!found) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(info->hInstRes, found)));
  const std::size_t size = SizeofResource(info->hInstRes, found);
  BarResource resource;
  // The words are checked before the menu is loaded, so a malformed resource leaves no menu to
  // free.
  if (!ParseBarResource(data, size, resource, nullptr)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  HMENU menu = nullptr;
  if (resource.menuId && !(menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(resource.menuId)))) return FALSE;
  return CreateMenuBar(info, resource, menu);
}

HWND SHFindMenuBar(HWND window) {
  BarTable& table = Bars();
  std::lock_guard guard(table.lock);
  auto it = table.byOwner.find(window);
  // The handle is tested as well, so an entry whose window no longer exists is answered as null.
  return it == table.byOwner.end() || !IsWindow(it->second) ? nullptr : it->second;
}

void SHSendBackToFocusWindow(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  // Messages other than a Back hot key are ignored, so a window can pass on what it receives
  // without sorting it first.
  if (message != WM_HOTKEY || HIWORD(lParam) != VK_TBACK) return;
  PostKey(GetFocus(), VK_BACK, (LOWORD(lParam) & MOD_KEYUP) != 0);
}
