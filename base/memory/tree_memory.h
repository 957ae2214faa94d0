// Memory for the many small objects of document trees (parse-tree elements,
// nodes, render boxes). A big page has hundreds of thousands of them, made
// together and freed together: each thread takes them from large blocks by
// moving a pointer, and a block goes back to the system as soon as the last
// object in it is freed, so freeing a document frees its blocks in a few
// steps. Once a big document is announced (platform/sys/memory_pages.h) the
// blocks are advised for huge pages, which spares the page faults of
// touching the memory one small page at a time.
//
// Space freed inside a block is not reused until the whole block is free:
// only objects that come and go in numbers with a document belong here.
#pragma once

#include <cstddef>
#include <new>

namespace tree_memory {

// Aligned to 16 bytes when `size` is a multiple of 16, else to 8 (a type's
// size is a multiple of its alignment), or to `alignment` when that is
// more. Null when the system has no memory left.
void* Allocate(std::size_t size, std::align_val_t alignment = std::align_val_t{alignof(void*)}) noexcept;
// With the alignment the object was allocated with.
void Free(void* object, std::align_val_t alignment = std::align_val_t{alignof(void*)}) noexcept;
// The blocks this process holds now, for tests and benchmarks.
std::size_t BlocksHeld() noexcept;
// Said by a builder that has built its trees: the blocks made ahead go back
// to the system, and no more are made until a thread takes a new block.
void GiveBackReadyBlocks() noexcept;
// The blocks made ahead and not yet taken, for tests.
std::size_t BlocksReady() noexcept;

}  // namespace tree_memory

// A base for the classes whose objects live in tree memory. A class aligned
// beyond 16 bytes comes through the aligned forms.
class TreeMemoryObject {
 public:
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* object) noexcept;
  static void operator delete(void* object, std::align_val_t alignment) noexcept;
  static void operator delete(void* object, const std::nothrow_t&) noexcept;
};
