#include "platform/sys/memory_pages.h"

#ifdef MARLIX_MIMALLOC
#include <mimalloc.h>
#endif

namespace platform {

namespace {

// A page of this much text takes some 10 MB to build: past that, the few
// huge pages left partly used cost less than the faults they spare.
constexpr std::size_t kHugePagesFrom = 256 * 1024;

}  // namespace

#ifdef MARLIX_MIMALLOC

void PrepareMemoryForDocument(std::size_t textBytes) {
  if (textBytes >= kHugePagesFrom && !HugePagesAsked()) mi_option_enable(mi_option_large_os_pages);
}

bool HugePagesAsked() { return mi_option_is_enabled(mi_option_large_os_pages); }

#else

// Sanitized builds keep the sanitizer's allocator, which takes small pages.
void PrepareMemoryForDocument(std::size_t) {}

bool HugePagesAsked() { return false; }

#endif

}  // namespace platform
