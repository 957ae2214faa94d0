// Inside the platform layer: the names of the handset keys in input scripts.
#pragma once

#include <string>

#include "platform/screen/virtual_keys.h"

namespace platform {

// UP, DOWN, LEFT, RIGHT, ENTER, SOFT1, SOFT2, BACK, 0-9, STAR (*), HASH (#),
// and the desktop's PAGEUP, PAGEDOWN, HOME, END; case-insensitive.
bool KeyFromName(const std::string& name, UINT& virtualKey);

}  // namespace platform
