// What the kernel says of huge pages, for the tests of memory that asks
// for them.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// Whether the mapping that holds `address` may be backed by huge pages.
// Whether the kernel found free huge pages at the moment it was touched
// depends on the machine's memory, so that is not asked.
inline bool HugePagesAllowedAt(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::stol(line.substr(std::strlen("THPeligible:"))) == 1;
    }
  }
  return false;
}

// The system's setting: "always", "madvise" or "never".
inline std::string HugePagesMode() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(setting, modes);
  const std::size_t open = modes.find('['), close = modes.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open) return "never";
  return modes.substr(open + 1, close - open - 1);
}
