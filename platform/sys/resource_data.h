// The tables that the resource compiler generates from resources/.
#pragma once

namespace platform::resdata {

struct StringEntry {
  unsigned id;
  const char16_t* text;  // NUL-terminated
  unsigned length;
};

struct DataEntry {
  const char16_t* typeName;  // null for an integer type
  unsigned typeId;           // 0 for a named type
  unsigned id;
  const unsigned char* data;  // followed by a NUL that size does not count
  unsigned size;
};

// Sorted by id, and by (type, id).
extern const StringEntry kStrings[];
extern const unsigned kStringCount;
extern const DataEntry kData[];
extern const unsigned kDataCount;

}  // namespace platform::resdata
