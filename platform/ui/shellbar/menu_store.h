// Inside the menu calls: the menus behind HMENU handles, for the pop-up
// tracker and the soft-key bar.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/shellbar/menus.h"

namespace platform {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU popup = nullptr;
  ULONG_PTR data = 0;
  std::u16string text;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsEnabled() const { return (state & MFS_GRAYED) == 0; }
  // Items the highlight can rest on.
  bool IsSelectable() const { return !IsSeparator() && IsEnabled(); }
};

// A copy of the menu's items; false for a bad handle.
bool SnapshotMenu(HMENU menu, std::vector<MenuItem>& items);

}  // namespace platform
