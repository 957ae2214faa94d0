// The soft-key bar resource (see menu_bar.h): reading its words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"

namespace platform {

struct BarResourceButton {
  WORD image = 0;
  WORD command = 0;
  WORD state = 0;
  WORD style = 0;
  WORD stringId = 0;
  WORD popupIndex = 0;
};

struct BarResource {
  WORD menuId = 0;
  std::vector<BarResourceButton> buttons;
};

// The bar has at most two buttons (the two soft keys).
constexpr std::size_t kMaxBarButtons = 2;

// False with `error` saying what is wrong for a resource that is short,
// long, has more buttons than soft keys, or unknown state or style bits.
bool ParseBarResource(const BYTE* data, std::size_t size, BarResource& resource, std::string* error);

}  // namespace platform
