// Tree memory: objects made on one thread and freed on another, objects
// bigger than a block, and blocks going back once their objects are gone.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "base/memory/tree_memory.h"

namespace {

// Under AddressSanitizer objects are allocated one by one and no block is held.
bool Pooled() {
  void* probe = tree_memory::Allocate(8);
  const bool pooled = tree_memory::BlocksHeld() > 0;
  tree_memory::Free(probe);
  return pooled;
}

TEST(TreeMemory, BlocksGoBackWhenTheirObjectsAreFreedOnAnotherThread) {
  if (!Pooled()) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
  const std::size_t before = tree_memory::BlocksHeld();
  std::vector<void*> objects;
  std::thread maker([&] {
    // About ten blocks of objects of mixed sizes, each written whole.
    for (std::size_t i = 0; i < 100000; ++i) {
      const std::size_t size = 96 + (i % 5) * 32;
      void* object = tree_memory::Allocate(size);
      ASSERT_NE(object, nullptr);
      std::memset(object, 0xa5, size);
      objects.push_back(object);
    }
    // Bigger than a block.
    void* big = tree_memory::Allocate(std::size_t{5} << 20);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0x5a, std::size_t{5} << 20);
    objects.push_back(big);
  });
  maker.join();
  EXPECT_GE(tree_memory::BlocksHeld(), before + 8);
  for (void* object : objects) tree_memory::Free(object);
  EXPECT_EQ(tree_memory::BlocksHeld(), before);
}

TEST(TreeMemory, ObjectsAreAlignedForAnyType) {
  std::vector<void*> objects;
  for (std::size_t size : {1, 3, 8, 17, 100}) {
    void* object = tree_memory::Allocate(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % alignof(std::max_align_t), 0u) << size;
    objects.push_back(object);
  }
  for (void* object : objects) tree_memory::Free(object);
}

}  // namespace
