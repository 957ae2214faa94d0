// Inside the platform layer: class lookup.
#pragma once

#include <memory>

#include "platform/ui/window_manager.h"

namespace platform {

inline bool IS_INTATOM(LPCWSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }
std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name);

}  // namespace platform
