#include <gtest/gtest.h>

#include <memory>

#include "platform/sys/memory_pages.h"
#include "testing/huge_pages.h"

namespace {

// One test, as the choice holds for the rest of the process. The
// allocator's memory may come in huge pages before any document, the
// first it reserved among it; tree memory is told once a big document comes.
TEST(MemoryPages, TheAllocatorTakesHugePagesFromTheStartAndTreesOnceABigDocumentComes) {
  auto early = std::make_unique<char[]>(64);
  platform::PrepareMemoryForDocument(20 * 1024);
  EXPECT_FALSE(platform::HugePagesAsked());
  platform::PrepareMemoryForDocument(5 * 1024 * 1024);
  if (!platform::HugePagesAsked()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
  if (HugePagesMode() == "never") GTEST_SKIP() << "the system offers no huge pages";

  EXPECT_TRUE(HugePagesAllowedAt(early.get()));
  // As much as the trees of a page of a megabyte or two, touched once.
  constexpr std::size_t kSize = 64 << 20;
  std::unique_ptr<char[]> trees(new char[kSize]);
  for (std::size_t i = 0; i < kSize; i += 4096) trees[i] = 1;
  EXPECT_TRUE(HugePagesAllowedAt(trees.get() + kSize / 2));
}

}  // namespace
