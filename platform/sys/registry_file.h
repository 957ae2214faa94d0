// The registry's tree and its file form (inside the platform layer).
#pragma once

#include <map>
#include <memory>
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

// Text form, UTF-8: a header line, one line per key and per value, and an
// end line with the count of the lines between. Every line starts with a
// check of its own text and every value line names its key, so one damaged
// line costs that line alone.
std::string SerializeRegistry(const RegistryKey& root);

struct RegistryReading {
  std::unique_ptr<RegistryKey> root;
  // What could not be read, one text per damage ("line 7: the value
  // "net/mode" of Software\Marlix"): never a value's data, which may be a
  // password. Empty when the file was whole.
  std::vector<std::string> losses;
};

// Keeps every record that still reads, of this form and of the earlier one
// without checks (whose value lines belong to the key line above them).
RegistryReading ParseRegistry(const std::string& text);

}  // namespace platform
