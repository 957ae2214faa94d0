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
int StrLower(Pool& pool, PStr& dst, const char* src);  // ASCII letters only
char StrLastChar(const char* s);
int StrCompare(const char* a, const char* b);  // empty sorts first
inline bool IsTrimSpace(unsigned char c) { return c <= ' '; }

struct ByteBuffer {
  uint32_t size = 0;
  uint8_t* bytes = nullptr;
};
int BufSetSize(Pool& pool, ByteBuffer& b, uint32_t size);
int BufSet(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size);
int BufAppend(Pool& pool, ByteBuffer& b, const void* bytes, uint32_t size);
void BufRelease(Pool& pool, ByteBuffer& b);

}  // namespace wsc
