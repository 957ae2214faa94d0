// Tree memory: objects made on one thread and freed on another, objects
// bigger than a block, blocks going back once their objects are gone, and
// huge pages only for the trees of a big document.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "base/memory/tree_memory.h"
#include "platform/sys/memory_pages.h"
#include "testing/huge_pages.h"

namespace {

constexpr std::size_t kBlock = std::size_t{2} << 20;

// The block an object was taken from.
std::uintptr_t BlockOf(const void* object) { return reinterpret_cast<std::uintptr_t>(object) & ~(kBlock - 1); }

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

struct Wide : TreeMemoryObject {
  long double value = 1;
};
struct alignas(64) Line : TreeMemoryObject {
  char bytes[64] = {};
};

// Objects are packed at 8 bytes, so that a record of 56 bytes takes 56 and
// not 64; an object whose size is a multiple of 16 (which a type aligned to
// 16 has) and a type aligned beyond get the alignment they may need.
TEST(TreeMemory, ObjectsArePackedAtEightBytesAndAlignedAsTheirTypesNeed) {
  std::vector<char*> objects;
  for (std::size_t size : {1, 3, 8, 17, 56, 100}) {
    objects.push_back(static_cast<char*>(tree_memory::Allocate(size)));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects.back()) % 8, 0u) << size;
  }
  if (Pooled()) {
    // Each object begins where the one before ends, rounded up to 8.
    EXPECT_EQ(objects[4] + 56, objects[5]);
    EXPECT_EQ(objects[3] + 24, objects[4]);
  }
  for (char* object : objects) tree_memory::Free(object);

  for (int i = 0; i < 3; ++i) {
    void* odd = tree_memory::Allocate(8);
    void* sixteen = tree_memory::Allocate(32);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sixteen) % 16, 0u);
    tree_memory::Free(sixteen);
    auto wide = std::make_unique<Wide>();
    auto line = std::make_unique<Line>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % alignof(Wide), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line.get()) % 64, 0u);
    EXPECT_EQ(wide->value, 1);
    tree_memory::Free(odd);
  }
}

// An object finds its block by its address: an alignment as large as a
// block would put it past its block's header, so it is refused; half a
// block is given and the block goes back with the object.
TEST(TreeMemory, AlignmentsBelowABlockAreGivenAndABlocksIsRefused) {
  if (!Pooled()) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
  const std::size_t before = tree_memory::BlocksHeld();
  EXPECT_EQ(tree_memory::Allocate(64, std::align_val_t{kBlock}), nullptr);
  for (std::size_t size : {std::size_t{64}, 3 * kBlock}) {
    void* object = tree_memory::Allocate(size, std::align_val_t{kBlock / 2});
    ASSERT_NE(object, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % (kBlock / 2), 0u) << size;
    std::memset(object, 0x5a, size);
    tree_memory::Free(object, std::align_val_t{kBlock / 2});
  }
  // The thread's current block may stay, as it does for any object.
  EXPECT_LE(tree_memory::BlocksHeld(), before + 1);
}

// A small page's objects take a few small pages of their block: in a huge
// page their first touch would clear 2 MB. Once a big document is announced
// the blocks made from then on take huge pages. One test, as the choice
// holds for the rest of the process.
TEST(TreeMemory, BlocksTakeHugePagesOnlyOnceABigDocumentIsAnnounced) {
  if (!Pooled()) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
  if (HugePagesMode() != "madvise") GTEST_SKIP() << "only where huge pages come on request does the advice show";
  void* small = tree_memory::Allocate(64);
  EXPECT_FALSE(HugePagesAllowedAt(small));
  platform::PrepareMemoryForDocument(5 * 1024 * 1024);
  // Bigger than a block: a block of its own, made now.
  constexpr std::size_t kBig = std::size_t{3} << 20;
  void* big = tree_memory::Allocate(kBig);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(HugePagesAllowedAt(static_cast<char*>(big) + kBig / 2));
  tree_memory::Free(big);
  tree_memory::Free(small);
}

// Once a big document is announced, its builder is handed blocks already
// in memory: a helper touches each one ahead, so that the system clears
// their pages beside the builder rather than at the builder's first touch.
TEST(TreeMemory, ABigDocumentsBlocksComeAlreadyInMemory) {
  if (!Pooled()) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
  platform::PrepareMemoryForDocument(5 * 1024 * 1024);
  constexpr std::size_t kObject = 1024;
  std::vector<void*> objects;
  objects.reserve(10 * kBlock / kObject);
  auto faults = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
  };
  long fewest = -1;
  // A few blocks, each entered after a pause that gives the helper time to
  // make it: a busy machine may keep the helper from one of them.
  for (int tries = 0; tries < 5 && fewest != 0; ++tries) {
    objects.push_back(tree_memory::Allocate(kObject));
    const std::uintptr_t current = BlockOf(objects.back());
    while (reinterpret_cast<std::uintptr_t>(objects.back()) + 2 * kObject <= current + kBlock) {
      objects.push_back(tree_memory::Allocate(kObject));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Into the next block: written whole, as a builder writes its objects.
    const long before = faults();
    void* first = nullptr;
    do {
      first = tree_memory::Allocate(kObject);
      ASSERT_NE(first, nullptr);
      std::memset(first, 0x5a, kObject);
      objects.push_back(first);
    } while (BlockOf(first) == current);
    const long taken = faults() - before;
    fewest = fewest < 0 ? taken : std::min(fewest, taken);
  }
  EXPECT_EQ(fewest, 0) << "page faults on entering a block";
  for (void* object : objects) tree_memory::Free(object);
}

// Blocks made ahead are for a builder at work: once it has built its trees
// they go back to the system, and the helpers make no more until a thread
// takes a new block.
TEST(TreeMemory, BlocksMadeAheadGoBackOnceTheTreesAreBuilt) {
  if (!Pooled()) GTEST_SKIP() << "objects are allocated one by one under AddressSanitizer";
  platform::PrepareMemoryForDocument(5 * 1024 * 1024);
  constexpr std::size_t kObject = 1024;
  std::vector<void*> objects;
  auto enterNextBlock = [&] {
    objects.push_back(tree_memory::Allocate(kObject));
    const std::uintptr_t current = BlockOf(objects.back());
    void* object = nullptr;
    do {
      object = tree_memory::Allocate(kObject);
      ASSERT_NE(object, nullptr);
      objects.push_back(object);
    } while (BlockOf(object) == current);
  };
  auto readyAfterAWhile = [] {
    for (int i = 0; i < 300 && tree_memory::BlocksReady() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return tree_memory::BlocksReady();
  };
  enterNextBlock();
  EXPECT_GT(readyAfterAWhile(), 0u);
  // However many helpers make them, no more than two wait ahead.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LE(tree_memory::BlocksReady(), 2u);
  tree_memory::GiveBackReadyBlocks();
  EXPECT_EQ(tree_memory::BlocksReady(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(tree_memory::BlocksReady(), 0u);
  enterNextBlock();
  EXPECT_GT(readyAfterAWhile(), 0u);
  for (void* object : objects) tree_memory::Free(object);
}

}  // namespace
