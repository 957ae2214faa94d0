// How the process takes its memory from the system. A document's trees
// need tens of times its text in memory, most of it touched once while the
// trees are built: in small pages that is one page fault per 4 KB, which on
// a big page costs as much as the building itself. From a document of some
// size on, the memory the process takes next comes in huge pages (where the
// system offers them), at the price of a few megabytes more resident.
#pragma once

#include <cstddef>

namespace platform {

// Called before a document of `textBytes` of markup is parsed.
void PrepareMemoryForDocument(std::size_t textBytes);
// Whether memory taken from now on is asked for in huge pages.
bool HugePagesAsked();

}  // namespace platform
