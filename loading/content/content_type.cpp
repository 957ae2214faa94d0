/*
 * Finds a content type's id by searching the fixed table in id order.
 */
#include "loading/content/content_type.h"

#include <cstring>
#include <string_view>

ContentType LookupContentType(const char* text, bool byExtension) {
  if (text == nullptr) return kContentUnknown;
  std::string_view given(text, std::strcspn(text, " \t;"));
  // The unknown entry itself is never matched.
  for (ContentType id = 0; id < kContentUnknown; ++id) {
    const ContentTypeInfo& row = kContentTypes[id];
    // The first row wins where rows share a value: ".jar" gives 17, not 18.
    if (given == (byExtension ? row.extension : row.mimeType)) return id;
  }
  return kContentUnknown;
}
