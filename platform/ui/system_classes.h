// The built-in window classes (buttons, edits, lists, dialogs ...): each is
// registered by name the first time any class is looked up, so a program
// creates them without registering anything, as on the device.
#pragma once

#include "platform/ui/window_manager.h"

namespace platform {

struct SystemClass {
  const char16_t* name;
  WNDPROC procedure;
  int windowExtra;  // bytes of GetWindowLongPtr storage
  UINT style;       // CS_ flags besides CS_GLOBALCLASS
};

// Registers every row of the built-in table once; later calls do nothing.
void RegisterSystemClasses();

}  // namespace platform
