// Feeds arbitrary bytes to the MENU resource parser: it must answer a menu
// or an error, never crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/shellbar/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  HMENU menu = platform::ParseMenuText(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (menu) DestroyMenu(menu);
  return 0;
}
