#include "base/memory/tree_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "base/memory/address_sanitizer.h"
#include "platform/sys/memory_pages.h"

namespace {

// One huge page: blocks are aligned to their size, so an object finds its
// block by its address.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;
// Objects are packed at pointer alignment: a page's hundreds of thousands of
// records would lose a few bytes each to the allocator's usual 16. A type's
// size is a multiple of its alignment, so an object whose size is not a
// multiple of 16 needs no more than 8; one whose size is gets 16, as from
// operator new. Types aligned beyond 16 come through the aligned allocation.
constexpr std::size_t kAlignment = alignof(void*);
constexpr std::size_t kNewAlignment = alignof(std::max_align_t);

// The alignment an object of `size` may need, at least `asked`.
std::size_t AlignmentFor(std::size_t size, std::size_t asked) {
  return std::max(asked, size % kNewAlignment == 0 ? kNewAlignment : kAlignment);
}

constexpr std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) & ~(unit - 1); }

struct BlockHeader {
  // The objects in the block, plus one while a thread still fills it.
  std::atomic<std::size_t> live{1};
  std::size_t mapped = 0;
};
constexpr std::size_t kHeaderSize = RoundUp(sizeof(BlockHeader), alignof(std::max_align_t));

std::atomic<std::size_t> g_blocks{0};

// A block of at least `size` bytes at an address aligned to kBlockSize.
BlockHeader* MapBlock(std::size_t size) {
  const std::size_t mapped = RoundUp(size, kBlockSize);
  const std::size_t reserved = mapped + kBlockSize;
  void* raw = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kBlockSize);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + mapped;
  if (start + reserved > tail) munmap(reinterpret_cast<void*>(tail), start + reserved - tail);
  void* block = reinterpret_cast<void*>(aligned);
  // A small document's objects take a few small pages of a block; the
  // first touch of a huge page would clear all of its 2 MB.
  if (platform::HugePagesAsked()) madvise(block, mapped, MADV_HUGEPAGE);
  auto* header = new (block) BlockHeader;
  header->mapped = mapped;
  return header;
}

// A block that objects are taken from from now on.
BlockHeader* Adopt(BlockHeader* block) {
  if (block != nullptr) g_blocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

// A big document's builder fills one block after another, and the first
// touch of each makes the system clear its pages while the builder waits.
// Once huge pages are asked for, two helper threads keep a few blocks mapped
// and touched ahead, so that the clearing runs beside the builder: building
// nodes and boxes, the builder fills a block faster than the system clears
// one, and with one helper it still met an uncleared block every few.
class ReadyBlocks {
 public:
  static ReadyBlocks& Instance() {
    // Never destroyed: the helpers may wait on it until the process ends.
    static ReadyBlocks* ready = new ReadyBlocks;
    return *ready;
  }

  // A block made ahead, or null when none is ready yet; either way the
  // helpers go on making the next ones.
  BlockHeader* Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started) {
      m_started = true;
      for (int i = 0; i < kHelpers; ++i) std::thread([this] { Run(); }).detach();
    }
    BlockHeader* block = m_count > 0 ? m_blocks[--m_count] : nullptr;
    m_paused = false;
    m_wanted.notify_all();
    return block;
  }

  // Unmaps the blocks made ahead; the helpers wait for the next Take.
  void GiveBack() {
    BlockHeader* blocks[kAhead];
    std::size_t count = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_paused = true;
      count = m_count;
      std::copy_n(m_blocks, count, blocks);
      m_count = 0;
    }
    for (std::size_t i = 0; i < count; ++i) munmap(blocks[i], blocks[i]->mapped);
  }

  std::size_t Ready() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }

 private:
  // Two: building nodes and boxes, the builder fills a block in about the
  // time the system takes to clear one, and with one ahead it met an
  // uncleared block every few. The blocks ahead go back before the layout,
  // which holds the page's peak, so they add nothing to it.
  static constexpr std::size_t kAhead = 2;
  static constexpr std::size_t kPageSize = 4096;
  static constexpr int kHelpers = 2;

  void Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wanted.wait(lock, [this] { return m_count + m_making < kAhead && !m_paused; });
      ++m_making;
      lock.unlock();
      BlockHeader* block = MapBlock(kBlockSize);
      if (block == nullptr) {
        // Out of memory: the builder maps its own blocks and meets the failure.
        lock.lock();
        --m_making;
        return;
      }
      // The header wrote the first page; one write in each page after it.
      auto* bytes = reinterpret_cast<volatile char*>(block);
      for (std::size_t at = kPageSize; at < kBlockSize; at += kPageSize) bytes[at] = 0;
      lock.lock();
      --m_making;
      // Given back while it was being made: the builders are done for now.
      if (m_paused) {
        munmap(block, block->mapped);
        continue;
      }
      m_blocks[m_count++] = block;
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wanted;
  BlockHeader* m_blocks[kAhead] = {};
  std::size_t m_count = 0;
  // Blocks a helper is making now.
  std::size_t m_making = 0;
  bool m_started = false;
  bool m_paused = false;
};

BlockHeader* NewBlock() {
  BlockHeader* block = platform::HugePagesAsked() ? ReadyBlocks::Instance().Take() : nullptr;
  return Adopt(block != nullptr ? block : MapBlock(kBlockSize));
}

void Release(BlockHeader* block) {
  if (block->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const std::size_t mapped = block->mapped;
  block->~BlockHeader();
  munmap(block, mapped);
  g_blocks.fetch_sub(1, std::memory_order_relaxed);
}

// The block a thread fills; its own count keeps the block while the thread
// may still add to it.
class ThreadBlock {
 public:
  ThreadBlock() = default;
  ThreadBlock(const ThreadBlock&) = delete;
  ThreadBlock& operator=(const ThreadBlock&) = delete;
  ~ThreadBlock() {
    if (m_block != nullptr) Release(m_block);
  }

  // `size` is a multiple of kAlignment and `alignment` a power of two.
  void* Take(std::size_t size, std::size_t alignment) {
    const std::size_t slack = alignment > kAlignment ? alignment - kAlignment : 0;
    if (size + slack > kBlockSize - kHeaderSize) return TakeOwnBlock(size, alignment);
    if (m_block == nullptr || static_cast<std::size_t>(m_end - m_next) < size + slack) {
      BlockHeader* block = NewBlock();
      if (block == nullptr) return nullptr;
      if (m_block != nullptr) Release(m_block);
      m_block = block;
      m_next = reinterpret_cast<char*>(block) + kHeaderSize;
      m_end = reinterpret_cast<char*>(block) + kBlockSize;
    }
    m_block->live.fetch_add(1, std::memory_order_relaxed);
    char* object = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(m_next), alignment));
    m_next = object + size;
    return object;
  }

 private:
  // An object bigger than a block gets a block of its own, whose count is
  // the object's alone.
  static void* TakeOwnBlock(std::size_t size, std::size_t alignment) {
    const std::size_t start = RoundUp(kHeaderSize, alignment);
    BlockHeader* block = Adopt(MapBlock(start + size));
    return block != nullptr ? reinterpret_cast<char*>(block) + start : nullptr;
  }

  BlockHeader* m_block = nullptr;
  char* m_next = nullptr;
  char* m_end = nullptr;
};

}  // namespace

namespace tree_memory {

void* Allocate(std::size_t size, std::align_val_t alignment) noexcept {
  const auto asked = static_cast<std::size_t>(alignment);
  // Under AddressSanitizer every object keeps its own allocation, so that
  // a use after free is still caught; Free passes the same alignment.
  if (kAddressSanitized) {
    return ::operator new(size, std::align_val_t{std::max(asked, kNewAlignment)}, std::nothrow);
  }
  const std::size_t bytes = size == 0 ? 1 : size;
  const std::size_t align = AlignmentFor(bytes, asked);
  // From a block's alignment on, an object's address no longer finds its
  // block's header.
  if (align >= kBlockSize) return nullptr;
  thread_local ThreadBlock block;
  return block.Take(RoundUp(bytes, kAlignment), align);
}

void Free(void* object, std::align_val_t alignment) noexcept {
  if (object == nullptr) return;
  if (kAddressSanitized) {
    return ::operator delete(object, std::align_val_t{std::max(static_cast<std::size_t>(alignment), kNewAlignment)});
  }
  Release(reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(object) & ~(kBlockSize - 1)));
}

std::size_t BlocksHeld() noexcept { return g_blocks.load(std::memory_order_relaxed); }

void GiveBackReadyBlocks() noexcept {
  if (platform::HugePagesAsked()) ReadyBlocks::Instance().GiveBack();
}

std::size_t BlocksReady() noexcept { return platform::HugePagesAsked() ? ReadyBlocks::Instance().Ready() : 0; }

}  // namespace tree_memory

void* TreeMemoryObject::operator new(std::size_t size) {
  void* object = tree_memory::Allocate(size);
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

void* TreeMemoryObject::operator new(std::size_t size, std::align_val_t alignment) {
  void* object = tree_memory::Allocate(size, alignment);
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

void* TreeMemoryObject::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tree_memory::Allocate(size);
}

void TreeMemoryObject::operator delete(void* object) noexcept { tree_memory::Free(object); }

void TreeMemoryObject::operator delete(void* object, std::align_val_t alignment) noexcept {
  tree_memory::Free(object, alignment);
}

void TreeMemoryObject::operator delete(void* object, const std::nothrow_t&) noexcept { tree_memory::Free(object); }
