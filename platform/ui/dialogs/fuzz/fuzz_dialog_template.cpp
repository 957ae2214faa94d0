// Fuzz target: dialog template text, as it arrives from a resource file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/dialogs/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::DialogTemplate dialog;
  std::string error;
  const bool ok =
      platform::ParseDialogTemplate(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", dialog, error);
  // A failure always says why; a success always has a size.
  if (ok != error.empty() || (ok && dialog.size.cx <= 0)) __builtin_trap();
  return 0;
}
