#include "platform/sys/memory_pages.h"

#ifdef MARLIX_MIMALLOC
#include <mimalloc.h>

#include <atomic>
#endif

namespace platform {

#ifdef MARLIX_MIMALLOC

namespace {

// A page of this much text takes some 10 MB to build: past that, the few
// huge pages left partly used cost less than the faults they spare.
constexpr std::size_t kHugePagesFrom = 256 * 1024;

std::atomic<bool> g_bigDocument{false};

// Run before any library's initialisers, so before the allocator reserves
// its first region (the C++ runtime's initialisers already allocate).
void AskHugePagesFromTheStart(int, char**, char**) { mi_option_enable(mi_option_large_os_pages); }

[[gnu::section(".preinit_array"), gnu::used]] void (*const g_askHugePages)(int, char**, char**) =
    AskHugePagesFromTheStart;

}  // namespace

void PrepareMemoryForDocument(std::size_t textBytes) {
  if (textBytes >= kHugePagesFrom) g_bigDocument.store(true, std::memory_order_relaxed);
}

bool HugePagesAsked() { return g_bigDocument.load(std::memory_order_relaxed); }

#else

// Sanitized builds keep the sanitizer's allocator, which takes small pages.
void PrepareMemoryForDocument(std::size_t) {}

bool HugePagesAsked() { return false; }

#endif

}  // namespace platform
