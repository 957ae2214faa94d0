#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sys/memory_pages.h"

namespace {

// Whether the mapping that holds `address` may be backed by huge pages.
// Whether the kernel found free huge pages at the moment it was touched
// depends on the machine's memory, so that is not asked.
bool HugePagesAllowedAt(const void* address) {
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

bool SystemOffersHugePages() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(setting, modes);
  return !modes.empty() && modes.find("[never]") == std::string::npos;
}

// One test, as the choice holds for the rest of the process.
TEST(MemoryPages, ABigDocumentsMemoryComesInHugePagesAndASmallOnesDoesNot) {
  platform::PrepareMemoryForDocument(20 * 1024);
  EXPECT_FALSE(platform::HugePagesAsked());
  platform::PrepareMemoryForDocument(5 * 1024 * 1024);
  if (!platform::HugePagesAsked()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
  if (!SystemOffersHugePages()) GTEST_SKIP() << "the system offers no huge pages";

  // As much as the trees of a page of a megabyte or two, touched once.
  constexpr std::size_t kSize = 64 << 20;
  std::unique_ptr<char[]> trees(new char[kSize]);
  for (std::size_t i = 0; i < kSize; i += 4096) trees[i] = 1;
  EXPECT_TRUE(HugePagesAllowedAt(trees.get() + kSize / 2));
}

}  // namespace
