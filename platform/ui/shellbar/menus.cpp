// Menu handles and their items: building, changing and reading menus.
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/shellbar/menu_store.h"

namespace platform {
namespace {

// Keeps the items behind every menu handle in one process-wide table and carries out the calls
// that build, change and read them. A public call takes the table's lock, resolves handles and
// items with the Find helpers and works on the items in place; those helpers do not lock and count
// on the caller for it. Pop-ups are linked by handle, so each step down the tree is a new lookup
// and a destroyed pop-up is simply not found. Pointers to a Menu, and the ItemRefs built on them,
// hold only while the lock is held.
struct Menu {
  std::vector<MenuItem> items;
};

struct MenuTable {
  std::recursive_mutex lock;
  std::map<HMENU, std::unique_ptr<Menu>> menus;
  // Handles are numbers and not addresses: the first is 0x10000, the second 0x10004. The counter
  // is not turned back when a menu is destroyed, so a stale handle does not come to name a newer
  // menu.
  std::uintptr_t next = 0x10000;
};

MenuTable& Table() {
  // Allocated on first use and not deleted, so menu calls made while static objects are being
  // destroyed still find a live table.
  static auto* table = new MenuTable;
  return *table;
}

Menu* FindLocked(HMENU handle) {
  auto& menus = Table().menus;
  auto it = menus.find(handle);
  return it == menus.end() ? nullptr : it->second.get();
}

// For handles that a caller passed in. Searches through the tree use FindLocked, where a missing
// pop-up is not an error of the call.
Menu* FindOrFail(HMENU handle) {
  Menu* menu = FindLocked(handle);
  if (!menu) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return menu;
}

HMENU NewMenu() {
  MenuTable& t = Table();
  std::lock_guard guard(t.lock);
  HMENU handle = reinterpret_cast<HMENU>(t.next);
  t.next += 4;
  t.menus.emplace(handle, std::make_unique<Menu>());
  return handle;
}

// Where an item lives: the menu that holds it (a pop-up of `menu` for a
// command found further down) and its position there.
struct ItemRef {
  Menu* menu = nullptr;
  // InsertLocked may set this to the item count, where it marks a place to insert; Item() needs a
  // smaller index.
  std::size_t index = 0;
  MenuItem& Item() const { return menu->items[index]; }
  MenuItem* operator->() const { return &Item(); }
  explicit operator bool() const { return menu != nullptr; }
};

// Goes depth first in item order, so with repeated ids the first one met wins, even inside an
// earlier pop-up. A pop-up item is entered but not matched by its own id.
ItemRef FindByCommand(Menu* menu, UINT id, int depth) {
  if (!menu || depth > 16) return {};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.popup) {
      if (ItemRef found = FindByCommand(FindLocked(item.popup), id, depth + 1)) return found;
    } else if (!item.IsSeparator() && item.id == id) {
      return {menu, i};
    }
  }
  return {};
}

// By position only this menu is looked at. By command the item may sit in a pop-up, so callers
// have to go on with the answer's `menu` and not with the handle they passed.
ItemRef FindItem(HMENU handle, UINT item, bool byPosition) {
  Menu* menu = FindOrFail(handle);
  if (!menu) return {};
  ItemRef found;
  if (byPosition) {
    if (item < menu->items.size()) found = {menu, item};
  } else {
    found = FindByCommand(menu, item, 0);
  }
  if (!found) SetLastError(ERROR_INVALID_PARAMETER);
  return found;
}

// A pop-up may not hold the menu it is put in, or the tree would loop.
bool Contains(HMENU outer, const Menu* inner, int depth) {
  Menu* menu = FindLocked(outer);
  if (menu == inner) return true;
  // A tree too deep to follow counts as a loop, so the insertion is refused. A pop-up handle that
  // is no longer in the table holds nothing.
  if (!menu || depth > 16) return depth > 16;
  for (const MenuItem& item : menu->items)
    if (item.popup && Contains(item.popup, inner, depth + 1)) return true;
  return false;
}

void DestroyLocked(HMENU handle, int depth) {
  auto& menus = Table().menus;
  auto it = menus.find(handle);
  if (it == menus.end()) return;
  std::unique_ptr<Menu> menu = std::move(it->second);
  // Taken out of the table before its pop-ups are visited, so a menu reached a second time is not
  // found and the walk ends there.
  menus.erase(it);
  if (depth > 16) return;
  for (const MenuItem& item : menu->items)
    if (item.popup) DestroyLocked(item.popup, depth + 1);
}

std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// An item from the classic MF_ flags.
bool ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCWSTR text, MenuItem& item) {
  item = MenuItem{};
  // A separator ignores `idOrPopup` and `text` and keeps id 0, no pop-up and no state.
  if (flags & MF_SEPARATOR) {
    item.type = MFT_SEPARATOR;
    return true;
  }
  // Grayed and disabled are one state here: either flag sets both bits of MFS_GRAYED.
  item.state = (flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0;
  if (flags & MF_CHECKED) item.state |= MFS_CHECKED;
  item.text = TextOf(text);
  if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<HMENU>(idOrPopup);
    if (!FindLocked(item.popup)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
  } else {
    item.id = UINT(idOrPopup);
  }
  return true;
}

// False (ERROR_INVALID_MENU_HANDLE) when `item`'s pop-up would hold
// `holder`, the menu the item goes in.
bool RefuseLoop(const MenuItem& item, const Menu* holder) {
  // True lets the insertion go on. If A already holds B, putting A into B is refused, because the
  // walk down from A meets B; so is putting a menu into itself.
  if (!item.popup || !Contains(item.popup, holder, 0)) return true;
  SetLastError(ERROR_INVALID_MENU_HANDLE);
  return false;
}

// Inserts before the item at `position` (MF_BYPOSITION; past the end
// appends) or before the command `position` wherever it is.
BOOL InsertLocked(HMENU handle, UINT position, bool byPosition, MenuItem item) {
  Menu* menu = FindOrFail(handle);
  if (!menu) return FALSE;
  // The UINT(-1) that AppendMenuW passes is cut down to the item count, which inserts at the end.
  ItemRef ref{menu, std::min<std::size_t>(position, menu->items.size())};
  if (!byPosition) ref = FindByCommand(menu, position, 0);
  if (!ref) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!RefuseLoop(item, ref.menu)) return FALSE;
  ref.menu->items.insert(ref.menu->items.begin() + std::ptrdiff_t(ref.index), std::move(item));
  return TRUE;
}

BOOL RemoveLocked(HMENU handle, UINT position, UINT flags, bool destroyPopup) {
  ItemRef ref = FindItem(handle, position, (flags & MF_BYPOSITION) != 0);
  if (!ref) return FALSE;
  // Read before the erase, which destroys the item that `ref` points at.
  HMENU popup = ref->popup;
  ref.menu->items.erase(ref.menu->items.begin() + std::ptrdiff_t(ref.index));
  if (destroyPopup && popup) DestroyLocked(popup, 0);
  return TRUE;
}

// `size` is the buffer's room on entry and the text's length on return, without the terminating
// zero. For "Home", a buffer of 4 gets "Hom" and a zero, and `size` becomes 3; with no buffer it
// becomes 4, so a caller can ask for the length first and then allocate one more.
void CopyText(const std::u16string& text, LPWSTR buffer, UINT& size) {
  if (!buffer || size == 0) {
    size = UINT(text.size());
    return;
  }
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  text.copy(buffer, copied);
  buffer[copied] = 0;
  size = UINT(copied);
}

}  // namespace

// The copy is made under the lock and stays valid when the menu is changed or destroyed later.
// Pop-ups in it are still handles, to be looked up when they are opened. Does not set the last
// error.
bool SnapshotMenu(HMENU handle, std::vector<MenuItem>& items) {
  std::lock_guard guard(Table().lock);
  Menu* menu = FindLocked(handle);
  if (!menu) return false;
  items = menu->items;
  return true;
}

}  // namespace platform

using namespace platform;

// Menus from here and from CreatePopupMenu are alike: an empty entry in the table.
HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard guard(Table().lock);
  if (!FindOrFail(menu)) return FALSE;
  DestroyLocked(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard guard(Table().lock);
  return FindLocked(menu) != nullptr;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  return InsertMenuW(menu, UINT(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  // Taken before the item is made, since ItemFromFlags looks a pop-up's handle up in the table.
  std::lock_guard guard(Table().lock);
  MenuItem item;
  if (!ItemFromFlags(flags, idOrPopup, text, item)) return FALSE;
  return InsertLocked(menu, position, (flags & MF_BYPOSITION) != 0, std::move(item));
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard guard(Table().lock);
  return RemoveLocked(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard guard(Table().lock);
  return RemoveLocked(menu, position, flags, false);
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard guard(Table().lock);
  ItemRef ref = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!ref) return DWORD(-1);
  // An item grayed through the MF_ flags answers 3, as MFS_GRAYED has two bits; an enabled one
  // answers 0.
  const DWORD previous = ref->state & MFS_GRAYED;
  ref->state = (ref->state & ~MFS_GRAYED) | ((flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0);
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard guard(Table().lock);
  ItemRef ref = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!ref) return DWORD(-1);
  const DWORD previous = ref->state & MFS_CHECKED;
  // MF_CHECKED and MFS_CHECKED are the same bit, so the flag goes straight into the state, and its
  // absence clears the mark. The radio look is part of the type and stays.
  ref->state = (ref->state & ~MFS_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard guard(Table().lock);
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  // By command the group is the run of positions from `first` to `last` in
  // the menu that holds them.
  ItemRef from = FindItem(menu, first, byPosition);
  ItemRef to = FindItem(menu, last, byPosition);
  // The indexes can be compared only within one menu, so ends found in different pop-ups are
  // refused, and so are ends in reverse order.
  if (!from || !to || from.menu != to.menu || from.index > to.index) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool found = false;
  for (std::size_t i = from.index; i <= to.index; ++i) {
    MenuItem& item = from.menu->items[i];
    // For ids 10, 11 and 12 with `check` 11, the middle item gets the mark and the radio look, and
    // the other two lose just the mark. If nothing in the run matches, no item stays checked and
    // the call answers FALSE.
    const bool on = byPosition ? i == check : (!item.popup && item.id == check);
    found = found || on;
    if (on) {
      item.state |= MFS_CHECKED;
      item.type |= MFT_RADIOCHECK;
    } else {
      item.state &= ~MFS_CHECKED;
    }
  }
  if (!found) SetLastError(ERROR_INVALID_PARAMETER);
  return found;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard guard(Table().lock);
  Menu* m = FindOrFail(menu);
  // Null stands both for a position out of range and for an item without a pop-up; only a bad menu
  // handle sets the last error.
  if (!m || position < 0 || std::size_t(position) >= m->items.size()) return nullptr;
  return m->items[std::size_t(position)].popup;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard guard(Table().lock);
  Menu* m = FindOrFail(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard guard(Table().lock);
  Menu* m = FindOrFail(menu);
  if (!m || position < 0 || std::size_t(position) >= m->items.size()) return UINT(-1);
  const MenuItem& item = m->items[std::size_t(position)];
  return item.popup ? UINT(-1) : item.id;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(Table().lock);
  ItemRef ref = FindItem(menu, item, byPosition);
  if (!ref) return FALSE;
  if (info->fMask & MIIM_STATE) info->fState = ref->state;
  if (info->fMask & MIIM_ID) info->wID = ref->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = ref->popup;
  if (info->fMask & MIIM_DATA) info->dwItemData = ref->data;
  if (info->fMask & MIIM_TYPE) {
    info->fType = ref->type;
    // For a separator the caller's buffer and `cch` are left as they came.
    if (!ref->IsSeparator()) CopyText(ref->text, info->dwTypeData, info->cch);
  }
  return TRUE;
}

namespace {

// Copies the fields named in fMask into `item` and leaves the others. Both callers pass an item
// that is not in a menu yet, so a refusal changes no menu.
BOOL ApplyInfo(MenuItem& item, LPCMENUITEMINFOW info) {
  // Checked whatever fMask says, so callers have to clear the structure before filling it in.
  if (info->hbmpChecked || info->hbmpUnchecked) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (info->fMask & MIIM_SUBMENU) {
    if (info->hSubMenu && !FindLocked(info->hSubMenu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    // A null handle is accepted and turns a pop-up item into a command.
    item.popup = info->hSubMenu;
  }
  if (info->fMask & MIIM_STATE) item.state = info->fState & (MFS_GRAYED | MFS_CHECKED);
  if (info->fMask & MIIM_ID) item.id = info->wID;
  if (info->fMask & MIIM_DATA) item.data = info->dwItemData;
  if (info->fMask & MIIM_TYPE) {
    item.type = info->fType & (MFT_SEPARATOR | MFT_RADIOCHECK);
    // `cch` is not read when setting; the text runs up to its terminating zero.
    item.text = item.IsSeparator() ? std::u16string() : TextOf(info->dwTypeData);
  }
  return TRUE;
}

}  // namespace

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(Table().lock);
  ItemRef ref = FindItem(menu, item, byPosition);
  if (!ref) return FALSE;
  // Changes go into a copy that replaces the item only after the loop check, so a refused call
  // leaves the item as it was.
  MenuItem changed = ref.Item();
  if (!ApplyInfo(changed, info) || !RefuseLoop(changed, ref.menu)) return FALSE;
  ref.Item() = std::move(changed);
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(Table().lock);
  // Tested ahead of `info`, so a bad menu handle is the error reported when both are wrong.
  if (!FindOrFail(menu)) return FALSE;
  MenuItem made;
  if (!ApplyInfo(made, info)) return FALSE;
  return InsertLocked(menu, item, byPosition, std::move(made));
}
