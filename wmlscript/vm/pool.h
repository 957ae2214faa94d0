// The engine's memory pool and the containers built on it. Every block the
// interpreter or compiler takes comes from its pool, so releasing the pool
// frees whatever a run or compilation left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace wsc {

struct Pool {
  std::vector<void*> slots;                   // nullptr = empty slot
  std::vector<uint32_t> freeSlots;            // indices of empty slots
  std::unordered_map<void*, uint32_t> index;  // block -> slot, so a stale pointer is never dereferenced
};

void PoolRelease(Pool& pool);
// Allocates (zero-filled), reallocates or (size 0) frees `*block`; 0 when memory is exhausted.
int PoolResize(Pool& pool, void** block, size_t size);
void PoolFree(Pool& pool, void** block);
bool PoolHolds(const Pool& pool, const void* block);

template <typename T>
int PoolResizeArray(Pool& pool, T*& block, size_t count) {
  void* p = block;
  int ok = PoolResize(pool, &p, count * sizeof(T));
  block = static_cast<T*>(p);
  return ok;
}
template <typename T>
void PoolFreeBlock(Pool& pool, T*& block) {
  void* p = block;
  PoolFree(pool, &p);
  block = static_cast<T*>(p);
}

// Pool strings: NUL-terminated; the empty string is always nullptr.
using PStr = char*;
size_t StrLen(const char* s);
int StrCopy(Pool& pool, PStr& dst, const char* src);
int StrCopyN(Pool& pool, PStr& dst, const char* src, size_t len);
int StrAppendChar(Pool& pool, PStr& dst, char c);
int StrAppend(Pool& pool, PStr& dst, const char* src);
int StrAppendN(Pool& pool, PStr& dst, const char* src, size_t len);
int StrSubstring(Pool& pool, PStr& dst, const char* src, size_t start, size_t end);
int StrTruncate(Pool& pool, PStr& s, size_t len);
// Head gets the text before the first `delim`; `rest` keeps what follows it. 0 when absent.
int StrSplit(Pool& pool, PStr& head, PStr& rest, const char* delim);
int StrTrim(Pool& pool, PStr& s);
int StrUpper(Pool& pool, PStr& dst, const char* src);
int StrLower(Pool& pool, PStr& dst, const char* src);
char StrLastChar(const char* s);
int StrCompareNoCase(const char* a, const char* b);
int StrCompare(const char* a, const char* b);  // empty sorts first
int StrInsert(Pool& pool, PStr& s, size_t pos, const char* text);
int StrPadLeft(Pool& pool, PStr& s, size_t width);
inline bool IsTrimSpace(unsigned char c) { return c <= ' '; }

struct ByteBuffer {
  uint32_t size = 0;
  uint8_t* bytes = nullptr;
};
int BufSetSize(Pool& pool, ByteBuffer& b, uint32_t size);
int BufSet(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size);
int BufAppend(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size);
int BufAppendByte(Pool& pool, ByteBuffer& b, uint8_t byte);
int BufAppendBuffer(Pool& pool, ByteBuffer& b, const ByteBuffer& other);
void BufRelease(Pool& pool, ByteBuffer& b);
// Unsigned value in groups of 7 bits, most significant first, bit 7 set on all but the last.
int BufAppendMbUint(Pool& pool, ByteBuffer& b, uint32_t value);

struct IntList {
  uint32_t count = 0;
  uint32_t capacity = 0;
  int32_t* items = nullptr;
};
int IntListAppend(Pool& pool, IntList& l, int32_t v);
int IntListSetCount(Pool& pool, IntList& l, uint32_t count);
void IntListRelease(Pool& pool, IntList& l);

struct TextEntry {
  PStr text;
  int32_t tag;
  uint32_t extra;
};
struct TextList {
  uint32_t count = 0;
  uint32_t capacity = 0;
  TextEntry* items = nullptr;
};
void TextListClear(Pool& pool, TextList& l);
int TextListAdd(Pool& pool, TextList& l, const char* text, int32_t tag, uint32_t extra = 0);
int TextListAddN(Pool& pool, TextList& l, const char* text, size_t len, int32_t tag, uint32_t extra = 0);
int TextListFind(const TextList& l, const char* text);
int TextListReplace(Pool& pool, TextList& l, uint32_t index, const char* text);
int TextListInsert(Pool& pool, TextList& l, uint32_t index, const char* text, int32_t tag);
void TextListFreeText(Pool& pool, TextList& l, uint32_t index);
void TextListRelease(Pool& pool, TextList& l);

// Stack of fixed-size records (the lexer's pushed-back tokens).
struct RecordStack {
  size_t recordSize = 0;
  uint32_t count = 0;
  void** records = nullptr;
  void (*copyIn)(Pool&, void* dst, const void* src) = nullptr;
  void (*release)(Pool&, void* record) = nullptr;
};
int RecordPush(Pool& pool, RecordStack& s, const void* record);
int RecordPop(Pool& pool, RecordStack& s, void* out);
void RecordStackRelease(Pool& pool, RecordStack& s);

}  // namespace wsc
