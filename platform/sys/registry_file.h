// The registry's tree and its file form (inside the platform layer).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/win_types.h"

namespace platform {

struct RegistryValue {
  std::u16string name;  // as written; compared without regard to case
  DWORD type = 0;
  std::string data;
};

struct RegistryKey {
  std::u16string name;
  std::map<std::u16string, std::unique_ptr<RegistryKey>> children;  // by lower-case name
  std::vector<RegistryValue> values;                                 // in the order they were created
};

// Text form, UTF-8, one line per key and value, ending with a count line so a
// cut-off file is recognised. Answers nothing for a damaged file.
std::string SerializeRegistry(const RegistryKey& root);
std::optional<std::unique_ptr<RegistryKey>> ParseRegistry(const std::string& text);

}  // namespace platform
