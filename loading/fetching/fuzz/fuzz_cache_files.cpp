// The disk cache's index and entry files as they may be found on disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loading/fetching/cache/cache_entry_file.h"
#include "loading/fetching/cache/cache_index_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CacheIndexText index;
  ParseCacheIndex(text, index);
  ParsedCacheEntry entry;
  ParseCacheEntry(text, "http://h.com/a", 0, 4096, entry);
  std::string url;
  ReadEntryUrl(text, url);
  return 0;
}
