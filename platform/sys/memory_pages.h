// How the process takes its memory from the system. A document's trees
// need tens of times its text in memory, most of it touched once while the
// trees are built: in small pages that is one page fault per 4 KB, which on
// a big page costs as much as the building itself.
//
// The allocator hands out huge pages (where the system offers them) from
// the process's start. It reserves its memory in regions of tens of
// megabytes at its first allocation and fills a region before it takes
// another, so asking for huge pages only when a big document comes would
// leave that document's first tens of megabytes in small pages. The price
// is a few megabytes more resident in a browser that shows small pages.
// A thread's first region is committed a small page at a time, and the
// regions of a thread that ends go to the next thread that needs one: a
// helper thread that works and ends early in the start would hand the
// first document tens of megabytes of small pages.
//
// Tree memory (base/memory/tree_memory.h) takes huge pages only once a big
// document is announced: a small page's trees take a few small pages of a
// block, and the first touch of a huge page would clear all of its 2 MB.
#pragma once

#include <cstddef>

namespace platform {

// Called before a document of `textBytes` of markup is parsed.
void PrepareMemoryForDocument(std::size_t textBytes);
// Whether a big document was announced: from then on tree memory asks for
// huge pages. False where the allocator hands out none (sanitized builds).
bool HugePagesAsked();

}  // namespace platform
